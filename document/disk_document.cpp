#include "document/disk_document.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
// An armoured file larger than this is read only once the person has agreed to open it.
const long long kLargestArmouredExamined = kLargestSealedFile / 3 * 4 * 33 / 32 + 64;
}

DocumentResult DocumentFile::Examine(const std::string& path)
{
    m_path = path;
    m_fd.Close();
    m_armour = Armour{};
    m_sealed.clear();
    m_tailLength = 0;
    // Non-blocking, so that a pipe nobody writes to cannot hold the program; no terminal is taken over.
    m_fd.fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd.fd < 0)
    {
        const int error = path.empty() ? ENOENT : errno;
        if (error == ENOENT || error == ENOTDIR)
            return {DocumentResult::kMissing, error};
        return {error == EISDIR ? DocumentResult::kNotAFile : DocumentResult::kReadFailed, error};
    }
    if (fstat(m_fd.fd, &m_stat) != 0)
        return {DocumentResult::kReadFailed, errno};
    if (!S_ISREG(m_stat.st_mode))
        return {DocumentResult::kNotAFile, S_ISDIR(m_stat.st_mode) ? EISDIR : 0};
    // Read here, so that a file no password can open is turned away before one is asked for.
    unsigned char start[kHeaderLength];
    ssize_t got = pread(m_fd.fd, start, sizeof start, 0);
    if (got < 0)
        return {DocumentResult::kReadFailed, errno};
    if (LooksArmoured(start, static_cast<size_t>(got)))
    {
        m_armour.armoured = true;
        return m_stat.st_size <= kLargestArmouredExamined ? Disarmed() : DocumentResult();
    }
    // A length the cipher cannot give: no sealed file, or one cut short, whose password may still read most of it.
    if (!IsSealedLength(m_stat.st_size))
        return static_cast<size_t>(got) == sizeof start && HasMagic(start) &&
                       m_stat.st_size > kHeaderLength + kBlockLength
                   ? ExaminedCutShort(start)
                   : DocumentResult(DocumentResult::kNotSealed);
    ByteSource source;
    return FromStart(source) ? HeaderAndTail(source) : DocumentResult(DocumentResult::kReadFailed, errno);
}

DocumentResult DocumentFile::ExaminedCutShort(const unsigned char* header)
{
    std::copy_n(header, kHeaderLength, m_header);
    m_tailLength = 0;
    return {};
}

long long DocumentFile::SealedSize() const
{
    if (!m_armour.armoured)
        return m_stat.st_size;
    return m_sealed.empty() ? m_stat.st_size / 4 * 3 : static_cast<long long>(m_sealed.size());
}

DocumentResult DocumentFile::Disarmed()
{
    if (!m_sealed.empty())
        return {};
    std::vector<unsigned char> text(static_cast<size_t>(m_stat.st_size));
    size_t got = 0;
    if (lseek(m_fd.fd, 0, SEEK_SET) != 0 || !ReadUpTo(m_fd.fd, text.data(), text.size(), got))
        return {DocumentResult::kReadFailed, errno};
    text.resize(got);
    if (!Disarm(text.data(), text.size(), m_sealed, m_armour) || !IsSealedLength(static_cast<long long>(m_sealed.size())))
    {
        m_sealed.clear();
        return DocumentResult::kNotSealed;
    }
    ByteSource source;
    FromStart(source);
    return HeaderAndTail(source);
}

bool DocumentFile::FromStart(ByteSource& source)
{
    if (m_armour.armoured)
    {
        source = [this, at = size_t(0)](unsigned char* buffer, size_t room, size_t& got) mutable {
            got = std::min(room, m_sealed.size() - at);
            std::copy_n(m_sealed.data() + at, got, buffer);
            at += got;
            return true;
        };
        return true;
    }
    if (lseek(m_fd.fd, 0, SEEK_SET) != 0)
        return false;
    source = FromFile(m_fd.fd);
    return true;
}

DocumentResult DocumentFile::HeaderAndTail(const ByteSource& source)
{
    const long long size = SealedSize();
    size_t got = 0;
    if (!source(m_header, sizeof m_header, got))
        return {DocumentResult::kReadFailed, errno};
    if (got != sizeof m_header || !HasMagic(m_header))
        return DocumentResult::kNotSealed;
    m_tailLength = size >= kHeaderLength + 2 * kBlockLength ? 2 * kBlockLength : kBlockLength;
    const long long tailAt = size - static_cast<long long>(m_tailLength);
    if (m_armour.armoured)
        std::copy_n(m_sealed.data() + tailAt, m_tailLength, m_tail);
    else if (pread(m_fd.fd, m_tail, m_tailLength, tailAt) != static_cast<ssize_t>(m_tailLength))
        return {DocumentResult::kReadFailed, errno};
    return {};
}

namespace
{
DocumentResult FromUnseal(UnsealResult result, int error)
{
    switch (result)
    {
    case UnsealResult::kDone:
        return {};
    case UnsealResult::kNotSealed:
        return DocumentResult::kNotSealed;
    case UnsealResult::kWrongPassword:
        return DocumentResult::kWrongPassword;
    case UnsealResult::kNotText:
        return DocumentResult::kNotText;
    case UnsealResult::kReadFailed:
        return {DocumentResult::kReadFailed, error};
    case UnsealResult::kStopped:
        break;
    }
    return DocumentResult::kStopped;
}
}

// The whole file from its start, under the key made for it in one form.
DocumentResult DiskDocument::Read(DocumentFile& file, const FileKey& key, const TextSink& take)
{
    ByteSource source;
    if (!file.FromStart(source))
        return {DocumentResult::kReadFailed, errno};
    errno = 0;
    OtherEncoding encoding = OtherEncoding::kUnknown;
    UnsealResult unsealed = UnsealText(source, key, take, &encoding);
    DocumentResult result = FromUnseal(unsealed, errno);
    result.encoding = encoding;
    result.form = key.Form();
    return result;
}

DocumentResult ChooseForm(const std::vector<FormReading>& readings, size_t& chosen)
{
    const FormReading* text = nullptr;
    const FormReading* utf8 = nullptr;
    const FormReading* otherEncoding = nullptr;
    int texts = 0, utf8s = 0;
    size_t fewest = SIZE_MAX;
    for (const FormReading& reading : readings)
    {
        if (reading.result.cause == DocumentResult::kReadFailed)
            return reading.result;
        if (reading.result.cause == DocumentResult::kNotText && !otherEncoding)
            otherEncoding = &reading;
        if (!reading.result.Done())
            continue;
        ++utf8s;
        utf8 = &reading;
        fewest = std::min(fewest, reading.bytes);
        if (reading.textLike)
        {
            ++texts;
            text = &reading;
        }
    }
    const FormReading* found = utf8s == 1 ? utf8 : texts == 1 && fewest >= kDecidingBytes ? text : nullptr;
    if (found)
    {
        chosen = static_cast<size_t>(found - readings.data());
        return {};
    }
    if (utf8s > 0)
        return DocumentResult::kFormUnclear;
    // Text in another encoding says more than a wrong key does.
    return otherEncoding ? otherEncoding->result : DocumentResult::kWrongPassword;
}

DocumentResult DiskDocument::Open(DocumentFile& file, const Secret& password, const TextSink& take,
                                  const std::function<void()>& again)
{
    if (file.m_fd.fd < 0)
        return DocumentResult::kReadFailed;
    // A large armoured file is read once the person has agreed to open it.
    if (file.m_armour.armoured)
        if (DocumentResult read = file.Disarmed(); !read.Done())
            return read;
    // Each form's key is made once, for the tests and the reading alike.
    std::vector<FileKey> keys;
    for (KeyForm form : kKeyForms)
    {
        FileKey key;
        if (key.Derive(file.m_header, password.data(), password.size(), form))
            keys.push_back(key);
    }
    DocumentResult result = OpenWhole(file, keys, take);
    if (result.Done())
    {
        m_password = password;
        return result;
    }
    // What the password cannot read whole may be a damaged file whose first blocks it reads; where it is not, a
    // text in another encoding, a failed read and an unclear form are told for what they are.
    if (result.cause == DocumentResult::kReadFailed || result.cause == DocumentResult::kFormUnclear ||
        result.cause == DocumentResult::kStopped)
        return result;
    if (again)
        again();
    DocumentResult damaged = OpenDamaged(file, keys, take);
    if (!damaged.Done())
        return result;
    m_password = password;
    return damaged;
}

DocumentResult DiskDocument::OpenWhole(DocumentFile& file, const std::vector<FileKey>& keys, const TextSink& take)
{
    if (file.m_tailLength == 0)
        return DocumentResult::kWrongPassword;  // cut short: no padding to test, nor to read whole
    // The padding of the last block tells almost every wrong password at the cost of one block per form; a wrong
    // form's padding holds by chance once in 256, and then its text is hardly ever text.
    std::vector<const FileKey*> fitting;
    for (const FileKey& key : keys)
        if (LastBlockFits(key, file.m_tail, file.m_tailLength))
            fitting.push_back(&key);
    if (fitting.empty())
        return DocumentResult::kWrongPassword;
    // With more than one in the running, the text of each is read and judged before any is handed on.
    const FileKey* chosen = fitting.front();
    if (fitting.size() > 1)
    {
        std::vector<FormReading> readings;
        for (const FileKey* key : fitting)
        {
            bool textLike = true;
            size_t bytes = 0;
            DocumentResult tried = Read(file, *key, [&](const char* text, size_t size) {
                textLike = textLike && OnlyTextCharacters(text, size);
                bytes += size;
                return true;
            });
            readings.push_back({key->Form(), tried, textLike, bytes});
        }
        size_t which = 0;
        DocumentResult result = ChooseForm(readings, which);
        if (!result.Done())
            return result;
        chosen = fitting[which];
    }
    DocumentResult result = Read(file, *chosen, take);
    if (result.Done())
        Adopt(file, *chosen);
    return result;
}

DocumentResult DiskDocument::OpenDamaged(DocumentFile& file, const std::vector<FileKey>& keys, const TextSink& take)
{
    // The right password reads the first blocks as text, damage or not; a wrong one reads two of eight as text
    // about once in 10^11, in any of the forms.
    unsigned char start[kHeaderLength + kProbeBlocks * kBlockLength];
    ByteSource source;
    size_t got = 0;
    if (!file.FromStart(source) || !source(start, sizeof start, got))
        return {DocumentResult::kReadFailed, errno};
    const FileKey* found = nullptr;
    for (const FileKey& key : keys)
        if (FirstBlocksAreText(key, start, got))
        {
            if (found)
                return DocumentResult::kFormUnclear;
            found = &key;
        }
    if (!found || !file.FromStart(source))
        return DocumentResult::kWrongPassword;
    DocumentResult result;
    UnsealResult read = UnsealDamaged(source, *found, take, result.damage);
    if (read != UnsealResult::kDone)
        return FromUnseal(read, errno);
    // Text in another encoding leaves few blocks of UTF-8: a damaged file leaves most of them.
    if (result.damage.damagedBlocks * 4 > result.damage.blocks)
        return DocumentResult::kNotText;
    Adopt(file, *found);
    m_damaged = result.damage.bytes > 0;
    return result;
}

void DiskDocument::Adopt(const DocumentFile& file, const FileKey& key)
{
    FileIdentity read;
    Identify(file.m_path, file.m_stat, read);
    m_onDisk = read;
    m_path = file.m_path;
    m_form = FileForm(key.Form(), file.m_armour);
    m_damaged = false;
}

void DiskDocument::Clear()
{
    m_path.clear();
    m_password.clear();
    m_form = FileForm();
    m_onDisk.reset();
    m_damaged = false;
}

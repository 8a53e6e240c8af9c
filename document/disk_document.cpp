#include "document/disk_document.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

DocumentResult DocumentFile::Examine(const std::string& path)
{
    m_path = path;
    m_fd.Close();
    // Non-blocking, so that a pipe nobody writes to cannot hold the program; no terminal is taken over.
    m_fd.fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd.fd < 0)
        return {DocumentResult::kNotRegularFile, path.empty() ? ENOENT : errno};
    if (fstat(m_fd.fd, &m_stat) != 0)
        return {DocumentResult::kReadFailed, errno};
    if (!S_ISREG(m_stat.st_mode))
        return {DocumentResult::kNotRegularFile, S_ISDIR(m_stat.st_mode) ? EISDIR : 0};
    if (m_stat.st_size > kLargestSealedFile)
        return {DocumentResult::kTooLarge, EFBIG};
    return {};
}

DocumentResult DiskDocument::Open(DocumentFile& file, const Secret& password, const TextSink& take)
{
    if (file.m_fd.fd < 0 || lseek(file.m_fd.fd, 0, SEEK_SET) != 0)
        return {DocumentResult::kReadFailed, errno};
    errno = 0;
    switch (ReadSealedText(file.m_fd.fd, password, take))
    {
    case UnsealResult::kDone:
        break;
    case UnsealResult::kNotSealed:
        return DocumentResult::kNotSealed;
    case UnsealResult::kWrongPassword:
        return DocumentResult::kWrongPassword;
    case UnsealResult::kNotText:
        return DocumentResult::kNotText;
    case UnsealResult::kReadFailed:
        return {DocumentResult::kReadFailed, errno};
    case UnsealResult::kStopped:
        return DocumentResult::kStopped;
    }
    FileIdentity read;
    Identify(file.m_path, file.m_stat, read);
    m_onDisk = read;
    m_path = file.m_path;
    m_password = password;
    return {};
}

DocumentResult DiskDocument::MayReplace(const std::string& path, bool& followLinks) const
{
    followLinks = true;
    FileIdentity now;
    if (!m_onDisk || !Identify(path, now) || now == *m_onDisk)
        return {};
    followLinks = !now.viaLink || m_onDisk->viaLink;
    return DocumentResult::kChangedOnDisk;
}

DocumentResult DiskDocument::Save(const std::string& path, const Secret& password, const TextPieces& text,
                                  bool followLinks)
{
    FileIdentity written;
    DocumentResult result;
    if (!WriteSealedText(path, text, password, followLinks, &written, &result.write))
    {
        result.cause = DocumentResult::kWriteFailed;
        result.error = result.write.error;
        return result;
    }
    m_onDisk = written;
    m_path = path;
    if (&password != &m_password)
        m_password = password;
    return result;
}

void DiskDocument::Clear()
{
    m_path.clear();
    m_password.clear();
    m_onDisk.reset();
}

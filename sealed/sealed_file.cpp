#include "sealed/sealed.h"
#include "sealed/replace_file.h"
#include "core/secret.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/buffer.h>
#include <wx/strconv.h>

namespace
{
// UTF-8 bytes of s; the buffer is wiped when it goes out of scope.
struct Utf8
{
    wxCharBuffer bytes;
    size_t length;
    explicit Utf8(const wxString& s) : bytes(s.utf8_str()), length(bytes.length()) {}
    ~Utf8()
    {
        if (bytes.data())
            OPENSSL_cleanse(bytes.data(), length);
    }
    bool FitsInt() const { return length <= static_cast<size_t>(INT_MAX); }
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(bytes.data()); }
};

// Well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF) without NUL.
// A NUL would empty the editor on this platform and the next save would destroy the file's content.
// The number of bytes at the start of s that are whole such characters, or -1 at the first byte that cannot
// be. Unless the text ends here (final), a character cut off at the end is left for the next bytes to finish.
long WholeCharacters(const unsigned char* s, size_t n, bool final)
{
    size_t i = 0;
    while (i < n)
    {
        unsigned char c = s[i];
        if (c == 0)
            return -1;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t len;
        unsigned char lo = 0x80, hi = 0xbf;  // range of the second byte
        if (c >= 0xc2 && c <= 0xdf)
            len = 2;
        else if (c >= 0xe0 && c <= 0xef)
        {
            len = 3;
            if (c == 0xe0)
                lo = 0xa0;
            else if (c == 0xed)
                hi = 0x9f;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            len = 4;
            if (c == 0xf0)
                lo = 0x90;
            else if (c == 0xf4)
                hi = 0x8f;
        }
        else
            return -1;
        size_t have = std::min(len, n - i);
        if (have > 1 && (s[i + 1] < lo || s[i + 1] > hi))
            return -1;
        for (size_t k = 2; k < have; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return -1;
        if (have < len)
            return final ? -1 : static_cast<long>(i);
        i += len;
    }
    return static_cast<long>(i);
}

bool IsDocumentText(const unsigned char* s, size_t n)
{
    return WholeCharacters(s, n, true) == static_cast<long>(n);
}

std::string FileName(const wxString& path)
{
    wxCharBuffer name = path.fn_str();
    return name.data() ? std::string(name.data(), name.length()) : std::string();
}
}

namespace
{
// Pieces of plain text on their way from the thread that reads them (the editor's, which only that thread may
// touch) to the one that seals and writes them, so that both work at once. Only a few pieces wait at a time;
// each is wiped when done with.
class PieceQueue
{
public:
    // False once the writer has given up: the reader can stop.
    bool Push(const char* data, size_t size)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_pieces.size() < kWaiting; });
        if (m_stopped)
            return false;
        m_pieces.emplace_back(data, data + size);
        m_changed.notify_all();
        return true;
    }
    // No more pieces will come.
    void Close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }
    // The next piece; false when there is none left and none will come.
    bool Pop(SecretBytes& piece)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_closed || !m_pieces.empty(); });
        if (m_pieces.empty())
            return false;
        piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_changed.notify_all();
        return true;
    }
    // The writer is done, for good or not: nothing more is taken.
    void Stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_pieces.clear();
        m_changed.notify_all();
    }

private:
    static constexpr size_t kWaiting = 8;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<SecretBytes> m_pieces;
    bool m_closed = false, m_stopped = false;
};
}

bool WriteSealedText(const wxString& path, const TextPieces& text, const wxString& password, bool followLinks,
                     FileIdentity* written)
{
    Utf8 pass(password);
    std::string name = FileName(path);
    SealStream seal;
    unsigned char header[kHeaderLength];
    if (!pass.FitsInt() || name.empty() || !seal.Begin(pass.data(), static_cast<int>(pass.length), header))
        return false;

    // This thread hands the text over piece by piece while another seals and writes it.
    PieceQueue queue;
    bool saved = false;
    std::thread writer([&] {
        saved = ReplaceFile(
            name,
            [&](const ByteSink& sink) {
                if (!sink(header, sizeof header))
                    return false;
                // Ciphertext only passes through here, in pieces small enough to stay in the caches.
                const size_t step = 1 << 16;
                std::vector<unsigned char> out(step + kBlockLength);
                SecretBytes piece;
                while (queue.Pop(piece))
                {
                    for (size_t done = 0; done < piece.size();)
                    {
                        int now = static_cast<int>(std::min(step, piece.size() - done));
                        int n = seal.Update(reinterpret_cast<const unsigned char*>(piece.data()) + done, now,
                                            out.data());
                        if (n < 0 || !sink(out.data(), static_cast<size_t>(n)))
                            return false;
                        done += static_cast<size_t>(now);
                    }
                }
                int n = seal.Final(out.data());
                return n >= 0 && sink(out.data(), static_cast<size_t>(n));
            },
            followLinks, written);
        queue.Stop();
    });
    const char* data = nullptr;
    size_t size = 0;
    while (text(data, size))
        if (!queue.Push(data, size))
            break;
    queue.Close();
    writer.join();
    return saved;
}

bool WriteSealedBytes(const wxString& path, const char* text, size_t bytes, const wxString& password)
{
    bool given = false;
    return WriteSealedText(
        path,
        [&](const char*& data, size_t& size) {
            if (given)
                return false;
            given = true;
            data = text;
            size = bytes;
            return true;
        },
        password);
}

bool WriteSealedFile(const wxString& path, const wxString& text, const wxString& password)
{
    Utf8 plain(text);
    return WriteSealedBytes(path, plain.bytes.data(), plain.length, password);
}

bool ReadSealedBytes(const wxString& path, const wxString& password, PlainBuffer& plain, FileIdentity* read)
{
    PlainBuffer text;
    auto take = [&](const char* piece, size_t size) {
        text.bytes.insert(text.bytes.end(), piece, piece + size);
        return true;
    };
    if (!ReadSealedText(path, password, take, read))
        return false;
    std::swap(plain.bytes, text.bytes);
    return true;
}

bool ReadSealedText(const wxString& path, const wxString& password,
                    const std::function<bool(const char* text, size_t size)>& take, FileIdentity* read)
{
    Utf8 pass(password);
    std::string name = FileName(path);
    if (!pass.FitsInt() || name.empty())
        return false;
    Fd file(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    int fd = file.fd;
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestSealedFile ||
        st.st_size < kHeaderLength + kBlockLength || (st.st_size - kHeaderLength) % kBlockLength != 0)
        return false;

    unsigned char header[kHeaderLength];
    size_t got = 0;
    UnsealStream unseal;
    if (!ReadUpTo(fd, header, sizeof header, got) || got != sizeof header ||
        !unseal.Begin(header, pass.data(), static_cast<int>(pass.length)))
        return false;

    // A piece of plain text starts with what the last one left of a character cut in two.
    const size_t step = 1 << 16;
    std::vector<unsigned char> sealed(step);
    SecretBytes plain(step + 2 * kBlockLength + 4);
    size_t carried = 0;
    off_t left = st.st_size - kHeaderLength;
    while (left > 0)
    {
        size_t now = static_cast<size_t>(std::min<off_t>(left, static_cast<off_t>(step)));
        if (!ReadUpTo(fd, sealed.data(), now, got) || got != now)
            return false;
        left -= static_cast<off_t>(now);
        unsigned char* out = reinterpret_cast<unsigned char*>(plain.data()) + carried;
        int n = unseal.Update(sealed.data(), static_cast<int>(now), out);
        if (n < 0)
            return false;
        size_t have = carried + static_cast<size_t>(n);
        if (left == 0)
        {
            int last = unseal.Final(out + n);
            if (last < 0)
                return false;
            have += static_cast<size_t>(last);
        }
        const unsigned char* text = reinterpret_cast<const unsigned char*>(plain.data());
        long whole = WholeCharacters(text, have, left == 0);
        if (whole < 0 || (whole > 0 && !take(plain.data(), static_cast<size_t>(whole))))
            return false;
        carried = have - static_cast<size_t>(whole);
        std::copy(plain.begin() + whole, plain.begin() + static_cast<long>(have), plain.begin());
    }
    if (read)
        Identify(name, st, *read);
    return true;
}

bool ReadSealedFile(const wxString& path, wxString& text, const wxString& password)
{
    PlainBuffer plain;
    if (!ReadSealedBytes(path, password, plain))
        return false;
    return DecodeText(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), text);
}

bool DecodeText(const unsigned char* bytes, size_t size, wxString& text)
{
    if (size == 0)
    {
        text.clear();
        return true;
    }
    if (!IsDocumentText(bytes, size))
        return false;
    wxString decoded(reinterpret_cast<const char*>(bytes), wxConvUTF8, size);
    if (decoded.empty())
        return false;
    text = decoded;
    return true;
}

void WipeString(wxString& s)
{
    // wxString keeps its characters in one buffer of its own (a std::wstring here), so they can be wiped in
    // place before the buffer is given back.
    if (!s.empty())
        OPENSSL_cleanse(const_cast<wchar_t*>(s.wc_str()), s.length() * sizeof(wchar_t));
    s.clear();
}

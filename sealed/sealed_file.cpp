#include "sealed/sealed.h"
#include "sealed/replace_file.h"

#include <cerrno>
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
bool IsDocumentText(const unsigned char* s, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        unsigned char c = s[i];
        if (c == 0)
            return false;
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
            return false;
        if (n - i < len || s[i + 1] < lo || s[i + 1] > hi)
            return false;
        for (size_t k = 2; k < len; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

bool ReadWhole(const std::string& path, std::vector<unsigned char>& bytes)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= INT_MAX;
    if (ok)
    {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes.size())
        {
            ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        ok = got == bytes.size();
    }
    close(fd);
    return ok;
}
}

PlainBuffer::~PlainBuffer()
{
    if (buffer.data)
        OPENSSL_cleanse(buffer.data, static_cast<size_t>(buffer.size));
    free(buffer.data);
}

bool WriteSealedBytes(const wxString& path, const char* text, size_t bytes, const wxString& password)
{
    Utf8 pass(password);
    if (bytes > static_cast<size_t>(INT_MAX) || !pass.FitsInt())
        return false;
    PlainBuffer out;
    if (Seal(reinterpret_cast<const unsigned char*>(text), static_cast<int>(bytes), pass.data(),
             static_cast<int>(pass.length), &out.buffer) != 0)
        return false;
    wxCharBuffer name = path.fn_str();
    if (!name.data() || name.length() == 0)
        return false;
    return ReplaceFile(std::string(name.data(), name.length()), out.buffer.data,
                       static_cast<size_t>(out.buffer.size));
}

bool WriteSealedFile(const wxString& path, const wxString& text, const wxString& password)
{
    Utf8 plain(text);
    return WriteSealedBytes(path, plain.bytes.data(), plain.length, password);
}

bool ReadSealedBytes(const wxString& path, const wxString& password, PlainBuffer& plain)
{
    Utf8 pass(password);
    if (!pass.FitsInt())
        return false;
    wxCharBuffer name = path.fn_str();
    if (!name.data() || name.length() == 0)
        return false;
    std::vector<unsigned char> bytes;
    if (!ReadWhole(std::string(name.data(), name.length()), bytes))
        return false;

    PlainBuffer out;
    if (Unseal(bytes.data(), static_cast<int>(bytes.size()), pass.data(), static_cast<int>(pass.length),
               &out.buffer) != 0)
        return false;
    if (out.buffer.size > 0 && !IsDocumentText(out.buffer.data, static_cast<size_t>(out.buffer.size)))
        return false;
    std::swap(plain.buffer, out.buffer);
    return true;
}

bool ReadSealedFile(const wxString& path, wxString& text, const wxString& password)
{
    PlainBuffer plain;
    if (!ReadSealedBytes(path, password, plain))
        return false;
    return DecodeText(plain.buffer.data, plain.size(), text);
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

#pragma once
// The sealed file: "Salted__", an 8-byte salt, then AES-256-CBC of the UTF-8 text with key and IV from
// EVP_BytesToKey(MD5, 1 iteration) over password and salt. The same bytes `openssl enc -aes-256-cbc -md md5`
// reads and writes.

#include <wx/string.h>

struct SealedBuffer
{
    unsigned char* data;  // malloc'ed; the caller frees it with free()
    int size;
};

// 0 with the whole sealed file in out, or -1. A salt is drawn for every call.
int Seal(const unsigned char* plain, int plainLength, const unsigned char* password, int passwordLength,
         SealedBuffer* out);

// 0 with the plain bytes in out (possibly none), or -1. A wrong password and a damaged input fail alike.
int Unseal(const unsigned char* sealed, int sealedLength, const unsigned char* password, int passwordLength,
           SealedBuffer* out);

// The document text of unsealed bytes: true only for well-formed UTF-8 without NUL characters.
bool DecodeText(const unsigned char* bytes, size_t size, wxString& text);

// A SealedBuffer that owns its bytes: wiped and freed when it goes.
class PlainBuffer
{
public:
    PlainBuffer() = default;
    PlainBuffer(const PlainBuffer&) = delete;
    PlainBuffer& operator=(const PlainBuffer&) = delete;
    ~PlainBuffer();

    SealedBuffer buffer{nullptr, 0};
    const char* data() const { return buffer.data ? reinterpret_cast<const char*>(buffer.data) : ""; }
    size_t size() const { return static_cast<size_t>(buffer.size); }
};

// The UTF-8 text of the sealed file at path: true when it was read and unsealed into well-formed UTF-8
// without NUL characters; plain holds the bytes only then.
bool ReadSealedBytes(const wxString& path, const wxString& password, PlainBuffer& plain);

// True when the file at path now holds the UTF-8 text sealed under password. The old file is replaced only
// once every new byte is on disk; on failure it keeps its old content.
bool WriteSealedBytes(const wxString& path, const char* text, size_t bytes, const wxString& password);

// True when the file at path now holds text sealed under password. The old file is replaced only once every
// new byte is on disk; on failure it keeps its old content.
bool WriteSealedFile(const wxString& path, const wxString& text, const wxString& password);

// True when path was read and unsealed into valid UTF-8 text without NUL characters; text is set only then.
bool ReadSealedFile(const wxString& path, wxString& text, const wxString& password);

// Overwrites the characters of s in its own buffer, then empties it: for passwords that are done with.
void WipeString(wxString& s);

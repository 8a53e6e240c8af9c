#pragma once
// The sealed file: "Salted__", an 8-byte salt, then AES-256-CBC of the UTF-8 text with key and IV from
// EVP_BytesToKey(MD5, 1 iteration) over password and salt. The same bytes `openssl enc -aes-256-cbc -md md5`
// reads and writes.

#include "core/secret.h"
#include "sealed/replace_file.h"

#include <cstddef>
#include <functional>
#include <wx/string.h>

// The layout: magic, salt, then whole blocks of ciphertext, the last one padded.
const int kMagicLength = 8;
const int kSaltLength = 8;
const int kHeaderLength = kMagicLength + kSaltLength;
const int kBlockLength = 16;

// The largest text the program opens: larger files are refused before anything is read, because the text view
// of this platform would take minutes and gigabytes over them.
const long long kLargestText = 64LL << 20;
const long long kLargestSealedFile = kHeaderLength + kLargestText + kBlockLength;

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

// What sealing and unsealing in pieces share: one cipher, fed a piece at a time.
class CipherStream
{
public:
    CipherStream(const CipherStream&) = delete;
    CipherStream& operator=(const CipherStream&) = delete;

    // Passes length bytes through the cipher into out, which has room for length + kBlockLength; the bytes
    // written, or -1.
    int Update(const unsigned char* in, int length, unsigned char* out);
    // The last block into out (room for kBlockLength); its length, or -1. When unsealing, -1 says the padding
    // is wrong (a wrong password, a damaged file).
    int Final(unsigned char* out);

protected:
    CipherStream();
    ~CipherStream();
    // Keys the cipher from the salt that follows the magic in header; false when no key can be made.
    bool Start(const unsigned char* header, const unsigned char* password, int passwordLength, int encrypt);

private:
    struct Context;
    Context* m_context;
};

// Seal in pieces: the same bytes Seal makes, handed out as they are made, for a text too large to copy.
class SealStream : public CipherStream
{
public:
    // The first kHeaderLength bytes of the file (magic and a fresh salt) into header; false when no salt or
    // key can be made.
    bool Begin(const unsigned char* password, int passwordLength, unsigned char* header);
};

// Unseal in pieces: the same bytes Unseal gives, for a file read a piece at a time.
class UnsealStream : public CipherStream
{
public:
    // Starts from the first kHeaderLength bytes of the file; false when they are not a sealed file's.
    bool Begin(const unsigned char* header, const unsigned char* password, int passwordLength);
};

// The document text of unsealed bytes: true only for well-formed UTF-8 without NUL characters.
bool DecodeText(const unsigned char* bytes, size_t size, wxString& text);

// Plain text read from a sealed file, wiped when it goes.
struct PlainBuffer
{
    SecretBytes bytes;
    const char* data() const { return bytes.empty() ? "" : bytes.data(); }
    size_t size() const { return bytes.size(); }
};

// The UTF-8 text of the sealed file at path: true when it was read and unsealed into well-formed UTF-8
// without NUL characters; plain holds the bytes only then, and read (if given) the identity of the file read.
// Only a regular file no larger than kLargestSealedFile is read; nothing that is not one is even opened in a way
// that could wait (a pipe, a device).
bool ReadSealedBytes(const wxString& path, const wxString& password, PlainBuffer& plain,
                     FileIdentity* read = nullptr);

// Reads and unseals the sealed file at path a piece at a time, handing the text to take as it goes, each piece
// whole characters of well-formed UTF-8 without NUL; nothing of the text stays in memory here. Read as
// ReadSealedBytes reads. False as soon as anything fails, or take does: the pieces handed out until then are to
// be thrown away, since only the padding at the very end tells a wrong password for sure.
bool ReadSealedText(const wxString& path, const wxString& password,
                    const std::function<bool(const char* text, size_t size)>& take, FileIdentity* read = nullptr);

// Hands out a text piece by piece (UTF-8): each call sets the next piece and returns true, or returns false at
// the end. A piece stays valid until the next call.
using TextPieces = std::function<bool(const char*& data, size_t& size)>;

// True when the file at path now holds the text sealed under password. The old file is replaced only once
// every new byte is on disk; on failure it keeps its old content. followLinks and written: as ReplaceFile.
bool WriteSealedText(const wxString& path, const TextPieces& text, const wxString& password, bool followLinks = true,
                     FileIdentity* written = nullptr);

// The same for a text in one piece.
bool WriteSealedBytes(const wxString& path, const char* text, size_t bytes, const wxString& password);

// True when the file at path now holds text sealed under password. The old file is replaced only once every
// new byte is on disk; on failure it keeps its old content.
bool WriteSealedFile(const wxString& path, const wxString& text, const wxString& password);

// True when path was read and unsealed into valid UTF-8 text without NUL characters; text is set only then.
bool ReadSealedFile(const wxString& path, wxString& text, const wxString& password);

// Overwrites the characters of s in its own buffer, then empties it: for passwords that are done with.
void WipeString(wxString& s);

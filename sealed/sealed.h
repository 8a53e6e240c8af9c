#pragma once
// The sealed file: "Salted__", an 8-byte salt, then AES-256-CBC of the UTF-8 text with key and IV from
// EVP_BytesToKey(MD5, 1 iteration) over password and salt. The same bytes `openssl enc -aes-256-cbc -md md5`
// reads and writes. Bytes only: what a path, a window or a character is, is for the callers to know.

#include <cstddef>
#include <functional>

// The layout: magic, salt, then whole blocks of ciphertext, the last one padded.
const int kMagicLength = 8;
const int kSaltLength = 8;
const int kHeaderLength = kMagicLength + kSaltLength;
const int kBlockLength = 16;

// The largest text the program opens quickly: a larger file is opened only after a question, and a save of a
// larger text says first that it will be slow to open, because the text view of this platform takes minutes and
// gigabytes over them.
const long long kLargestText = 64LL << 20;
const long long kLargestSealedFile = kHeaderLength + kLargestText + kBlockLength;

// How key and IV come from password and salt. The file looks the same in each form; openssl enc writes each:
// kMd5 with `-md md5` (the program's own form), kSha256 by default since OpenSSL 1.1, kPbkdf2 with `-pbkdf2`
// (PBKDF2-HMAC-SHA256, kPbkdf2Iterations rounds).
enum class KeyForm
{
    kMd5,
    kSha256,
    kPbkdf2
};
const KeyForm kKeyForms[] = {KeyForm::kMd5, KeyForm::kSha256, KeyForm::kPbkdf2};  // in the order they are tried
const int kPbkdf2Iterations = 10000;

// Whether a file of this many bytes can be a sealed file at all: a header, then one or more whole blocks.
bool IsSealedLength(long long size);
// Whether header (kHeaderLength bytes) begins with the magic.
bool HasMagic(const unsigned char* header);

struct SealedBuffer
{
    unsigned char* data;  // malloc'ed; the caller frees it with free()
    int size;
};

// 0 with the whole sealed file in out, or -1. A salt is drawn for every call. A thin helper over SealStream.
int Seal(const unsigned char* plain, int plainLength, const unsigned char* password, int passwordLength,
         SealedBuffer* out);

// 0 with the plain bytes in out (possibly none), or -1. A wrong password and a damaged input fail alike. A thin
// helper over UnsealStream.
int Unseal(const unsigned char* sealed, int sealedLength, const unsigned char* password, int passwordLength,
           SealedBuffer* out);

// Key and IV made from a password and the salt of one file in one key form: made once, then used both to test
// the file's last block and to read it. Wiped when it goes.
class FileKey
{
public:
    FileKey() = default;
    FileKey(const FileKey&) = default;
    FileKey& operator=(const FileKey&) = default;
    ~FileKey();
    // From the salt in header (kHeaderLength bytes); false when header is not a sealed file's or no key can be made.
    bool Derive(const unsigned char* header, const unsigned char* password, int passwordLength, KeyForm form);
    KeyForm Form() const { return m_form; }
    // Whether header is that of a file this key was made for: the magic, then the same salt.
    bool Fits(const unsigned char* header) const;

private:
    friend class CipherStream;
    friend bool LastBlockFits(const FileKey& key, const unsigned char* tail, size_t tailLength);
    unsigned char m_salt[kSaltLength] = {};
    unsigned char m_key[32] = {};
    unsigned char m_iv[16] = {};
    KeyForm m_form = KeyForm::kMd5;
    bool m_made = false;
};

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

    // Every block is passed on as it decrypts, the last one too: no padding is looked for (a damaged file's may
    // be gone).
    void WithoutPadding();

protected:
    CipherStream();
    ~CipherStream();
    // Keys the cipher; false when it cannot be keyed.
    bool Start(const FileKey& key, int encrypt);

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
    bool Begin(const unsigned char* password, int passwordLength, unsigned char* header,
               KeyForm form = KeyForm::kMd5);
};

// Unseal in pieces: the same bytes Unseal gives, for a file read a piece at a time.
class UnsealStream : public CipherStream
{
public:
    // Starts from the first kHeaderLength bytes of the file; false when they are not a sealed file's.
    bool Begin(const unsigned char* header, const unsigned char* password, int passwordLength,
               KeyForm form = KeyForm::kMd5);
    // The same with the key already made for this file; false when header is not that file's.
    bool Begin(const unsigned char* header, const FileKey& key);
};

// The number of bytes at the start of s that are whole characters of well-formed UTF-8 (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF) without NUL, or -1 at the first byte that cannot be one. Unless
// the text ends here (final), a character cut off at the end is left for the next bytes to finish.
long WholeCharacters(const unsigned char* s, size_t n, bool final);

// Whether plain bytes that are not text came from a wrong key rather than from a text in another encoding: the
// first bytes hold a control character that no text file holds (a NUL, a tab, a line break or an escape can be
// text; the other C0 controls and DEL are not), and no byte order mark says a text in UTF-16 or UTF-32. Random
// bytes hold one in their first 64 nearly always.
bool LooksLikeWrongKey(const unsigned char* plain, size_t size);

// Whether well-formed UTF-8 holds only characters a person's text holds: no control character but a tab and the
// line and page breaks (no other C0 control, no DEL, no C1 control). What a wrong key gives almost never does.
bool OnlyTextCharacters(const char* text, size_t size);

// The encoding a text that is not UTF-8 is in, where its bytes tell it: a byte order mark, the zero bytes of
// UTF-16's ASCII, or byte sequences that only one of the two Japanese encodings forms.
enum class OtherEncoding
{
    kUnknown,
    kUtf16,     // with a byte order mark
    kUtf16Le,
    kUtf16Be,
    kUtf32,     // with a byte order mark
    kShiftJis,  // and Windows' form of it, code page 932
    kEucJp
};
OtherEncoding GuessEncoding(const unsigned char* plain, size_t size);
// The name the encoding goes by for a person, and the one iconv takes (null for kUnknown).
const char* EncodingName(OtherEncoding encoding);
const char* IconvName(OtherEncoding encoding);

// Hands out the next bytes of a sealed file: up to room bytes into buffer, got 0 at the end; false when the
// bytes cannot be had.
using ByteSource = std::function<bool(unsigned char* buffer, size_t room, size_t& got)>;

// Takes the next piece of the text; false stops the reading.
using TextSink = std::function<bool(const char* text, size_t size)>;

enum class UnsealResult
{
    kDone,
    kNotSealed,      // no magic, or a length the cipher cannot have
    kWrongPassword,  // the padding is wrong, or what it gave is no text of any kind: a wrong password or damage
    kNotText,        // not UTF-8, or a NUL character
    kReadFailed,     // the source failed
    kStopped         // the sink said stop
};

// Unseals what source hands out, giving take the text a piece at a time, each piece whole characters of
// well-formed UTF-8 without NUL; nothing of the text stays in memory here. Anything but kDone means the pieces
// handed out until then are to be thrown away, since only the padding at the very end tells a wrong password
// for sure. The one reader of sealed text: files, tests and the fuzzer all come through here. The key is the one
// made for the file (a file of another salt is not its file: kWrongPassword). On kNotText, encoding (if given) is
// what the text's first bytes look like.
UnsealResult UnsealText(const ByteSource& source, const FileKey& key, const TextSink& take,
                        OtherEncoding* encoding = nullptr);

// What a damaged file gave back: how many of its bytes could not be read (the blocks that gave no text, and what
// was cut off the end), on which line the first of them stood, and how many of its blocks were readable.
struct Damage
{
    long long bytes = 0;
    long firstLine = 0;  // counted from 1
    long long blocks = 0, damagedBlocks = 0;
};

// The blocks at the start of a file looked at to tell a damaged file from a wrong password.
const int kProbeBlocks = 8;

// Whether the first blocks of a sealed file give text under key: start holds its header and up to kProbeBlocks
// blocks, and at least two of these decrypt to whole characters of a person's text. A wrong key's blocks are
// random bytes, each passing for text about once in a million: two of eight, once in 10^11.
bool FirstBlocksAreText(const FileKey& key, const unsigned char* start, size_t length);

// Unseals a file whose padding or text fails: every block is decrypted whatever its padding, and each stretch of
// blocks that give no text (bytes that are not well-formed UTF-8, NUL, controls no text holds), with what was cut
// off the end, becomes one U+FFFD. The text goes to take as UnsealText hands it; damage says what was lost.
UnsealResult UnsealDamaged(const ByteSource& source, const FileKey& key, const TextSink& take, Damage& damage);

// Loads the library's configuration and looks up the cipher and digests, work that would
// otherwise fall on the first open or save; for a moment when the program waits anyway.
void PrepareSealing();

// Whether the file whose key and tail these are ends in valid padding under the key: a quick test of a password,
// which decrypts one block only. tail is the file's last two blocks, or its only one.
bool LastBlockFits(const FileKey& key, const unsigned char* tail, size_t tailLength);

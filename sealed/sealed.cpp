#include "sealed/sealed.h"
#include "sealed/sealed_testing.h"
#include "core/secret.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <vector>

namespace
{
const char kMagic[kMagicLength] = {'S', 'a', 'l', 't', 'e', 'd', '_', '_'};
const int kBlock = kBlockLength;

sealed_testing::SaltSource saltSource = nullptr;

// Key and IV for this password and salt; wiped when it goes out of scope.
struct Derived
{
    unsigned char key[EVP_MAX_KEY_LENGTH];
    unsigned char iv[EVP_MAX_IV_LENGTH];
    ~Derived() { OPENSSL_cleanse(this, sizeof *this); }

    bool From(const unsigned char* salt, const unsigned char* password, int passwordLength, KeyForm form)
    {
        // A null password would make the derivation return without deriving anything.
        static const unsigned char none = 0;
        if (!password)
            password = &none;
        if (form == KeyForm::kPbkdf2)
        {
            // Key and IV in one stream of derived bytes, as openssl enc -pbkdf2 takes them.
            unsigned char both[32 + 16];
            bool made = PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password), passwordLength, salt, kSaltLength,
                                          kPbkdf2Iterations, EVP_sha256(), sizeof both, both) == 1;
            memcpy(key, both, 32);
            memcpy(iv, both + 32, 16);
            OPENSSL_cleanse(both, sizeof both);
            return made;
        }
        const EVP_MD* digest = form == KeyForm::kSha256 ? EVP_sha256() : EVP_md5();
        return EVP_BytesToKey(EVP_aes_256_cbc(), digest, salt, password, passwordLength, 1, key, iv) == 32;
    }
};

// A fresh salt after the magic: the header of a new file.
bool NewHeader(unsigned char* header)
{
    memcpy(header, kMagic, sizeof kMagic);
    return (saltSource ? saltSource(header + kMagicLength, kSaltLength)
                       : RAND_bytes(header + kMagicLength, kSaltLength)) == 1;
}

bool ValidPassword(const unsigned char* password, int passwordLength)
{
    return passwordLength >= 0 && (passwordLength == 0 || password);
}

// A malloc'ed buffer that is wiped and freed unless it is handed on.
struct Output
{
    unsigned char* data;
    size_t room;
    explicit Output(size_t size) : data(static_cast<unsigned char*>(malloc(size))), room(size) {}
    ~Output()
    {
        if (data)
            OPENSSL_cleanse(data, room);
        free(data);
    }
    void HandTo(SealedBuffer* out, int size)
    {
        out->data = data;
        out->size = size;
        data = nullptr;
    }
};
}

namespace sealed_testing
{
void SetSaltSource(SaltSource source)
{
    saltSource = source;
}
}

bool IsSealedLength(long long size)
{
    return size >= kHeaderLength + kBlock && (size - kHeaderLength) % kBlock == 0;
}

bool HasMagic(const unsigned char* header)
{
    return memcmp(header, kMagic, sizeof kMagic) == 0;
}

struct CipherStream::Context
{
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    ~Context() { EVP_CIPHER_CTX_free(cipher); }
};

CipherStream::CipherStream() : m_context(new Context) {}

CipherStream::~CipherStream()
{
    delete m_context;
}

bool CipherStream::Start(const unsigned char* header, const unsigned char* password, int passwordLength,
                         KeyForm form, int encrypt)
{
    Derived derived;
    return m_context->cipher && derived.From(header + kMagicLength, password, passwordLength, form) &&
           EVP_CipherInit_ex(m_context->cipher, EVP_aes_256_cbc(), nullptr, derived.key, derived.iv, encrypt) == 1;
}

int CipherStream::Update(const unsigned char* in, int length, unsigned char* out)
{
    int written = 0;
    if (length == 0)
        return 0;
    return EVP_CipherUpdate(m_context->cipher, out, &written, in, length) == 1 ? written : -1;
}

int CipherStream::Final(unsigned char* out)
{
    int written = 0;
    return EVP_CipherFinal_ex(m_context->cipher, out, &written) == 1 ? written : -1;
}

bool SealStream::Begin(const unsigned char* password, int passwordLength, unsigned char* header, KeyForm form)
{
    if (!ValidPassword(password, passwordLength) || !NewHeader(header))
        return false;
    return Start(header, password, passwordLength, form, 1);
}

bool UnsealStream::Begin(const unsigned char* header, const unsigned char* password, int passwordLength,
                         KeyForm form)
{
    if (!header || !HasMagic(header) || !ValidPassword(password, passwordLength))
        return false;
    return Start(header, password, passwordLength, form, 0);
}

void PrepareSealing()
{
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
    // A fetched algorithm stays in the library's cache after it is freed.
    EVP_CIPHER_free(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr));
    for (const char* digest : {"MD5", "SHA256"})
        EVP_MD_free(EVP_MD_fetch(nullptr, digest, nullptr));
    EVP_MAC_free(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    EVP_KDF_free(EVP_KDF_fetch(nullptr, "PBKDF2", nullptr));
}

bool LastBlockFits(const unsigned char* header, const unsigned char* tail, size_t tailLength,
                   const unsigned char* password, int passwordLength, KeyForm form)
{
    if (!header || !tail || (tailLength != kBlock && tailLength != 2 * kBlock) || !HasMagic(header) ||
        !ValidPassword(password, passwordLength))
        return false;
    Derived derived;
    if (!derived.From(header + kMagicLength, password, passwordLength, form))
        return false;
    // In CBC the last block needs only the block before it (or the IV) to be decrypted.
    const unsigned char* chain = tailLength == 2 * kBlock ? tail : derived.iv;
    const unsigned char* last = tail + tailLength - kBlock;
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    unsigned char plain[2 * kBlock];
    int n = 0;
    bool decrypted = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, derived.key, chain) == 1 &&
                     EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
                     EVP_DecryptUpdate(ctx.get(), plain, &n, last, kBlock) == 1 && n == kBlock;
    bool fits = false;
    if (decrypted)
    {
        int pad = plain[kBlock - 1];
        fits = pad >= 1 && pad <= kBlock;
        for (int i = kBlock - pad; fits && i < kBlock; ++i)
            fits = plain[i] == pad;
    }
    OPENSSL_cleanse(plain, sizeof plain);
    return fits;
}

int Seal(const unsigned char* plain, int plainLength, const unsigned char* password, int passwordLength,
         SealedBuffer* out)
{
    if (!out || plainLength < 0 || (plainLength > 0 && !plain))
        return -1;
    // The whole file, header and padding included, must fit the 32-bit size.
    if (plainLength > INT_MAX - kHeaderLength - kBlock)
        return -1;
    // The cipher may write up to one block beyond the input before it knows the padding.
    Output sealed(static_cast<size_t>(kHeaderLength) + static_cast<size_t>(plainLength) + 2 * kBlock);
    SealStream stream;
    if (!sealed.data || !stream.Begin(password, passwordLength, sealed.data))
        return -1;
    int body = stream.Update(plain, plainLength, sealed.data + kHeaderLength);
    int tail = body < 0 ? -1 : stream.Final(sealed.data + kHeaderLength + body);
    if (tail < 0)
        return -1;
    sealed.HandTo(out, kHeaderLength + body + tail);
    return 0;
}

int Unseal(const unsigned char* sealed, int sealedLength, const unsigned char* password, int passwordLength,
           SealedBuffer* out)
{
    if (!out || !sealed || !IsSealedLength(sealedLength) || !HasMagic(sealed))
        return -1;
    int cipherLength = sealedLength - kHeaderLength;
    Output plain(static_cast<size_t>(cipherLength) + kBlock);
    UnsealStream stream;
    if (!plain.data || !stream.Begin(sealed, password, passwordLength))
        return -1;
    int body = stream.Update(sealed + kHeaderLength, cipherLength, plain.data);
    int tail = body < 0 ? -1 : stream.Final(plain.data + body);
    if (tail < 0)
        return -1;
    plain.HandTo(out, body + tail);
    return 0;
}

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

bool LooksLikeWrongKey(const unsigned char* plain, size_t size)
{
    // A byte order mark: a text in UTF-16 or UTF-32, whatever its characters' bytes look like.
    static const unsigned char kMarks[][4] = {{0xff, 0xfe}, {0xfe, 0xff}, {0, 0, 0xfe, 0xff}};
    for (const unsigned char* mark : kMarks)
    {
        size_t length = mark[0] == 0 ? 4 : 2;
        if (size >= length && std::equal(mark, mark + length, plain))
            return false;
    }
    for (size_t i = 0; i < std::min<size_t>(size, 64); ++i)
    {
        unsigned char c = plain[i];
        bool textual = c == 0 || (c >= '\t' && c <= '\r') || c == 0x1b;
        if ((c < 0x20 && !textual) || c == 0x7f)
            return true;
    }
    return false;
}

bool OnlyTextCharacters(const char* text, size_t size)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < size; ++i)
    {
        unsigned char c = s[i];
        if ((c < 0x20 && (c < '\t' || c > '\r')) || c == 0x7f || (c == 0xc2 && i + 1 < size && s[i + 1] < 0xa0))
            return false;
    }
    return true;
}

namespace
{
// Fills buffer from source as far as it goes; false when the source fails.
bool Fill(const ByteSource& source, unsigned char* buffer, size_t length, size_t& got)
{
    got = 0;
    while (got < length)
    {
        size_t now = 0;
        if (!source(buffer + got, length - got, now))
            return false;
        if (now == 0)
            break;
        got += now;
    }
    return true;
}
}

UnsealResult UnsealText(const ByteSource& source, const unsigned char* password, int passwordLength,
                        const TextSink& take, KeyForm form)
{
    unsigned char header[kHeaderLength];
    size_t got = 0;
    if (!Fill(source, header, sizeof header, got))
        return UnsealResult::kReadFailed;
    if (got != sizeof header || !HasMagic(header))
        return UnsealResult::kNotSealed;
    UnsealStream unseal;
    if (!unseal.Begin(header, password, passwordLength, form))
        return UnsealResult::kReadFailed;

    // A piece of plain text starts with what the last one left of a character cut in two. The ciphertext is
    // read a whole step at a time, whatever sizes the source hands out, so that the end is known when it comes.
    const size_t step = 1 << 16;
    std::vector<unsigned char> sealed(step);
    SecretBytes plain(step + 2 * kBlockLength + 4);
    size_t carried = 0;
    long long cipherLength = 0;
    // Text that is not text is told only once the padding at the end proves the password right; until then
    // nothing more is handed out.
    bool notText = false, wrongKey = false, first = true;
    for (bool end = false; !end;)
    {
        if (!Fill(source, sealed.data(), step, got))
            return UnsealResult::kReadFailed;
        end = got < step;
        cipherLength += static_cast<long long>(got);
        if (end && !IsSealedLength(kHeaderLength + cipherLength))
            return UnsealResult::kNotSealed;
        unsigned char* out = reinterpret_cast<unsigned char*>(plain.data()) + (notText ? 0 : carried);
        int n = unseal.Update(sealed.data(), static_cast<int>(got), out);
        if (n < 0)
            return UnsealResult::kWrongPassword;
        int last = 0;
        if (end && (last = unseal.Final(out + n)) < 0)
            return UnsealResult::kWrongPassword;
        if (notText)
            continue;
        size_t have = carried + static_cast<size_t>(n) + static_cast<size_t>(last);
        const unsigned char* text = reinterpret_cast<const unsigned char*>(plain.data());
        if (first)
            wrongKey = LooksLikeWrongKey(text, have);
        first = false;
        long whole = WholeCharacters(text, have, end);
        if (whole < 0)
        {
            notText = true;
            continue;
        }
        if (whole > 0 && !take(plain.data(), static_cast<size_t>(whole)))
            return UnsealResult::kStopped;
        carried = have - static_cast<size_t>(whole);
        std::copy(plain.begin() + whole, plain.begin() + static_cast<long>(have), plain.begin());
    }
    // A wrong password whose last block passes the padding check by chance (once in 256) gives bytes like these.
    if (notText)
        return wrongKey ? UnsealResult::kWrongPassword : UnsealResult::kNotText;
    return UnsealResult::kDone;
}

#include "sealed/sealed.h"
#include "sealed/pbkdf2.h"
#include "sealed/sealed_testing.h"
#include "core/secret.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <vector>

namespace
{
const char kMagic[kMagicLength] = {'S', 'a', 'l', 't', 'e', 'd', '_', '_'};
const int kBlock = kBlockLength;

sealed_testing::SaltSource saltSource = nullptr;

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

FileKey::~FileKey()
{
    OPENSSL_cleanse(m_key, sizeof m_key);
    OPENSSL_cleanse(m_iv, sizeof m_iv);
}

bool FileKey::Derive(const unsigned char* header, const unsigned char* password, int passwordLength, KeyForm form)
{
    m_made = false;
    m_form = form;
    if (!header || !HasMagic(header) || !ValidPassword(password, passwordLength))
        return false;
    memcpy(m_salt, header + kMagicLength, kSaltLength);
    // A null password would make the derivation return without deriving anything.
    static const unsigned char none = 0;
    if (!password)
        password = &none;
    if (form == KeyForm::kPbkdf2)
    {
        // Key and IV in one stream of derived bytes, as openssl enc -pbkdf2 takes them.
        unsigned char both[sizeof m_key + sizeof m_iv];
        m_made = Pbkdf2HmacSha256(password, static_cast<size_t>(passwordLength), m_salt, kSaltLength,
                                  kPbkdf2Iterations, both, sizeof both);
        memcpy(m_key, both, sizeof m_key);
        memcpy(m_iv, both + sizeof m_key, sizeof m_iv);
        OPENSSL_cleanse(both, sizeof both);
        return m_made;
    }
    const EVP_MD* digest = form == KeyForm::kSha256 ? EVP_sha256() : EVP_md5();
    m_made = EVP_BytesToKey(EVP_aes_256_cbc(), digest, m_salt, password, passwordLength, 1, m_key, m_iv) == 32;
    return m_made;
}

bool FileKey::Fits(const unsigned char* header) const
{
    return m_made && header && HasMagic(header) && memcmp(header + kMagicLength, m_salt, kSaltLength) == 0;
}

bool CipherStream::Start(const FileKey& key, int encrypt)
{
    return m_context->cipher && key.m_made &&
           EVP_CipherInit_ex(m_context->cipher, EVP_aes_256_cbc(), nullptr, key.m_key, key.m_iv, encrypt) == 1;
}

int CipherStream::Update(const unsigned char* in, int length, unsigned char* out)
{
    int written = 0;
    if (length == 0)
        return 0;
    return EVP_CipherUpdate(m_context->cipher, out, &written, in, length) == 1 ? written : -1;
}

void CipherStream::WithoutPadding()
{
    EVP_CIPHER_CTX_set_padding(m_context->cipher, 0);
}

int CipherStream::Final(unsigned char* out)
{
    int written = 0;
    return EVP_CipherFinal_ex(m_context->cipher, out, &written) == 1 ? written : -1;
}

bool SealStream::Begin(const unsigned char* password, int passwordLength, unsigned char* header, KeyForm form)
{
    FileKey key;
    return ValidPassword(password, passwordLength) && NewHeader(header) &&
           key.Derive(header, password, passwordLength, form) && Start(key, 1);
}

bool UnsealStream::Begin(const unsigned char* header, const unsigned char* password, int passwordLength,
                         KeyForm form)
{
    FileKey key;
    return key.Derive(header, password, passwordLength, form) && Start(key, 0);
}

bool UnsealStream::Begin(const unsigned char* header, const FileKey& key)
{
    return key.Fits(header) && Start(key, 0);
}

void PrepareSealing()
{
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
    // A fetched algorithm stays in the library's cache after it is freed.
    EVP_CIPHER_free(EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr));
    for (const char* digest : {"MD5", "SHA256"})
        EVP_MD_free(EVP_MD_fetch(nullptr, digest, nullptr));
}

bool LastBlockFits(const FileKey& key, const unsigned char* tail, size_t tailLength)
{
    if (!key.m_made || !tail || (tailLength != kBlock && tailLength != 2 * kBlock))
        return false;
    // In CBC the last block needs only the block before it (or the IV) to be decrypted.
    const unsigned char* chain = tailLength == 2 * kBlock ? tail : key.m_iv;
    const unsigned char* last = tail + tailLength - kBlock;
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    unsigned char plain[2 * kBlock];
    int n = 0;
    bool decrypted = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.m_key, chain) == 1 &&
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

// The header from source; kDone when it is a sealed file's.
UnsealResult ReadHeader(const ByteSource& source, unsigned char* header)
{
    size_t got = 0;
    if (!Fill(source, header, kHeaderLength, got))
        return UnsealResult::kReadFailed;
    return got == kHeaderLength && HasMagic(header) ? UnsealResult::kDone : UnsealResult::kNotSealed;
}

// The rest of the file after its header, through a stream already keyed.
UnsealResult UnsealBody(const ByteSource& source, UnsealStream& unseal, const TextSink& take, OtherEncoding* encoding)
{
    size_t got = 0;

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
            if (encoding)
                *encoding = GuessEncoding(text, have);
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
}

UnsealResult UnsealText(const ByteSource& source, const FileKey& key, const TextSink& take, OtherEncoding* encoding)
{
    unsigned char header[kHeaderLength];
    UnsealResult read = ReadHeader(source, header);
    if (read != UnsealResult::kDone)
        return read;
    UnsealStream unseal;
    if (!unseal.Begin(header, key))
        return UnsealResult::kWrongPassword;
    return UnsealBody(source, unseal, take, encoding);
}

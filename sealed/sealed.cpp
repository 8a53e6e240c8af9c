#include "sealed/sealed.h"
#include "sealed/sealed_testing.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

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

    bool From(const unsigned char* salt, const unsigned char* password, int passwordLength)
    {
        return EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), salt, password, passwordLength, 1, key, iv) == 32;
    }
};

// Runs data through AES-256-CBC straight into one output buffer of the final size, with prefix in clear in
// front. (A cipher BIO into a memory BIO gives the same bytes, but its chunked copies cost more than half the
// speed of decryption.) A failed decryption may have left plain bytes behind: they are wiped.
int Filter(const unsigned char* prefix, int prefixLength, const unsigned char* data, int length, int capacity,
           const Derived& derived, int encrypt, SealedBuffer* out)
{
    // The cipher may write up to one block beyond the input before it knows the padding.
    size_t room = static_cast<size_t>(capacity) + kBlock;
    unsigned char* buffer = static_cast<unsigned char*>(malloc(room));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int result = -1;
    int body = 0, tail = 0;
    if (buffer && ctx && EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, derived.key, derived.iv, encrypt) == 1)
    {
        if (prefixLength > 0)
            memcpy(buffer, prefix, static_cast<size_t>(prefixLength));
        unsigned char* cipherOut = buffer + prefixLength;
        if ((length == 0 || EVP_CipherUpdate(ctx, cipherOut, &body, data, length) == 1) &&
            EVP_CipherFinal_ex(ctx, cipherOut + body, &tail) == 1)
            result = 0;
    }
    EVP_CIPHER_CTX_free(ctx);
    if (result != 0)
    {
        if (buffer)
            OPENSSL_cleanse(buffer, room);
        free(buffer);
        return -1;
    }
    out->data = buffer;
    out->size = prefixLength + body + tail;
    return 0;
}

// A fresh salt after the magic: the header of a new file.
bool NewHeader(unsigned char* header)
{
    memcpy(header, kMagic, sizeof kMagic);
    return (saltSource ? saltSource(header + kMagicLength, kSaltLength)
                       : RAND_bytes(header + kMagicLength, kSaltLength)) == 1;
}
}

namespace sealed_testing
{
void SetSaltSource(SaltSource source)
{
    saltSource = source;
}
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
                         int encrypt)
{
    Derived derived;
    return m_context->cipher && derived.From(header + kMagicLength, password, passwordLength) &&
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

bool SealStream::Begin(const unsigned char* password, int passwordLength, unsigned char* header)
{
    if (passwordLength < 0 || (passwordLength > 0 && !password) || !NewHeader(header))
        return false;
    return Start(header, password, passwordLength, 1);
}

bool UnsealStream::Begin(const unsigned char* header, const unsigned char* password, int passwordLength)
{
    if (!header || memcmp(header, kMagic, sizeof kMagic) != 0 || passwordLength < 0 ||
        (passwordLength > 0 && !password))
        return false;
    return Start(header, password, passwordLength, 0);
}

int Seal(const unsigned char* plain, int plainLength, const unsigned char* password, int passwordLength,
         SealedBuffer* out)
{
    if (!out || plainLength < 0 || passwordLength < 0 || (plainLength > 0 && !plain) ||
        (passwordLength > 0 && !password))
        return -1;
    // The whole file, header and padding included, must fit the 32-bit size.
    if (plainLength > INT_MAX - kHeaderLength - kBlock)
        return -1;
    int capacity = kHeaderLength + (plainLength / kBlock + 1) * kBlock;

    unsigned char header[kHeaderLength];
    if (!NewHeader(header))
        return -1;

    Derived derived;
    if (!derived.From(header + kMagicLength, password, passwordLength))
        return -1;
    return Filter(header, kHeaderLength, plain, plainLength, capacity, derived, 1, out);
}

int Unseal(const unsigned char* sealed, int sealedLength, const unsigned char* password, int passwordLength,
           SealedBuffer* out)
{
    if (!out || !sealed || sealedLength < kHeaderLength || passwordLength < 0 || (passwordLength > 0 && !password))
        return -1;
    if (memcmp(sealed, kMagic, sizeof kMagic) != 0)
        return -1;
    int cipherLength = sealedLength - kHeaderLength;
    // Only whole blocks, at least one, can carry the padding.
    if (cipherLength == 0 || cipherLength % kBlock != 0)
        return -1;

    Derived derived;
    if (!derived.From(sealed + sizeof kMagic, password, passwordLength))
        return -1;
    return Filter(nullptr, 0, sealed + kHeaderLength, cipherLength, cipherLength, derived, 0, out);
}

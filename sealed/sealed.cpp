#include "sealed/sealed.h"
#include "sealed/sealed_testing.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace
{
const char kMagic[8] = {'S', 'a', 'l', 't', 'e', 'd', '_', '_'};
const int kSaltLength = 8;
const int kHeaderLength = 16;
const int kBlock = 16;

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

// Runs data through a cipher BIO into a memory BIO that already has room for the whole result, so nothing is
// reallocated on the way. prefix goes in front, in clear. The memory BIO wipes its buffer when freed.
int Filter(const unsigned char* prefix, int prefixLength, const unsigned char* data, int length, int capacity,
           const Derived& derived, int encrypt, SealedBuffer* out)
{
    BIO* mem = BIO_new(BIO_s_mem());
    BIO* enc = BIO_new(BIO_f_cipher());
    if (!mem || !enc)
    {
        BIO_free(mem);
        BIO_free(enc);
        return -1;
    }
    BIO_set_close(mem, BIO_CLOSE);
    BUF_MEM* room = BUF_MEM_new();
    if (!room || !BUF_MEM_grow_clean(room, static_cast<size_t>(capacity)))
    {
        BUF_MEM_free(room);
        BIO_free(mem);
        BIO_free(enc);
        return -1;
    }
    room->length = 0;
    BIO_set_mem_buf(mem, room, BIO_CLOSE);

    if (prefixLength > 0 && BIO_write(mem, prefix, prefixLength) != prefixLength)
    {
        BIO_free(mem);
        BIO_free(enc);
        return -1;
    }
    if (!BIO_set_cipher(enc, EVP_aes_256_cbc(), derived.key, derived.iv, encrypt))
    {
        BIO_free(mem);
        BIO_free(enc);
        return -1;
    }
    BIO* chain = BIO_push(enc, mem);

    int result = -1;
    BUF_MEM* bm = nullptr;
    if ((length == 0 || BIO_write(chain, data, length) == length) && BIO_flush(chain) == 1 &&
        BIO_get_cipher_status(chain) == 1)
    {
        BIO_get_mem_ptr(chain, &bm);
        size_t size = bm ? bm->length : 0;
        // malloc(0) may give null; one spare byte keeps "no bytes" apart from a failed allocation.
        unsigned char* data_out = static_cast<unsigned char*>(malloc(size ? size : 1));
        if (data_out && size <= INT_MAX)
        {
            memcpy(data_out, bm->data, size);
            out->data = data_out;
            out->size = static_cast<int>(size);
            result = 0;
        }
        else
        {
            free(data_out);
        }
    }
    BIO_free_all(chain);
    return result;
}
}

namespace sealed_testing
{
void SetSaltSource(SaltSource source)
{
    saltSource = source;
}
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
    memcpy(header, kMagic, sizeof kMagic);
    unsigned char* salt = header + sizeof kMagic;
    int drawn = saltSource ? saltSource(salt, kSaltLength) : RAND_bytes(salt, kSaltLength);
    if (drawn != 1)
        return -1;

    Derived derived;
    if (!derived.From(salt, password, passwordLength))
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

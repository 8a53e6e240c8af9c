/* Finds a salt under which a short text sealed in the SHA-256 key form also passes as text in the MD5 form: its
 * one block decrypts with valid padding to bytes that are well-formed UTF-8 without NUL (and, given a third
 * argument "text", hold no control character but tab and the line and page breaks). Prints the salt in hex. */
#include <openssl/evp.h>
#include <stdio.h>
#include <string.h>

/* Derives key and IV from password and salt with md in one round, then encrypts or decrypts
   exactly one 16-byte block. Returns nonzero on success. */
static int crypt_block(const EVP_MD* md, const unsigned char* salt, const char* pw, const unsigned char* in,
                       unsigned char* out, int encrypt)
{
    unsigned char key[32], iv[16];
    EVP_BytesToKey(EVP_aes_256_cbc(), md, salt, (const unsigned char*)pw, (int)strlen(pw), 1, key, iv);
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    int n = 0, ok = EVP_CipherInit_ex(c, EVP_aes_256_cbc(), NULL, key, iv, encrypt);
    /* Without this, decryption would hold back the last block and check its padding itself; main
       needs the raw 16 bytes. */
    EVP_CIPHER_CTX_set_padding(c, 0);
    ok = ok && EVP_CipherUpdate(c, out, &n, in, 16);
    EVP_CIPHER_CTX_free(c);
    return ok && n == 16;
}

static int utf8(const unsigned char* s, int n)
{
    for (int i = 0; i < n;)
    {
        unsigned char c = s[i];
        /* Length by lead byte; 0 rejects NUL, stray continuation bytes, 0xc0, 0xc1 and anything
           above 0xf4. */
        int len = c == 0 ? 0 : c < 0x80 ? 1 : (c & 0xe0) == 0xc0 && c >= 0xc2 ? 2 : (c & 0xf0) == 0xe0 ? 3
                : (c & 0xf8) == 0xf0 && c <= 0xf4 ? 4 : 0;
        if (len == 0 || i + len > n)
            return 0;
        for (int k = 1; k < len; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return 0;
        /* Rules out overlong three-byte forms and the surrogates. */
        if (len == 3 && ((c == 0xe0 && s[i + 1] < 0xa0) || (c == 0xed && s[i + 1] >= 0xa0)))
            return 0;
        /* Rules out overlong four-byte forms and values above U+10FFFF. */
        if (len == 4 && ((c == 0xf0 && s[i + 1] < 0x90) || (c == 0xf4 && s[i + 1] >= 0x90)))
            return 0;
        i += len;
    }
    return 1;
}

static int text_like(const unsigned char* s, int n)
{
    for (int i = 0; i < n; ++i)
        if ((s[i] < 0x20 && (s[i] < '\t' || s[i] > '\r')) || s[i] == 0x7f || (s[i] == 0xc2 && i + 1 < n && s[i + 1] < 0xa0))
            return 0;
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return 2;
    const char* pw = argv[1];
    const char* text = argv[2];
    int want_text = argc == 4 && strcmp(argv[3], "text") == 0;
    size_t length = strlen(text);
    if (length >= 16)
        return 2;
    unsigned char block[16], sealed[16], other[16], salt[8];
    memcpy(block, text, length);
    memset(block + length, (int)(16 - length), 16 - length);
    for (unsigned long long n = 0;; ++n)
    {
        memcpy(salt, &n, sizeof salt);
        if (!crypt_block(EVP_sha256(), salt, pw, block, sealed, 1) || !crypt_block(EVP_md5(), salt, pw, sealed, other, 0))
            return 1;
        int pad = other[15];
        if (pad < 1 || pad > 16)
            continue;
        int fits = 1;
        for (int k = 16 - pad; k < 16; ++k)
            fits &= other[k] == pad;
        if (fits && utf8(other, 16 - pad) && (!want_text || text_like(other, 16 - pad)))
        {
            for (int k = 0; k < 8; ++k)
                printf("%02x", salt[k]);
            printf("\n");
            return 0;
        }
    }
}

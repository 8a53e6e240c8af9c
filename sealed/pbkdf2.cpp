// SHA-256 states are copied by value, which only the low-level interface allows.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "sealed/pbkdf2.h"

#include <algorithm>
#include <cstring>
#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace
{
// OpenSSL's own derivation copies its digest states through its provider twice a round, allocating each copy; here
// the two keyed states are made once and copied by value, a quarter of the time for the rounds every open pays
// before it knows the file's form.
class Pbkdf2Sha256
{
public:
    ~Pbkdf2Sha256() { OPENSSL_cleanse(this, sizeof *this); }

    bool Derive(const unsigned char* password, size_t passwordLength, const unsigned char* salt, size_t saltLength,
                int rounds, unsigned char* out, size_t outLength)
    {
        if (passwordLength > sizeof m_block)
        {
            if (!SHA256(password, passwordLength, m_block))
                return false;
        }
        else if (passwordLength > 0)
        {
            memcpy(m_block, password, passwordLength);
        }
        if (!Keyed(m_inner, 0x36) || !Keyed(m_outer, 0x5c))
            return false;
        for (unsigned counter = 1; outLength > 0; ++counter)
        {
            unsigned char index[4];
            for (int i = 0; i < 4; ++i)
                index[i] = static_cast<unsigned char>(counter >> (24 - 8 * i));
            m_state = m_inner;
            if (!SHA256_Update(&m_state, salt, saltLength) || !SHA256_Update(&m_state, index, sizeof index) ||
                !SHA256_Final(m_round, &m_state) || !Outer())
                return false;
            memcpy(m_sum, m_round, sizeof m_sum);
            for (int round = 1; round < rounds; ++round)
            {
                m_state = m_inner;
                if (!SHA256_Update(&m_state, m_round, sizeof m_round) || !SHA256_Final(m_round, &m_state) || !Outer())
                    return false;
                for (size_t i = 0; i < sizeof m_sum; ++i)
                    m_sum[i] ^= m_round[i];
            }
            size_t now = std::min(outLength, sizeof m_sum);
            memcpy(out, m_sum, now);
            out += now;
            outLength -= now;
        }
        return true;
    }

private:
    bool Keyed(SHA256_CTX& state, unsigned char pad)
    {
        for (size_t i = 0; i < sizeof m_block; ++i)
            m_padded[i] = m_block[i] ^ pad;
        return SHA256_Init(&state) && SHA256_Update(&state, m_padded, sizeof m_padded);
    }
    // The outer hash over this round's inner one.
    bool Outer()
    {
        m_state = m_outer;
        return SHA256_Update(&m_state, m_round, sizeof m_round) && SHA256_Final(m_round, &m_state);
    }

    unsigned char m_block[SHA256_CBLOCK] = {};
    unsigned char m_padded[SHA256_CBLOCK] = {};
    SHA256_CTX m_inner{}, m_outer{}, m_state{};
    unsigned char m_round[SHA256_DIGEST_LENGTH] = {};
    unsigned char m_sum[SHA256_DIGEST_LENGTH] = {};
};
}

bool Pbkdf2HmacSha256(const unsigned char* password, size_t passwordLength, const unsigned char* salt,
                      size_t saltLength, int rounds, unsigned char* out, size_t outLength)
{
    return Pbkdf2Sha256().Derive(password, passwordLength, salt, saltLength, rounds, out, outLength);
}

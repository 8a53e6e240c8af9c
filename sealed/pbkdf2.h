#pragma once
// PBKDF2 with HMAC-SHA256 (RFC 8018), as openssl enc -pbkdf2 derives key and IV from password and salt.

#include <cstddef>

// Fills out with outLength derived bytes; false when a digest step fails. What it computed on the way is wiped.
bool Pbkdf2HmacSha256(const unsigned char* password, size_t passwordLength, const unsigned char* salt,
                      size_t saltLength, int rounds, unsigned char* out, size_t outLength);

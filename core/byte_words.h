#pragma once
// Eight bytes of text read as one word, so that a long text is looked at eight bytes at a time.

#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte of a word is its lowest");

constexpr uint64_t kHighBits = 0x8080808080808080;

inline uint64_t WordAt(const unsigned char* s)
{
    uint64_t word;
    std::memcpy(&word, s, sizeof word);
    return word;
}

// The high bit of each byte of x that is zero, and no other bit.
inline uint64_t ZeroBytes(uint64_t x)
{
    constexpr uint64_t kLow7 = ~kHighBits;
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

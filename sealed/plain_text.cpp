// What unsealed bytes hold: whole characters of UTF-8, and whether they are a person's text at all.
#include "sealed/sealed.h"

#include <algorithm>

// Takes the length and the second byte's range from the lead byte, then checks the bytes at hand
// before asking whether the character is complete.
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
        // E0 and F0 raise the lower bound to shut out overlong forms, ED lowers the upper one to
        // shut out surrogates, and F4 stops at U+10FFFF.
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
        // With E2 82 at the end, have is 2 of 3: a call that is not final returns the index of E2,
        // so the caller can carry both bytes over.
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
        // The two-byte mark FF FE also covers little-endian UTF-32, whose mark starts with the
        // same bytes.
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
        // The C1 controls U+0080 to U+009F are C2 80 to C2 9F in UTF-8, so C2 A0 passes. Escape is
        // refused here, though LooksLikeWrongKey accepts it.
        if ((c < 0x20 && (c < '\t' || c > '\r')) || c == 0x7f || (c == 0xc2 && i + 1 < size && s[i + 1] < 0xa0))
            return false;
    }
    return true;
}

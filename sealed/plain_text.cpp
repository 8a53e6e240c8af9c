// What unsealed bytes hold: whole characters of UTF-8, and whether they are a person's text at all.
#include "sealed/sealed.h"

#include "core/byte_words.h"

#include <algorithm>
#include <initializer_list>

namespace
{
// Whether eight bytes are all ASCII and none of them NUL.
bool AsciiWithoutNul(const unsigned char* s)
{
    const uint64_t word = WordAt(s);
    // A byte of ASCII has its high bit clear.
    return ((word | ZeroBytes(word)) & kHighBits) == 0;
}
}

long WholeCharacters(const unsigned char* s, size_t n, bool final)
{
    size_t i = 0;
    while (i < n)
    {
        // The whole text passes here as it is opened: runs of ASCII go eight bytes at a time.
        while (n - i >= 8 && AsciiWithoutNul(s + i))
            i += 8;
        if (i == n)
            break;
        unsigned char c = s[i];
        if (c == 0)
            return -1;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        // Most of a Japanese text: three bytes whose lead byte puts no bounds on the second.
        if (c >= 0xe1 && c <= 0xef && c != 0xed && n - i >= 3 && (s[i + 1] & 0xc0) == 0x80 &&
            (s[i + 2] & 0xc0) == 0x80)
        {
            i += 3;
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

namespace
{
// Whether the bytes are whole characters of the encoding (one cut off at the end counts as whole), and how many
// of its characters take two bytes.
bool FormsShiftJis(const unsigned char* s, size_t n, size_t& pairs)
{
    pairs = 0;
    for (size_t i = 0; i < n; ++i)
    {
        unsigned char c = s[i];
        if (c < 0x80 || (c >= 0xa1 && c <= 0xdf))
            continue;  // ASCII, or a half-width katakana
        if (!((c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc)))
            return false;
        if (++i == n)
            break;
        unsigned char t = s[i];
        if (t < 0x40 || t == 0x7f || t > 0xfc)
            return false;
        ++pairs;
    }
    return true;
}

bool FormsEucJp(const unsigned char* s, size_t n, size_t& pairs)
{
    pairs = 0;
    for (size_t i = 0; i < n; ++i)
    {
        unsigned char c = s[i];
        if (c < 0x80)
            continue;
        // A half-width katakana (SS2), a character of JIS X 0212 (SS3, three bytes) or of JIS X 0208.
        size_t trail = c == 0x8e ? 1 : c == 0x8f ? 2 : (c >= 0xa1 && c <= 0xfe) ? 1 : 0;
        if (trail == 0)
            return false;
        for (size_t k = 0; k < trail; ++k)
        {
            if (++i == n)
                return true;
            if (s[i] < 0xa1 || s[i] > 0xfe)
                return false;
        }
        ++pairs;
    }
    return true;
}
}

OtherEncoding GuessEncoding(const unsigned char* plain, size_t size)
{
    auto starts = [&](std::initializer_list<unsigned char> mark) {
        return size >= mark.size() && std::equal(mark.begin(), mark.end(), plain);
    };
    if (starts({0xff, 0xfe, 0, 0}) || starts({0, 0, 0xfe, 0xff}))
        return OtherEncoding::kUtf32;
    if (starts({0xff, 0xfe}) || starts({0xfe, 0xff}))
        return OtherEncoding::kUtf16;
    // UTF-16 without a mark: the ASCII characters of a text leave one byte of each pair zero.
    const size_t sample = std::min<size_t>(size, 4096) & ~static_cast<size_t>(1);
    size_t zeroEven = 0, zeroOdd = 0;
    for (size_t i = 0; i < sample; ++i)
        if (plain[i] == 0)
            ++(i % 2 ? zeroOdd : zeroEven);
    const size_t pairs = sample / 2;
    if (pairs > 0 && zeroOdd * 4 >= pairs && zeroEven * 16 < pairs)
        return OtherEncoding::kUtf16Le;
    if (pairs > 0 && zeroEven * 4 >= pairs && zeroOdd * 16 < pairs)
        return OtherEncoding::kUtf16Be;
    // Zero bytes in a text of one-byte characters: no text at all.
    const size_t look = std::min<size_t>(size, 1 << 16);
    // Mostly well-formed UTF-8 is UTF-8 with something broken in it, not another encoding: Japanese in UTF-8 reads
    // as Shift_JIS often enough.
    size_t inUtf8 = 0, outside = 0;
    for (size_t i = 0; i < look;)
    {
        if (plain[i] < 0x80)
        {
            ++i;
            continue;
        }
        const size_t length = plain[i] < 0xe0 ? 2 : plain[i] < 0xf0 ? 3 : 4;
        if (i + length <= look && WholeCharacters(plain + i, length, true) == static_cast<long>(length))
        {
            inUtf8 += length;
            i += length;
        }
        else
        {
            ++outside;
            ++i;
        }
    }
    if (inUtf8 > 2 * outside)
        return OtherEncoding::kUnknown;
    if (zeroEven + zeroOdd > 0 || std::none_of(plain, plain + look, [](unsigned char c) { return c >= 0x80; }))
        return OtherEncoding::kUnknown;
    size_t sjisPairs = 0, eucPairs = 0;
    const bool sjis = FormsShiftJis(plain, look, sjisPairs), euc = FormsEucJp(plain, look, eucPairs);
    if (sjis && euc)
        // Read as Shift_JIS, a text in EUC-JP is mostly half-width katakana: the form with more characters of two
        // bytes is the text's.
        return eucPairs > sjisPairs ? OtherEncoding::kEucJp : OtherEncoding::kShiftJis;
    return sjis ? OtherEncoding::kShiftJis : euc ? OtherEncoding::kEucJp : OtherEncoding::kUnknown;
}

const char* EncodingName(OtherEncoding encoding)
{
    switch (encoding)
    {
    case OtherEncoding::kUtf16:
    case OtherEncoding::kUtf16Le:
    case OtherEncoding::kUtf16Be:
        return "UTF-16";
    case OtherEncoding::kUtf32:
        return "UTF-32";
    case OtherEncoding::kShiftJis:
        return "Shift_JIS";
    case OtherEncoding::kEucJp:
        return "EUC-JP";
    case OtherEncoding::kUnknown:
        break;
    }
    return nullptr;
}

const char* IconvName(OtherEncoding encoding)
{
    switch (encoding)
    {
    case OtherEncoding::kUtf16:
        return "UTF-16";
    case OtherEncoding::kUtf16Le:
        return "UTF-16LE";
    case OtherEncoding::kUtf16Be:
        return "UTF-16BE";
    case OtherEncoding::kUtf32:
        return "UTF-32";
    case OtherEncoding::kShiftJis:
        return "CP932";
    case OtherEncoding::kEucJp:
        return "EUC-JP";
    case OtherEncoding::kUnknown:
        break;
    }
    return nullptr;
}

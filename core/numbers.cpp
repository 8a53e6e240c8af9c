/*
 * Reads whole numbers as people type them, full-width digits included, and writes sizes for
 * display. ReadLong runs the steps in order: AsciiDigits narrows the characters, the blanks are
 * trimmed, and WholeNumber accepts or refuses what is left.
 */
#include "core/numbers.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace
{
// U+FF10..U+FF19, U+FF0B and U+FF0D are EF BC 90..99, 8B and 8D; U+3000 is E3 80 80.
char Narrow(const std::string& s, size_t i, size_t& length)
{
    // The length in bytes of each form recognised here; the caller uses it only when a character
    // is returned, and otherwise copies a single byte.
    length = 3;
    if (i + 3 > s.size())
        return 0;
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    if (b(0) == 0xe3 && b(1) == 0x80 && b(2) == 0x80)
        return ' ';
    if (b(0) != 0xef || b(1) != 0xbc)
        return 0;
    if (b(2) >= 0x90 && b(2) <= 0x99)
        return static_cast<char>('0' + (b(2) - 0x90));
    if (b(2) == 0x8b)
        return '+';
    if (b(2) == 0x8d)
        return '-';
    return 0;
}
}

std::string AsciiDigits(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
    {
        size_t length = 0;
        if (char c = Narrow(utf8, i, length))
        {
            out += c;
            i += length;
        }
        else
        {
            out += utf8[i++];
        }
    }
    return out;
}

std::optional<long> WholeNumber(const std::string& ascii)
{
    // Every character after the sign is checked because strtol alone would take "12x" as 12. An
    // empty text or a lone sign is refused.
    const size_t digits = (!ascii.empty() && (ascii[0] == '-' || ascii[0] == '+')) ? 1 : 0;
    if (digits == ascii.size())
        return std::nullopt;
    for (size_t i = digits; i < ascii.size(); ++i)
        if (ascii[i] < '0' || ascii[i] > '9')
            return std::nullopt;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const long number = std::strtol(ascii.c_str(), nullptr, 10);
    if (errno == ERANGE)
        return std::nullopt;
    return number;
}

bool ReadLong(const std::string& utf8, long& value)
{
    const std::string text = AsciiDigits(utf8);
    size_t start = 0, end = text.size();
    // Blanks on either side (an input method may leave one behind the digits) are no part of the number.
    while (start < end && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    const std::optional<long> number = WholeNumber(text.substr(start, end - start));
    // On failure the caller's value is left as it was.
    if (number)
        value = *number;
    return number.has_value();
}

std::string Megabytes(long long bytes)
{
    // Rounds to the nearest tenth of a million bytes: 1250000 gives 13 tenths, "1.3 MB".
    const long long tenths = (bytes + 50'000) / 100'000;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

#include "core/numbers.h"
#include "core/settings_keys.h"

#include <gtest/gtest.h>
#include <optional>

TEST(Numbers, TypedNumbersReadWholeInEitherWidth)
{
    const std::pair<const char*, std::optional<long>> cases[] = {
        {"3", 3}, {"+3", 3}, {" 3", 3}, {"-12", -12}, {"007", 7},
        {"３", 3}, {"＋３", 3}, {"－１２", -12}, {"\u3000３", 3}, {"１0２", 102},
        // Blanks an input method leaves behind, half or full width, as before the digits.
        {"3 ", 3}, {" 3\t", 3}, {"３\u3000", 3}, {"\u3000１０\u3000", 10},
        {"3 3", std::nullopt}, {"3a", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {" ", std::nullopt},
        {"+ 3", std::nullopt}, {"３ａ", std::nullopt}, {"9223372036854775808", std::nullopt},
        {"\xef\xbc", std::nullopt}, {"\xef\xbc\x9a", std::nullopt},  // cut short; the full-width colon
    };
    for (const auto& [text, expected] : cases)
    {
        long value = -99;
        bool read = ReadLong(text, value);
        EXPECT_EQ(read ? std::optional<long>(value) : std::nullopt, expected) << text;
    }
    // The settings file's numbers follow the same digits, and stay strict about blanks.
    EXPECT_EQ(settings::ParseInt("１２０"), 120);
    EXPECT_EQ(settings::ParseInt("\u3000１"), std::nullopt);
}

TEST(Numbers, SizesShowAsFileManagersShowThem)
{
    // A megabyte is 1,000,000 bytes here: 64 << 20 is 67,108,864 bytes and shows as 67.1. The
    // tenth is rounded, so 49,999 gives 0.0 and 50,000 gives 0.1.
    const std::pair<long long, const char*> cases[] = {
        {0, "0.0 MB"}, {49'999, "0.0 MB"}, {50'000, "0.1 MB"}, {999'999, "1.0 MB"},
        {64LL << 20, "67.1 MB"}, {95'400'000, "95.4 MB"}, {100'049'999, "100.0 MB"}, {5'000'000'000LL, "5000.0 MB"},
    };
    for (const auto& [bytes, shown] : cases)
        EXPECT_EQ(Megabytes(bytes), shown) << bytes;
}

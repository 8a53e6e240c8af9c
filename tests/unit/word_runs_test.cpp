#include "core/word_runs.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// The longest run counted one byte at a time.
size_t LongestRun(const std::string& text)
{
    size_t longest = 0, run = 0;
    for (unsigned char c : text)
    {
        if (c == ' ' || c == '\t')
            run = 0;
        else if ((c & 0xc0) != 0x80 && ++run > longest)
            longest = run;
    }
    return longest;
}
}

// Runs are found eight bytes at a time: a run that ends, starts or lies whole in any place of a word of eight,
// of one- and three-byte characters, against the count of a byte at a time.
TEST(RunLongerThan, FindsEveryRunWhereverItLiesInAWordOfEight)
{
    const std::string pieces[] = {"a", " ", "\t", "\xe3\x81\x82" /* あ */};
    unsigned seed = 7;
    for (int i = 0; i < 20000; ++i)
    {
        std::string text;
        const size_t length = i % 41;
        // Blanks few or many, so that runs come short and long.
        const unsigned blanks = 1 + i % 7;
        while (text.size() < length)
        {
            seed = seed * 1103515245 + 12345;
            const unsigned pick = (seed >> 16) % (blanks + 8);
            text += pick < blanks ? pieces[1 + pick % 2] : pieces[pick % 2 ? 0 : 3];
        }
        for (size_t limit : {0, 1, 5, 6, 7, 8, 9, 11, 15, 16, 17})
            ASSERT_EQ(RunLongerThan(text.data(), text.size(), limit), LongestRun(text) > limit)
                << '"' << text << "\" limit " << limit;
    }
}

TEST(RunLongerThan, ReadsOnlyTheBytesItIsGiven)
{
    const std::string text = "abc defghijk";
    EXPECT_FALSE(RunLongerThan(text.data(), 4, 3));
    EXPECT_TRUE(RunLongerThan(text.data(), text.size(), 7));
    EXPECT_FALSE(RunLongerThan("", 0, 0));
}

#include "core/text_search.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
long First(const std::string& text, const std::string& what, bool matchCase)
{
    return TextPattern(what.data(), what.size(), matchCase).FindFirst(text.data(), text.size());
}
long Last(const std::string& text, const std::string& what, bool matchCase)
{
    return TextPattern(what.data(), what.size(), matchCase).FindLast(text.data(), text.size());
}
}

TEST(TextSearch, FindsByCharactersWithAndWithoutCase)
{
    struct Case
    {
        std::string text, what;
        bool matchCase;
        long first, last;
    } cases[] = {
        {"aaa", "aa", true, 0, 1},  // overlapping occurrences count from either end
        {"ABC aBc abc", "abc", false, 0, 8},
        {"ABC aBc abc", "abc", true, 8, 8},
        {"ABC aBc abc", "ABC", true, 0, 0},
        {"x ÄÖÜ äöü", "äöü", false, 2, 6},  // letters beyond ASCII fold too, positions count characters
        {"x ÄÖÜ äöü", "äöü", true, 6, 6},
        {"ΣΟΦΙΑ σοφια", "σοφια", false, 0, 6},
        {"Привет привет", "ПРИВЕТ", false, 0, 7},
        {"日本語のテキスト日本語", "日本語", false, 0, 8},
        {"😀 emoji 😀", "😀", true, 0, 8},
        {"abc", "abcd", false, -1, -1},
        {"", "a", false, -1, -1},
        {"ab\ncd", "b\nc", true, -1, -1},  // a match never spans a line break
        {"ab\rcd", "b\rc", true, -1, -1},
        {"ab\xe2\x80\xa9" "cd", "b\xe2\x80\xa9" "c", true, -1, -1},
        {"abc", "", true, -1, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(First(c.text, c.what, c.matchCase), c.first) << c.text << " / " << c.what;
        EXPECT_EQ(Last(c.text, c.what, c.matchCase), c.last) << c.text << " / " << c.what;
    }
}

TEST(TextSearch, PatternLengthCountsCharacters)
{
    const std::string what = "日本a😀";
    TextPattern pattern(what.data(), what.size(), false);
    EXPECT_EQ(pattern.Chars(), 4);
    EXPECT_TRUE(pattern.CanMatch());
    EXPECT_EQ(CountChars(what.data(), what.size()), 4);
}

TEST(TextSearch, ReplaceEveryGoesLeftToRightWithoutRescanning)
{
    struct Case
    {
        std::string text, what, with;
        size_t count;
        std::string result;
    } cases[] = {
        {"aaaaa", "aa", "b", 2, "bba"},
        {"aa", "a", "aa", 2, "aaaa"},
        {"Abc abc ABC", "abc", "x", 1, "Abc x ABC"},  // case is compared exactly
        {"日本語と日本", "日本", "にほん", 2, "にほん語とにほん"},
        {"line\nline", "line", "", 2, "\n"},
        {"abc", "d", "e", 0, ""},
        {"abc", "", "e", 0, ""},
    };
    for (const Case& c : cases)
    {
        SecretBytes out;
        EXPECT_EQ(ReplaceEvery(c.text.data(), c.text.size(), c.what, c.with, out), c.count) << c.text;
        if (c.count)
        {
            EXPECT_EQ(std::string(out.begin(), out.end()), c.result) << c.text;
        }
    }
}

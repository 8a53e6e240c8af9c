#include "core/text_search.h"
#include "tests/support/last_match.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
long First(const std::string& text, const std::string& what, bool matchCase)
{
    return TextPattern(what.data(), what.size(), matchCase).FindFirst(text.data(), text.size());
}
long Last(const std::string& text, const std::string& what, bool matchCase)
{
    return LastMatch(TextPattern(what.data(), what.size(), matchCase), text.data(), text.size());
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
        {"İx ix İX", "ix", false, 0, 6},  // letters that lower to fewer bytes keep their places
        {"ẞ straße STRASSE", "SS", false, 13, 13},  // one character lowers to one: ß is not ss
        {"xȺy ⱥ", "ⱥ", false, 1, 4},  // letters that lower to more bytes, alone and in a row
        {"ȺȺȺȺȺȺȺȺ日本", "ⱥⱥ日", false, 6, 6},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(First(c.text, c.what, c.matchCase), c.first) << c.text << " / " << c.what;
        EXPECT_EQ(Last(c.text, c.what, c.matchCase), c.last) << c.text << " / " << c.what;
    }
}

// Long patterns, and the shapes that make a search compare from every position over again (a near miss at each
// one), found where they are at either end, with and without case.
TEST(TextSearch, LongAndRepetitivePatterns)
{
    const std::string run(20000, 'a');
    struct Case
    {
        std::string text, what;
        long first, last;
    } cases[] = {
        {run, std::string(10000, 'a') + "b", -1, -1},
        {run + "b", std::string(10000, 'a') + "b", 10000, 10000},
        {"b" + run, "b" + std::string(10000, 'a'), 0, 0},
        {run, std::string(10000, 'a'), 0, 10000},
        {"x" + run + "日本", std::string(5000, 'a') + "日本", 15001, 15001},
    };
    for (const Case& c : cases)
        for (bool matchCase : {true, false})
        {
            EXPECT_EQ(First(c.text, c.what, matchCase), c.first) << c.what.size() << " " << matchCase;
            EXPECT_EQ(Last(c.text, c.what, matchCase), c.last) << c.what.size() << " " << matchCase;
        }
    SecretBytes out;
    EXPECT_EQ(ReplaceEvery(run.data(), run.size(), std::string(6000, 'A'), "x", false, out), 3u);
    EXPECT_EQ(std::string(out.begin(), out.end()), "xxx" + std::string(2000, 'a'));
}

TEST(TextSearch, FindAllListsOverlappingOccurrencesInOrder)
{
    struct Case
    {
        std::string text, what;
        bool matchCase;
        std::vector<long> starts;
    } cases[] = {
        {"aaaa", "aa", true, {0, 1, 2}},
        {"abababxab", "abab", true, {0, 2}},
        {"aabaabaab aab", "aabaab", true, {0, 3}},  // a period of 3 in a pattern of 6
        {"ÄäÄä", "ää", false, {0, 1, 2}},
        {"日本日本日本", "日本日本", true, {0, 2}},
        {"xyz", "a", false, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<long> starts;
        TextPattern(c.what.data(), c.what.size(), c.matchCase).FindAll(c.text.data(), c.text.size(), 10, starts);
        for (long& s : starts)
            s -= 10;
        EXPECT_EQ(starts, c.starts) << c.text << " / " << c.what;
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
        bool matchCase;
        size_t count;
        std::string result;
    } cases[] = {
        {"aaaaa", "aa", "b", true, 2, "bba"},
        {"aa", "a", "aa", true, 2, "aaaa"},
        {"AaAaA", "aa", "b", false, 2, "bbA"},
        {"Abc abc ABC", "abc", "x", true, 1, "Abc x ABC"},
        {"abc ABC aBc", "abc", "Z", false, 3, "Z Z Z"},
        {"Ärger ärger ÄRGER", "ärger", "-", false, 3, "- - -"},
        {"ＡＢＣとａｂｃ", "ａｂｃ", "x", false, 2, "xとx"},
        {"İx ix", "ix", "y", false, 2, "y y"},  // a letter that lowers to fewer bytes
        {"日本語と日本", "日本", "にほん", true, 2, "にほん語とにほん"},
        {"日本語と日本", "日本", "にほん", false, 2, "にほん語とにほん"},
        {"line\nLINE", "line", "", false, 2, "\n"},
        {"abc", "d", "e", false, 0, ""},
        {"abc", "", "e", false, 0, ""},
    };
    for (const Case& c : cases)
    {
        SecretBytes out;
        EXPECT_EQ(ReplaceEvery(c.text.data(), c.text.size(), c.what, c.with, c.matchCase, out), c.count) << c.text;
        if (c.count)
        {
            EXPECT_EQ(std::string(out.begin(), out.end()), c.result) << c.text;
        }
    }
}

TEST(TextSearch, ReplaceEveryIgnoringCaseFindsMatchesAcrossItsPieces)
{
    // The case-ignoring replace reads a large text in pieces of 256 KiB: a match on either side of a seam, or
    // across it, counts once, with multi-byte letters around it.
    const size_t seam = size_t(1) << 18;
    for (size_t before = seam - 8; before <= seam + 2; ++before)
    {
        std::string text(before, 'a');
        text += "ÄbÇ";
        text += std::string(seam, 'a');
        text += "äBç";
        SecretBytes out;
        ASSERT_EQ(ReplaceEvery(text.data(), text.size(), "äbç", "<>", false, out), 2u) << before;
        std::string expected = std::string(before, 'a') + "<>" + std::string(seam, 'a') + "<>";
        EXPECT_TRUE(std::string(out.begin(), out.end()) == expected) << before;
    }
}

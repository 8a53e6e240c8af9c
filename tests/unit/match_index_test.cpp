#include "core/match_index.h"
#include "tests/support/last_match.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A text read the way the editor reads its own: by character ranges, counting what was read.
struct Text
{
    std::string bytes;
    std::vector<size_t> offsets;  // of each character, and of the end
    long read = 0;

    explicit Text(std::string s) : bytes(std::move(s))
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            if ((static_cast<unsigned char>(bytes[i]) & 0xc0) != 0x80)
                offsets.push_back(i);
        offsets.push_back(bytes.size());
    }
    long Length() const { return static_cast<long>(offsets.size()) - 1; }
    MatchIndex::Reader Reader()
    {
        return [this](long from, long to, const std::function<void(const char*, size_t)>& use) {
            read += to - from;
            use(bytes.data() + offsets[static_cast<size_t>(from)], offsets[static_cast<size_t>(to)] - offsets[static_cast<size_t>(from)]);
        };
    }
    // What one search of the whole remaining text finds, as the editor once searched.
    long Expected(const TextPattern& p, long from, bool forward) const
    {
        const size_t at = offsets[static_cast<size_t>(from)];
        if (forward)
        {
            long hit = p.FindFirst(bytes.data() + at, bytes.size() - at);
            return hit < 0 ? -1 : from + hit;
        }
        return LastMatch(p, bytes.data(), at);
    }
};

std::string Repeat(const std::string& s, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}
}

// Across the seams of the pieces it reads (every 256 Ki characters), from many starting points, either way,
// with and without case: the same answers as one search of the whole text.
TEST(MatchIndex, FindsWhatASearchOfTheWholeTextFinds)
{
    const long seam = 1L << 18;
    std::string s = Repeat("ä", static_cast<size_t>(seam - 2)) + "KEY" + Repeat("x", static_cast<size_t>(seam - 1)) +
                    "key" + Repeat("日", 1000) + "kEy\nk" + "ey" + Repeat("ö", static_cast<size_t>(seam)) + "key";
    Text text(s);
    const long n = text.Length();
    for (bool matchCase : {false, true})
    {
        TextPattern pattern("key", 3, matchCase);
        MatchIndex index;
        for (long from : {0L, 1L, seam - 3, seam - 2, seam - 1, seam, seam + 1, 2 * seam - 2, 2 * seam, 2 * seam + 1003,
                          2 * seam + 1004, 2 * seam + 1010, n - 4, n - 3, n - 1, n})
            for (bool forward : {true, false})
                EXPECT_EQ(index.Find(pattern, from, forward, n, text.Reader()), text.Expected(pattern, from, forward))
                    << from << (forward ? " forward" : " backward") << (matchCase ? ", case" : "");
    }
}

// Find Next again reads nothing more, found or not; a change of the text or of the pattern reads again.
TEST(MatchIndex, TheNextSearchReadsNothingAgainUntilTheTextChanges)
{
    Text text(Repeat("the quick brown fox\n", 100000) + "zebra");
    const long n = text.Length();
    TextPattern missing("absent", 6, false), zebra("zebra", 5, true), fox("FOX", 3, false);
    MatchIndex index;
    // Pieces overlap by a pattern's length less one: a whole search reads the text about once.
    EXPECT_EQ(index.Find(missing, 0, true, n, text.Reader()), -1);
    const long once = text.read;
    EXPECT_GE(once, n);
    EXPECT_LT(once, n + n / 100);
    for (long from : {0L, 100L, n})
        EXPECT_EQ(index.Find(missing, from, true, n, text.Reader()), -1);
    EXPECT_EQ(text.read, once);

    // Stepping through every occurrence one after the other reads the text about once.
    text.read = 0;
    long count = 0;
    for (long at = index.Find(fox, 0, true, n, text.Reader()); at >= 0; at = index.Find(fox, at + 3, true, n, text.Reader()))
        ++count;
    EXPECT_EQ(count, 100000);
    EXPECT_LT(text.read, n + n / 100);
    // And backward from the end.
    text.read = 0;
    count = 0;
    for (long at = index.Find(fox, n, false, n, text.Reader()); at >= 0; at = index.Find(fox, at, false, n, text.Reader()))
        ++count;
    EXPECT_EQ(count, 100000);
    EXPECT_LT(text.read, n + n / 100);

    text.read = 0;
    EXPECT_EQ(index.Find(zebra, 0, true, n, text.Reader()), n - 5);
    const long zebraRead = text.read;
    EXPECT_EQ(index.Find(zebra, n - 5, true, n, text.Reader()), n - 5);
    EXPECT_EQ(text.read, zebraRead);
    index.Forget();
    EXPECT_EQ(index.Find(zebra, n - 5, true, n, text.Reader()), n - 5);
    EXPECT_GT(text.read, zebraRead);
}

TEST(MatchIndex, OverlappingOccurrencesCountEitherWay)
{
    Text text("aaa");
    TextPattern aa("aa", 2, true);
    MatchIndex index;
    EXPECT_EQ(index.Find(aa, 0, true, 3, text.Reader()), 0);
    EXPECT_EQ(index.Find(aa, 2, true, 3, text.Reader()), -1);
    EXPECT_EQ(index.Find(aa, 3, false, 3, text.Reader()), 1);
    EXPECT_EQ(index.Find(aa, 1, false, 3, text.Reader()), -1);
    EXPECT_EQ(index.Find(TextPattern("", 0, true), 0, true, 3, text.Reader()), -1);
}

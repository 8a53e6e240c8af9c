#pragma once
// Where a pattern occurs in a text that is read piece by piece: every occurrence in the stretch read so far is
// remembered, so that finding the next one again (F3 after F3, or after a search that found nothing) reads
// nothing more while the text and the pattern stay the same. Only positions are kept, never the text.

#include "core/text_search.h"

#include <functional>
#include <vector>

class MatchIndex
{
public:
    // Hands the characters from..to of the text, as UTF-8, to the function it is given.
    using Reader = std::function<void(long from, long to, const std::function<void(const char*, size_t)>& use)>;

    // The first occurrence that starts at or after from (forward), or the last that ends at or before from
    // (backward), in a text of length characters; -1 when there is none. Overlapping occurrences count.
    long Find(const TextPattern& pattern, long from, bool forward, long length, const Reader& read);

    // The text changed: nothing read before still holds, and the pattern is let go.
    void Forget();

private:
    // Extends the stretch read by one piece toward the end (forward) or the start; false when it already
    // reaches that end.
    bool Extend(bool forward, long length, const Reader& read);
    void Restart(const TextPattern& pattern, long at);

    TextPattern m_pattern{nullptr, 0, true};
    bool m_known = false;
    // Every occurrence that starts in m_from..m_to (exclusive), in order.
    long m_from = 0, m_to = 0;
    std::vector<long> m_starts;
};

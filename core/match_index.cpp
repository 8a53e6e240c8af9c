#include "core/match_index.h"

#include <algorithm>

namespace
{
// Pieces large enough that reading one costs little beside searching it, and small enough that none is ever
// the whole of a large text.
const long kPiece = 1L << 18;
// Past this many occurrences the positions before the newest piece are let go.
const size_t kMostStarts = size_t(1) << 20;
}

void MatchIndex::Forget()
{
    // The pattern goes too: what was searched for may be as secret as the text.
    if (!m_known)
        return;
    m_pattern = TextPattern(nullptr, 0, true);
    m_known = false;
    m_starts.clear();
}

void MatchIndex::Restart(const TextPattern& pattern, long at)
{
    m_pattern = pattern;
    m_known = true;
    m_from = m_to = at;
    m_starts.clear();
}

long MatchIndex::Find(const TextPattern& pattern, long from, bool forward, long length, const Reader& read)
{
    if (!pattern.CanMatch())
        return -1;
    const long m = pattern.Chars();
    // Forward, occurrences that start at from or later; backward, those that start before from - m + 1.
    const long at = forward ? from : std::max(0L, from - m + 1);
    if (!m_known || !m_pattern.SameAs(pattern) || at < m_from || at > m_to)
        Restart(pattern, at);
    for (;;)
    {
        auto hit = std::lower_bound(m_starts.begin(), m_starts.end(), at);
        if (forward && hit != m_starts.end())
            return *hit;
        if (!forward && hit != m_starts.begin())
            return *(hit - 1);
        if (!Extend(forward, length, read))
            return -1;
    }
}

bool MatchIndex::Extend(bool forward, long length, const Reader& read)
{
    const long m = m_pattern.Chars();
    // Pieces overlap by m - 1 characters, so that an occurrence across a seam is found in one of them; a piece
    // is searched whole, and every occurrence in it remembered.
    const long piece = std::max(kPiece, 2 * m);
    long from, to;
    if (forward)
    {
        if (m_to >= length)
            return false;
        from = m_to;
        to = std::min(length, from + piece + m - 1);
    }
    else
    {
        if (m_from <= 0)
            return false;
        from = std::max(0L, m_from - piece);
        to = std::min(length, m_from + m - 1);
    }
    std::vector<long> found;
    read(from, to, [&](const char* text, size_t bytes) { m_pattern.FindAll(text, bytes, from, found); });
    if (m_starts.size() + found.size() > kMostStarts)
    {
        m_starts.clear();
        m_from = m_to = forward ? from : m_from;
    }
    if (forward)
    {
        m_starts.insert(m_starts.end(), found.begin(), found.end());
        m_to = to == length ? length : to - m + 1;
    }
    else
    {
        m_starts.insert(m_starts.begin(), found.begin(), found.end());
        m_from = from;
    }
    return true;
}

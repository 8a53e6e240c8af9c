#include "core/text_search.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <functional>
#include <iterator>
#include <locale.h>
#include <wctype.h>

namespace
{
// Case folding must not depend on the user's locale: a C locale would fold ASCII only.
locale_t FoldingLocale()
{
    static locale_t loc = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if (locale_t l = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr)))
                return l;
        return static_cast<locale_t>(nullptr);
    }();
    return loc;
}

char32_t Lower(char32_t c, locale_t loc)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    return loc ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc))
               : static_cast<char32_t>(towlower(static_cast<wint_t>(c)));
}

// The code point starting at s[i], with i moved past it. The text is well-formed UTF-8.
char32_t Decode(const unsigned char* s, size_t n, size_t& i)
{
    unsigned char c = s[i++];
    if (c < 0x80)
        return c;
    int more = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : 1;
    char32_t cp = c & (0x3f >> more);
    for (; more > 0 && i < n; --more)
        cp = (cp << 6) | (s[i++] & 0x3f);
    return cp;
}

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}
}

long CountChars(const char* utf8, size_t bytes)
{
    long n = 0;
    for (size_t i = 0; i < bytes; ++i)
        n += !IsContinuation(utf8[i]);
    return n;
}

void FoldText(const char* utf8, size_t bytes, SecretChars& out)
{
    out.clear();
    out.reserve(bytes);
    locale_t loc = FoldingLocale();
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0;
    while (i < bytes)
        out.push_back(Lower(Decode(s, bytes, i), loc));
}

TextPattern::TextPattern(const char* utf8, size_t bytes, bool matchCase) : m_bytes(utf8, utf8 + bytes), m_matchCase(matchCase)
{
    m_chars = CountChars(utf8, bytes);
    static const char kParagraph[] = "\xe2\x80\xa9";
    bool breaks = std::find_if(utf8, utf8 + bytes, [](char c) { return c == '\n' || c == '\r'; }) != utf8 + bytes ||
                  std::search(utf8, utf8 + bytes, kParagraph, kParagraph + 3) != utf8 + bytes;
    m_canMatch = bytes > 0 && !breaks;
    if (!matchCase)
        FoldText(utf8, bytes, m_folded);
}

long TextPattern::FindFirst(const char* text, size_t bytes) const
{
    if (!m_canMatch)
        return -1;
    if (m_matchCase)
    {
        std::boyer_moore_horspool_searcher search(m_bytes.begin(), m_bytes.end());
        const char* hit = std::search(text, text + bytes, search);
        return hit == text + bytes ? -1 : CountChars(text, static_cast<size_t>(hit - text));
    }
    SecretChars folded;
    FoldText(text, bytes, folded);
    std::boyer_moore_horspool_searcher search(m_folded.begin(), m_folded.end());
    auto hit = std::search(folded.begin(), folded.end(), search);
    return hit == folded.end() ? -1 : static_cast<long>(hit - folded.begin());
}

long TextPattern::FindLast(const char* text, size_t bytes) const
{
    if (!m_canMatch)
        return -1;
    // The last occurrence is the first one met walking back from the end, read backwards.
    if (m_matchCase)
    {
        std::boyer_moore_horspool_searcher search(m_bytes.rbegin(), m_bytes.rend());
        std::reverse_iterator<const char*> rbegin(text + bytes), rend(text);
        auto hit = std::search(rbegin, rend, search);
        if (hit == rend)
            return -1;
        const char* start = hit.base() - m_bytes.size();
        return CountChars(text, static_cast<size_t>(start - text));
    }
    SecretChars folded;
    FoldText(text, bytes, folded);
    std::boyer_moore_horspool_searcher search(m_folded.rbegin(), m_folded.rend());
    auto hit = std::search(folded.rbegin(), folded.rend(), search);
    if (hit == folded.rend())
        return -1;
    return static_cast<long>(hit.base() - folded.begin()) - static_cast<long>(m_folded.size());
}

namespace
{
// Appends what lies between a match and the last one, then the replacement.
struct Rewriter
{
    const char* text;
    const std::string& with;
    SecretBytes& out;
    size_t bytes;
    size_t from = 0;
    size_t count = 0;

    void Replace(size_t start, size_t end)
    {
        if (count++ == 0)
        {
            out.clear();
            out.reserve(bytes + (with.size() > end - start ? (with.size() - (end - start)) * 16 : 0));
        }
        out.insert(out.end(), text + from, text + start);
        out.insert(out.end(), with.begin(), with.end());
        from = end;
    }
    size_t Finish()
    {
        if (count)
            out.insert(out.end(), text + from, text + bytes);
        return count;
    }
};

size_t ReplaceExactly(Rewriter& rewrite, const std::string& what)
{
    std::boyer_moore_horspool_searcher search(what.begin(), what.end());
    const char* end = rewrite.text + rewrite.bytes;
    for (const char* hit = std::search(rewrite.text, end, search); hit != end;
         hit = std::search(rewrite.text + rewrite.from, end, search))
    {
        size_t start = static_cast<size_t>(hit - rewrite.text);
        rewrite.Replace(start, start + what.size());
    }
    return rewrite.Finish();
}

// Case ignored: the text is lowered in pieces of bounded size, each with the byte offset of its characters, so a
// large text never has a lowered copy of its own.
size_t ReplaceFolded(Rewriter& rewrite, const std::string& what)
{
    SecretChars pattern;
    FoldText(what.data(), what.size(), pattern);
    const long m = static_cast<long>(pattern.size());
    std::boyer_moore_horspool_searcher search(pattern.begin(), pattern.end());
    const size_t piece = std::max<size_t>(size_t(1) << 18, 8 * what.size());
    const char* text = rewrite.text;
    const size_t bytes = rewrite.bytes;
    SecretChars folded;
    std::vector<size_t> offsets;
    for (size_t at = 0; at < bytes;)
    {
        size_t end = std::min(bytes, at + piece);
        while (end < bytes && IsContinuation(text[end]))
            ++end;
        FoldText(text + at, end - at, folded);
        offsets.clear();
        for (size_t i = at; i < end; ++i)
            if (!IsContinuation(text[i]))
                offsets.push_back(i);
        offsets.push_back(end);

        long next = 0;
        for (auto hit = std::search(folded.begin(), folded.end(), search); hit != folded.end();
             hit = std::search(folded.begin() + next, folded.end(), search))
        {
            long k = static_cast<long>(hit - folded.begin());
            rewrite.Replace(offsets[static_cast<size_t>(k)], offsets[static_cast<size_t>(k + m)]);
            next = k + m;
        }
        if (end == bytes)
            break;
        // A match may begin in the last characters of this piece and end in the next.
        long n = static_cast<long>(folded.size());
        at = offsets[static_cast<size_t>(std::max(next, n - (m - 1)))];
    }
    return rewrite.Finish();
}
}

size_t ReplaceEvery(const char* text, size_t bytes, const std::string& what, const std::string& with, bool matchCase,
                    SecretBytes& out)
{
    if (what.empty())
        return 0;
    Rewriter rewrite{text, with, out, bytes};
    return matchCase ? ReplaceExactly(rewrite, what) : ReplaceFolded(rewrite, what);
}

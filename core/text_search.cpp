#include "core/text_search.h"

#include <algorithm>
#include <clocale>
#include <cstring>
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

void FoldText(const char* utf8, size_t bytes, SecretBytes& out)
{
    // Written by index into room made beforehand: a few letters lower into more bytes, so room is made again
    // where the rest might not fit.
    out.clear();
    out.resize(bytes);
    char* o = out.data();
    size_t n = 0;
    auto room = [&](size_t needed, size_t left) {
        if (n + needed > out.size())
        {
            out.resize(n + needed + left + 64);
            o = out.data();
        }
    };
    locale_t loc = FoldingLocale();
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0;
    while (i < bytes)
    {
        // Runs of ASCII, most of most texts, are lowered byte by byte, in a loop the compiler can widen.
        size_t run = i;
        while (run < bytes && s[run] < 0x80)
            ++run;
        room(run - i, bytes - run);
        for (; i < run; ++i)
            o[n++] = static_cast<char>(s[i] + ((static_cast<unsigned char>(s[i] - 'A') < 26u) << 5));
        if (i == bytes)
            break;
        room(4, bytes - i);
        // U+3000 to U+9FFF (kana, CJK) have no case: copied as they stand.
        if (s[i] >= 0xe3 && s[i] <= 0xe9 && i + 2 < bytes)
        {
            o[n++] = static_cast<char>(s[i++]);
            o[n++] = static_cast<char>(s[i++]);
            o[n++] = static_cast<char>(s[i++]);
            continue;
        }
        const char32_t c = Lower(Decode(s, bytes, i), loc);
        if (c < 0x80)
        {
            o[n++] = static_cast<char>(c);
            continue;
        }
        const int more = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        static const unsigned char kLead[] = {0, 0xc0, 0xe0, 0xf0};
        o[n++] = static_cast<char>(kLead[more] | (c >> (6 * more)));
        for (int k = more - 1; k >= 0; --k)
            o[n++] = static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3f));
    }
    out.resize(n);
}

namespace
{
// Where needle first occurs in haystack, or nullptr. The C library's search takes time linear in the haystack
// whatever the needle's length (it never compares from every position over again, as a plain search does).
const char* Occurrence(const char* haystack, size_t n, const SecretBytes& needle)
{
    if (n < needle.size())
        return nullptr;
    return static_cast<const char*>(memmem(haystack, n, needle.data(), needle.size()));
}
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
    // The longest proper border (a prefix that is also a suffix) gives the period.
    const SecretBytes& needle = matchCase ? m_bytes : m_folded;
    const size_t m = needle.size();
    std::vector<size_t> border(m + 1, 0);
    for (size_t i = 1, k = 0; i < m; ++i)
    {
        while (k > 0 && needle[i] != needle[k])
            k = border[k];
        if (needle[i] == needle[k])
            ++k;
        border[i + 1] = k;
    }
    m_period = m ? m - border[m] : 1;
}

void TextPattern::Compared(const char*& text, size_t& bytes, SecretBytes& folded) const
{
    if (m_matchCase)
        return;
    FoldText(text, bytes, folded);
    text = folded.data();
    bytes = folded.size();
}

long TextPattern::FindFirst(const char* text, size_t bytes) const
{
    if (!m_canMatch)
        return -1;
    SecretBytes folded;
    Compared(text, bytes, folded);
    const char* hit = Occurrence(text, bytes, m_matchCase ? m_bytes : m_folded);
    return hit ? CountChars(text, static_cast<size_t>(hit - text)) : -1;
}

void TextPattern::FindAll(const char* text, size_t bytes, long base, std::vector<long>& starts) const
{
    if (!m_canMatch)
        return;
    SecretBytes folded;
    Compared(text, bytes, folded);
    const SecretBytes& needle = m_matchCase ? m_bytes : m_folded;
    const size_t m = needle.size(), p = m_period;
    const char* counted = text;
    long chars = base;
    auto add = [&](const char* at) {
        chars += CountChars(counted, static_cast<size_t>(at - counted));
        counted = at;
        starts.push_back(chars);
    };
    for (const char* hit = Occurrence(text, bytes, needle); hit;)
    {
        add(hit);
        // An occurrence one period on needs only the period's bytes past this one compared. Where they differ,
        // none starts before m - p + 1 bytes on (two occurrences closer than m are a multiple of the period
        // apart), so a pattern that overlaps itself costs linear time too.
        while (static_cast<size_t>(hit - text) + m + p <= bytes && p < m &&
               memcmp(hit + m, needle.data() + (m - p), p) == 0)
        {
            hit += p;
            add(hit);
        }
        const size_t next = static_cast<size_t>(hit - text) + m - p + 1;
        hit = next <= bytes ? Occurrence(text + next, bytes - next, needle) : nullptr;
    }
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
    const SecretBytes needle(what.begin(), what.end());
    for (const char* hit = Occurrence(rewrite.text, rewrite.bytes, needle); hit;
         hit = Occurrence(rewrite.text + rewrite.from, rewrite.bytes - rewrite.from, needle))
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
    SecretBytes pattern;
    FoldText(what.data(), what.size(), pattern);
    const long m = CountChars(pattern.data(), pattern.size());
    const size_t piece = std::max<size_t>(size_t(1) << 18, 8 * what.size());
    const char* text = rewrite.text;
    const size_t bytes = rewrite.bytes;
    SecretBytes folded;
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

        // The lowered text has the piece's characters, each perhaps in other bytes: a match is placed by counting
        // characters up to it.
        long next = 0;
        size_t searched = 0;
        while (const char* hit = Occurrence(folded.data() + searched, folded.size() - searched, pattern))
        {
            const size_t found = static_cast<size_t>(hit - folded.data());
            const long k = next + CountChars(folded.data() + searched, found - searched);
            rewrite.Replace(offsets[static_cast<size_t>(k)], offsets[static_cast<size_t>(k + m)]);
            next = k + m;
            searched = found + pattern.size();
        }
        if (end == bytes)
            break;
        // A match may begin in the last characters of this piece and end in the next.
        long n = static_cast<long>(offsets.size()) - 1;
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

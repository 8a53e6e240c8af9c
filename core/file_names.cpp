/*
 * Adapts names and filters for the file dialogs and for display, working on UTF-8 strings and
 * touching no file. Each function returns a new string and keeps nothing between calls, so they
 * can be used in any order.
 */
#include "core/file_names.h"

#include <vector>

std::string SavedName(const std::string& typed, bool sealedFilter)
{
    if (!sealedFilter)
        return typed;
    // Only the part after the last slash is looked at, so a dot in a folder's name is no
    // extension: "/a.b/notes" becomes "/a.b/notes.txts", and ".notes" becomes ".notes.txts".
    size_t slash = typed.rfind('/');
    std::string name = typed.substr(slash == std::string::npos ? 0 : slash + 1);
    // A leading dot makes a hidden name, not an extension.
    if (name.empty() || name.find('.', 1) != std::string::npos)
        return typed;
    return typed + ".txts";
}

std::string ChooserWildcard(const std::string& wildcard)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;)
    {
        size_t bar = wildcard.find('|', start);
        fields.push_back(wildcard.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::string result;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        if (i)
            result += '|';
        // Even fields are descriptions and are copied unchanged, even where they mention "*.*";
        // odd ones hold the patterns, so "*.txt;*.*" becomes "*.txt;*".
        if (i % 2 == 0)
        {
            result += fields[i];
            continue;
        }
        // Patterns, separated by ';'.
        std::string patterns = fields[i] + ';', out;
        for (size_t from = 0, semi; (semi = patterns.find(';', from)) != std::string::npos; from = semi + 1)
        {
            std::string pattern = patterns.substr(from, semi - from);
            if (!out.empty())
                out += ';';
            out += pattern == "*.*" ? "*" : pattern;
        }
        result += out;
    }
    return result;
}

namespace
{
// Whether the character turns text around: a letter of a right-to-left script, or a direction mark, embedding,
// override or isolate.
bool TurnsText(char32_t c)
{
    return (c >= 0x0590 && c <= 0x08ff) || (c >= 0xfb1d && c <= 0xfdff) || (c >= 0xfe70 && c <= 0xfeff) ||
           (c >= 0x10800 && c <= 0x10fff) || (c >= 0x1e800 && c <= 0x1efff) || c == 0x200e || c == 0x200f ||
           c == 0x061c || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}
}

std::string IsolatedName(const std::string& utf8)
{
    for (size_t i = 0; i < utf8.size();)
    {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        // Keeps the payload bits of the lead byte. For E2 80 AE the mask is 0x0f, leaving 2, and
        // the two following bytes bring it to U+202E. The loop's bound keeps a cut-off last
        // character from being read past the end.
        char32_t c = length == 1 ? lead : lead & (0xff >> (length + 1));
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3f);
        if (TurnsText(c))
            return "\u2068" + utf8 + "\u2069";
        i += length;
    }
    return utf8;
}

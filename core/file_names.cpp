/*
 * Two string helpers for file dialogs: one completes a typed path with an extension, the other
 * rewrites a filter list field by field. Both work on the text alone and never look at the disk.
 */
#include "core/file_names.h"

#include <vector>

std::string SavedName(const std::string& typed, bool sealedFilter)
{
    if (!sealedFilter)
        return typed;
    size_t slash = typed.rfind('/');
    // Dots in directories must not count as an extension: "a.b/notes" becomes "a.b/notes.txts".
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
        // Even fields are descriptions and pass unchanged, so a "*.*" shown there stays.
        if (i % 2 == 0)
        {
            result += fields[i];
            continue;
        }
        // Patterns, separated by ';'.
        std::string patterns = fields[i] + ';', out;
        // The ';' added above ends the last pattern too, so the loop needs no special case:
        // "*.txt;*.*" gives "*.txt;*".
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

#pragma once
// The last occurrence of a pattern, as a search from the end of a text must find it: the reference the tests
// hold the program's backward search to.

#include "core/text_search.h"

#include <vector>

// The character index of the last occurrence in text, overlapping ones included, or -1.
inline long LastMatch(const TextPattern& pattern, const char* text, size_t bytes)
{
    std::vector<long> starts;
    pattern.FindAll(text, bytes, 0, starts);
    return starts.empty() ? -1 : starts.back();
}

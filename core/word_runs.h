#pragma once
// Runs of characters without a space or a tab, in UTF-8 text: where a wrapped line could have to break inside a
// word.

#include <cstddef>

// Whether some run of more than `characters` characters stands in the first `bytes` bytes of text without a
// space or a tab between them.
bool RunLongerThan(const char* text, size_t bytes, size_t characters);

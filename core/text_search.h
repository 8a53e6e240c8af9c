#pragma once
// Finding a string in UTF-8 text the way the editor searches: a match lies within one line (lines end at LF,
// CR, CR LF or U+2029, as in the text control), case is ignored by lowering both sides one character at a time
// whatever the locale, and every index counts characters.

#include "core/secret.h"

#include <cstddef>
#include <string>
#include <vector>

class TextPattern
{
public:
    TextPattern(const char* utf8, size_t bytes, bool matchCase);

    // False for an empty pattern and for one holding a line break: neither can match inside a line.
    bool CanMatch() const { return m_canMatch; }
    long Chars() const { return m_chars; }

    // The character index in text of the first occurrence, or -1.
    long FindFirst(const char* text, size_t bytes) const;
    // Appends the character index, plus base, of every occurrence in text, overlapping ones included, in order.
    void FindAll(const char* text, size_t bytes, long base, std::vector<long>& starts) const;

    // Whether other is the same search: the same characters, compared the same way.
    bool SameAs(const TextPattern& other) const
    {
        return m_matchCase == other.m_matchCase && m_bytes == other.m_bytes;
    }

private:
    // The text as it is compared: itself, or lowered into folded.
    void Compared(const char*& text, size_t& bytes, SecretBytes& folded) const;

    SecretBytes m_bytes;
    SecretBytes m_folded;
    // The smallest shift that maps the pattern searched for (as typed, or lowered) onto itself: two occurrences
    // closer than its length are a multiple of it apart.
    size_t m_period = 1;
    long m_chars = 0;
    bool m_matchCase;
    bool m_canMatch = false;
};

// UTF-8 text with each character lowered as the search compares them: the same characters, some perhaps in a
// different number of bytes.
void FoldText(const char* utf8, size_t bytes, SecretBytes& out);

// The number of characters in the first bytes of UTF-8 text.
long CountChars(const char* utf8, size_t bytes);

// Replaces every occurrence of what in text by with, left to right, each search resuming behind the inserted
// text; case is compared exactly, or ignored as the search ignores it. The number of replacements; out holds
// the result only when it is not 0.
size_t ReplaceEvery(const char* text, size_t bytes, const std::string& what, const std::string& with, bool matchCase,
                    SecretBytes& out);

#include "core/word_runs.h"

#include "core/byte_words.h"

namespace
{
uint64_t Blanks(uint64_t word)
{
    return ZeroBytes(word ^ 0x2020202020202020) | ZeroBytes(word ^ 0x0909090909090909);
}

size_t Characters(const unsigned char* s, size_t bytes)
{
    size_t count = 0;
    for (size_t i = 0; i < bytes; ++i)
        count += (s[i] & 0xc0) != 0x80;
    return count;
}
}

bool RunLongerThan(const char* text, size_t bytes, size_t characters)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    // A run has no more characters than bytes: only runs of more bytes than that are counted. Every paragraph a
    // wrapping text view lays out passes here, so the bytes go eight at a time where runs that long are the
    // only ones to find.
    size_t run = 0;  // bytes since the last blank
    auto tooLong = [&](size_t end) { return run > characters && Characters(s + end - run, run) > characters; };
    size_t i = 0;
    if (characters >= 6)
        for (; i + 8 <= bytes; i += 8)
        {
            const uint64_t blanks = Blanks(WordAt(s + i));
            if (!blanks)
            {
                run += 8;
                continue;
            }
            const size_t first = static_cast<size_t>(__builtin_ctzll(blanks)) / 8;
            run += first;
            if (tooLong(i + first))
                return true;
            // Between two blanks of one word lie six bytes at most: the run goes on from the word's last.
            run = static_cast<size_t>(__builtin_clzll(blanks)) / 8;
        }
    for (; i < bytes; ++i)
    {
        if (s[i] != ' ' && s[i] != '\t')
        {
            ++run;
            continue;
        }
        if (tooLong(i))
            return true;
        run = 0;
    }
    return tooLong(bytes);
}

#pragma once
// The armoured form of the sealed file: the same bytes in base64 text, as `openssl enc -a` writes them (lines of
// 64 characters, each ending in a line break) and crypto-js's AES.encrypt(...).toString() gives them (one line).
// A file keeps its layout when saved again, so the program that made it still reads it: openssl reads lines of
// at most 64 characters unless told -A, crypto-js reads no line breaks at all.

#include "replace/replace_file.h"

#include <cstddef>
#include <string>
#include <vector>

struct Armour
{
    bool armoured = false;  // base64 text, not bytes
    size_t lineLength = 0;  // characters a line before its break; 0: all on one line
    bool crlf = false;      // lines end in CR LF
    bool finalBreak = true; // the last line ends in a break too

    // How openssl enc -a writes it.
    static Armour OpensslLines() { return {true, 64, false, true}; }
};

// Whether a file that begins with these bytes is armoured: the base64 of the magic, "U2FsdGVkX1".
bool LooksArmoured(const unsigned char* start, size_t length);

// The sealed bytes the armoured text holds, and its layout; false when it is not base64 of a whole number of
// bytes (blanks and line breaks aside).
bool Disarm(const unsigned char* text, size_t length, std::vector<unsigned char>& sealed, Armour& layout);

// Hands what it is given on to sink as armoured text in layout (unchanged when layout is not armoured).
class ArmourWriter
{
public:
    ArmourWriter(const Armour& layout, const ByteSink& sink) : m_layout(layout), m_sink(sink) {}
    bool Write(const unsigned char* data, size_t length);
    // The last bytes and the last line's break.
    bool Finish();

private:
    bool Emit(const char* text, size_t length);
    Armour m_layout;
    const ByteSink& m_sink;
    unsigned char m_pending[3] = {};
    size_t m_pendingLength = 0;
    size_t m_column = 0;
    bool m_wrote = false;
    std::string m_out;
};

/*
 * Turns base64 text into sealed bytes and writes sealed bytes back as text in the same layout.
 * LooksArmoured tests only the opening characters; Disarm then decodes the whole text and fills an
 * Armour with its line length, break style and ending. An ArmourWriter given that Armour reverses
 * the work: Write encodes whole groups of three bytes, Emit puts in the line breaks, and Finish
 * encodes the remaining bytes. Finish has to come once, after the last Write, or up to two bytes
 * and the closing break are lost.
 */
#include "sealed/armour.h"

#include <algorithm>
#include <cstring>
#include <openssl/evp.h>

namespace
{
const char kArmouredMagic[] = "U2FsdGVkX1";

// Gives -1 for whatever is not a base64 digit; Disarm takes out blanks and '=' before asking.
int Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool Blank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}

bool LooksArmoured(const unsigned char* start, size_t length)
{
    const size_t n = sizeof kArmouredMagic - 1;
    return length >= n && memcmp(start, kArmouredMagic, n) == 0;
}

bool Disarm(const unsigned char* text, size_t length, std::vector<unsigned char>& sealed, Armour& layout)
{
    sealed.clear();
    sealed.reserve(length / 4 * 3);
    unsigned bits = 0;
    int held = 0, padding = 0;
    for (size_t i = 0; i < length; ++i)
    {
        unsigned char c = text[i];
        if (Blank(c))
            continue;
        // Padding is only counted here; a digit that comes after it fails the check below, so '='
        // can stand only at the end.
        if (c == '=')
        {
            ++padding;
            continue;
        }
        int v = Value(c);
        if (v < 0 || padding > 0)
            return false;
        // Four digits of six bits make three bytes: "U2Fs" is 20, 54, 5, 44, which gives 0x53616c,
        // the bytes "Sal".
        bits = (bits << 6) | static_cast<unsigned>(v);
        if (++held == 4)
        {
            sealed.push_back(static_cast<unsigned char>(bits >> 16));
            sealed.push_back(static_cast<unsigned char>(bits >> 8));
            sealed.push_back(static_cast<unsigned char>(bits));
            bits = 0;
            held = 0;
        }
    }
    // What the last group holds: two characters give a byte, three give two.
    if ((held + padding) % 4 != 0 || held == 1 || padding > 2)
        return false;
    // Two digits hold 12 bits, so the shift by 4 drops the spare ones; three hold 18 and drop 2.
    if (held == 2)
        sealed.push_back(static_cast<unsigned char>(bits >> 4));
    else if (held == 3)
    {
        sealed.push_back(static_cast<unsigned char>(bits >> 10));
        sealed.push_back(static_cast<unsigned char>(bits >> 2));
    }

    // The layout: the first line's length, unless everything stands on that one line.
    layout = Armour{};
    layout.armoured = true;
    // From here on end is one past the last character that is not blank, so a break at or after it
    // closes the text rather than dividing lines.
    size_t end = length;
    while (end > 0 && Blank(text[end - 1]))
        --end;
    const void* firstBreak = memchr(text, '\n', length);
    layout.finalBreak = length > end && memchr(text + end, '\n', length - end) != nullptr;
    if (firstBreak)
    {
        size_t at = static_cast<size_t>(static_cast<const unsigned char*>(firstBreak) - text);
        layout.crlf = at > 0 && text[at - 1] == '\r';
        // The CR is not part of the line: 64 characters and CR LF put the LF at 65, and first is
        // 64.
        const size_t first = at - (layout.crlf ? 1 : 0);
        // One short line with a break after it tells no length: it is what openssl writes of a short file.
        layout.lineLength = at < end ? first : first <= Armour::OpensslLines().lineLength ? Armour::OpensslLines().lineLength : 0;
    }
    return true;
}

// The column is kept between calls, so a line may span several pieces. With a line length of 0 it
// stays 0, and Finish goes by m_wrote instead.
bool ArmourWriter::Emit(const char* text, size_t length)
{
    const char* br = m_layout.crlf ? "\r\n" : "\n";
    m_out.clear();
    for (size_t i = 0; i < length; ++i)
    {
        m_out += text[i];
        if (m_layout.lineLength > 0 && ++m_column == m_layout.lineLength)
        {
            m_out += br;
            m_column = 0;
        }
    }
    m_wrote = m_wrote || !m_out.empty();
    return m_out.empty() || m_sink(reinterpret_cast<const unsigned char*>(m_out.data()), m_out.size());
}

bool ArmourWriter::Write(const unsigned char* data, size_t length)
{
    if (!m_layout.armoured)
        return m_sink(data, length);
    // 3072 bytes encode to 4096 characters, and EVP_EncodeBlock adds a terminating null.
    char encoded[4 * 1024 + 1];
    size_t at = 0;
    while (at < length)
    {
        // Whole groups of three bytes only: what is left over waits for the next call.
        unsigned char block[3 * 1024];
        size_t filled = 0;
        while (m_pendingLength > 0 && filled < m_pendingLength)
            block[filled] = m_pending[filled], ++filled;
        size_t take = std::min(sizeof block - filled, length - at);
        memcpy(block + filled, data + at, take);
        at += take;
        filled += take;
        // With 2 bytes pending and 5 new ones, filled is 7: 6 are encoded as 8 characters and 1
        // waits. Encoding a partial group here would put '=' in the middle of the text.
        m_pendingLength = filled % 3;
        size_t whole = filled - m_pendingLength;
        memcpy(m_pending, block + whole, m_pendingLength);
        if (whole > 0)
        {
            int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded), block, static_cast<int>(whole));
            if (!Emit(encoded, static_cast<size_t>(n)))
                return false;
        }
    }
    return true;
}

bool ArmourWriter::Finish()
{
    if (!m_layout.armoured)
        return true;
    if (m_pendingLength > 0)
    {
        char encoded[5];
        int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded), m_pending, static_cast<int>(m_pendingLength));
        if (!Emit(encoded, static_cast<size_t>(n)))
            return false;
        m_pendingLength = 0;
    }
    // A line cut short at the end still takes its break, as openssl writes it; a full one has had it.
    if (m_layout.finalBreak && ((m_layout.lineLength == 0 && m_wrote) || m_column > 0))
    {
        m_column = 0;
        const char* br = m_layout.crlf ? "\r\n" : "\n";
        return m_sink(reinterpret_cast<const unsigned char*>(br), strlen(br));
    }
    return true;
}

// Input: one byte b, then (b & 0x3f) bytes of password, then one byte n and (n & 0x0f) piece lengths (each byte
// + 1), then the rest. The rest reaches the reader the program uses in pieces of those lengths, in turn (all at
// once when there are none), as reads of a file may hand it out.
// b & 0x80 clear: the rest is a sealed file to unseal; the piece reader must agree with the whole-buffer one.
// b & 0x80 set: the rest is plain bytes, sealed and read back (must round-trip when they are text), so the
// text check sees arbitrary bytes and not only what survives the padding check.
// b & 0x40 set (and 0x80 clear): the rest is armoured text; what it holds, armoured again in the layout read, must
// read back to the same bytes in the same layout. Its bytes are also guessed an encoding, as a text's would be.
#include "sealed/armour.h"
#include "sealed/sealed.h"
#include "tests/support/pieces.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Read
{
    UnsealResult result;
    std::string text;
};

// The sealed bytes through UnsealText, cut into pieces of the given lengths.
Read ReadInPieces(const unsigned char* sealed, size_t size, const std::vector<size_t>& lengths,
                  const unsigned char* password, int passwordLength)
{
    size_t at = 0, turn = 0;
    auto source = [&](unsigned char* buffer, size_t room, size_t& got) {
        size_t piece = lengths.empty() ? size : lengths[turn++ % lengths.size()];
        got = std::min({room, piece, size - at});
        memcpy(buffer, sealed + at, got);
        at += got;
        return true;
    };
    Read read;
    read.result = UnsealWithPassword(source, password, passwordLength, [&](const char* text, size_t n) {
        // Every piece handed out is whole characters of text.
        if (n == 0 || WholeCharacters(reinterpret_cast<const unsigned char*>(text), n, true) != static_cast<long>(n))
            abort();
        read.text.append(text, n);
        return true;
    });
    return read;
}

bool IsText(const unsigned char* bytes, size_t size)
{
    return WholeCharacters(bytes, size, true) == static_cast<long>(size);
}

// bytes armoured in layout, read back: the same bytes, and the layout they were read in.
std::vector<unsigned char> Again(const std::vector<unsigned char>& bytes, Armour& layout)
{
    std::string text;
    ByteSink sink = [&](const unsigned char* d, size_t n) {
        text.append(reinterpret_cast<const char*>(d), n);
        return true;
    };
    ArmourWriter writer(layout, sink);
    if (!writer.Write(bytes.data(), bytes.size()) || !writer.Finish())
        abort();
    std::vector<unsigned char> back;
    if (!Disarm(reinterpret_cast<const unsigned char*>(text.data()), text.size(), back, layout) || back != bytes)
        abort();
    return back;
}

void Armoured(const unsigned char* text, size_t size)
{
    GuessEncoding(text, size);
    std::vector<unsigned char> bytes;
    Armour layout;
    if (!Disarm(text, size, bytes, layout))
        return;
    // Written once, a layout is one the next reading finds again as it is.
    Armour first = layout;
    Again(bytes, first);
    Armour second = first;
    Again(bytes, second);
    if (second.lineLength != first.lineLength || second.crlf != first.crlf || second.finalBreak != first.finalBreak)
        abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 20))
        return 0;
    size_t pwLength = data[0] & 0x3f;
    bool roundTrip = (data[0] & 0x80) != 0;
    if (size < 2 + pwLength)
        return 0;
    const unsigned char* password = data + 1;
    size_t pieces = data[1 + pwLength] & 0x0f;
    if (size < 2 + pwLength + pieces)
        return 0;
    std::vector<size_t> lengths;
    for (size_t i = 0; i < pieces; ++i)
        lengths.push_back(static_cast<size_t>(data[2 + pwLength + i]) + 1);
    const unsigned char* rest = data + 2 + pwLength + pieces;
    int restLength = static_cast<int>(size - 2 - pwLength - pieces);
    int pw = static_cast<int>(pwLength);

    if (!roundTrip && (data[0] & 0x40))
    {
        Armoured(rest, static_cast<size_t>(restLength));
        return 0;
    }
    if (roundTrip)
    {
        SealedBuffer sealed{nullptr, 0};
        if (Seal(rest, restLength, password, pw, &sealed) != 0)
            abort();
        if (sealed.size != 16 + 16 * (restLength / 16 + 1))
            abort();
        Read read = ReadInPieces(sealed.data, static_cast<size_t>(sealed.size), lengths, password, pw);
        free(sealed.data);
        bool text = IsText(rest, static_cast<size_t>(restLength));
        UnsealResult expected = text                                                     ? UnsealResult::kDone
                                : LooksLikeWrongKey(rest, static_cast<size_t>(restLength)) ? UnsealResult::kWrongPassword
                                                                                         : UnsealResult::kNotText;
        if (read.result != expected)
            abort();
        if (text && (read.text.size() != static_cast<size_t>(restLength) || memcmp(read.text.data(), rest, read.text.size()) != 0))
            abort();
        return 0;
    }

    Read read = ReadInPieces(rest, static_cast<size_t>(restLength), lengths, password, pw);
    // Read as a damaged file, whatever its bytes: what comes out is whole characters of text, and never more
    // damage than there are bytes.
    FileKey key;
    if (restLength >= kHeaderLength && key.Derive(rest, password, pw, KeyForm::kMd5))
    {
        FirstBlocksAreText(key, rest, static_cast<size_t>(restLength));
        size_t at = 0;
        ByteSource whole = [&](unsigned char* buffer, size_t room, size_t& got) {
            got = std::min(room, static_cast<size_t>(restLength) - at);
            memcpy(buffer, rest + at, got);
            at += got;
            return true;
        };
        Damage damage;
        std::string recovered;
        UnsealResult result = UnsealDamaged(whole, key, [&](const char* text, size_t n) {
            if (WholeCharacters(reinterpret_cast<const unsigned char*>(text), n, true) != static_cast<long>(n))
                abort();
            recovered.append(text, n);
            return true;
        }, damage);
        if (result == UnsealResult::kDone && damage.bytes > restLength)
            abort();
    }
    SealedBuffer out{nullptr, 0};
    int whole = Unseal(rest, restLength, password, pw, &out);
    switch (read.result)
    {
    case UnsealResult::kDone:
        if (whole != 0 || read.text.size() != static_cast<size_t>(out.size) ||
            memcmp(read.text.data(), out.data, read.text.size()) != 0)
            abort();
        break;
    case UnsealResult::kNotText:
        if (whole != 0 || IsText(out.data, static_cast<size_t>(out.size)) ||
            LooksLikeWrongKey(out.data, static_cast<size_t>(out.size)))
            abort();
        break;
    case UnsealResult::kWrongPassword:
        // The padding failed, or held by chance over bytes that are no text at all.
        if (whole == 0 && (IsText(out.data, static_cast<size_t>(out.size)) ||
                           !LooksLikeWrongKey(out.data, static_cast<size_t>(out.size))))
            abort();
        break;
    case UnsealResult::kNotSealed:
        if (whole != -1 || out.data != nullptr)
            abort();
        break;
    default:
        abort();
    }
    free(out.data);
    return 0;
}

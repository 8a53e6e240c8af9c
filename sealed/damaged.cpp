// What a damaged file gives back. In CBC a damaged byte spoils the block it stands in and one byte of the next;
// every other block still decrypts to what was sealed, and a file cut short loses only what was cut. The blocks
// that give a person's text are kept, and each stretch of those that do not becomes U+FFFD.
#include "core/secret.h"
#include "sealed/sealed.h"

#include <algorithm>
#include <vector>

namespace
{
const unsigned char kReplacement[] = {0xef, 0xbf, 0xbd};

bool Continuation(unsigned char c)
{
    return (c & 0xc0) == 0x80;
}

// The length of the character of a person's text that starts at s (n bytes there), or 0 where none does.
size_t TextCharacter(const unsigned char* s, size_t n)
{
    const unsigned char c = s[0];
    const size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    if (length > n || WholeCharacters(s, length, true) != static_cast<long>(length) ||
        !OnlyTextCharacters(reinterpret_cast<const char*>(s), length))
        return 0;
    return length;
}

// Whether the characters that start in block b of plain, and end in it, are a person's text. Bytes that continue a
// character begun in the block before belong to that one.
bool BlockGivesText(const unsigned char* plain, size_t size, size_t b)
{
    size_t at = b * kBlockLength;
    const size_t end = std::min(at + kBlockLength, size);
    for (int owned = 0; at < end && owned < 3 && Continuation(plain[at]); ++owned)
        ++at;
    while (at < end)
    {
        const size_t length = TextCharacter(plain + at, size - at);
        if (length == 0)
        {
            // A character that runs on into the next block is judged with that block: here, a lead byte and
            // what follows it to the block's end.
            const unsigned char c = plain[at];
            const size_t wanted = c >= 0xc2 && c < 0xe0 ? 2 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xf0 && c < 0xf5 ? 4 : 0;
            if (wanted == 0 || at + wanted <= end)
                return false;
            for (size_t k = at + 1; k < end; ++k)
                if (!Continuation(plain[k]))
                    return false;
            return true;
        }
        at += length;
    }
    return true;
}

// Decrypts blocks of ciphertext into plain, keyed for the file whose header it is, without looking for padding.
bool DecryptBlocks(const FileKey& key, const unsigned char* header, const unsigned char* cipher, size_t length,
                   SecretBytes& plain)
{
    UnsealStream unseal;
    if (!unseal.Begin(header, key))
        return false;
    unseal.WithoutPadding();
    plain.assign(length + kBlockLength, '\0');
    int n = unseal.Update(cipher, static_cast<int>(length), reinterpret_cast<unsigned char*>(plain.data()));
    if (n < 0)
        return false;
    int last = unseal.Final(reinterpret_cast<unsigned char*>(plain.data()) + n);
    plain.resize(static_cast<size_t>(n) + static_cast<size_t>(std::max(last, 0)));
    return true;
}
}

bool FirstBlocksAreText(const FileKey& key, const unsigned char* start, size_t length)
{
    if (length < kHeaderLength + 2 * kBlockLength)
        return false;
    const size_t blocks = std::min<size_t>((length - kHeaderLength) / kBlockLength, kProbeBlocks);
    SecretBytes plain;
    if (!DecryptBlocks(key, start, start + kHeaderLength, blocks * kBlockLength, plain))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(plain.data());
    size_t texts = 0;
    for (size_t b = 0; b < blocks; ++b)
        texts += BlockGivesText(bytes, plain.size(), b);
    return texts >= 2;
}

UnsealResult UnsealDamaged(const ByteSource& source, const FileKey& key, const TextSink& take, Damage& damage)
{
    damage = Damage{};
    std::vector<unsigned char> file;
    for (;;)
    {
        const size_t at = file.size();
        file.resize(at + (1 << 16));
        size_t got = 0;
        if (!source(file.data() + at, file.size() - at, got))
            return UnsealResult::kReadFailed;
        file.resize(at + got);
        if (got == 0)
            break;
    }
    if (file.size() < kHeaderLength + kBlockLength || !HasMagic(file.data()))
        return UnsealResult::kNotSealed;
    const size_t cipher = file.size() - kHeaderLength;
    const size_t cut = cipher % kBlockLength;
    SecretBytes decrypted;
    if (!DecryptBlocks(key, file.data(), file.data() + kHeaderLength, cipher - cut, decrypted))
        return UnsealResult::kWrongPassword;
    const auto* plain = reinterpret_cast<const unsigned char*>(decrypted.data());
    size_t size = decrypted.size();
    damage.blocks = static_cast<long long>(size / kBlockLength);
    std::vector<bool> good(static_cast<size_t>(damage.blocks));
    for (size_t b = 0; b < good.size(); ++b)
        good[b] = BlockGivesText(plain, size, b);
    // The padding of the last block, where the file ends where it was sealed to end and the padding held.
    if (cut == 0 && size > 0)
    {
        const unsigned char pad = plain[size - 1];
        const bool padded = pad >= 1 && pad <= kBlockLength &&
                            std::all_of(plain + size - pad, plain + size, [&](unsigned char c) { return c == pad; });
        if (padded)
        {
            size -= pad;
            good.back() = BlockGivesText(plain, size, good.size() - 1);
        }
        else
            good.back() = false;
    }

    SecretBytes out;
    out.reserve(size + 64);
    long line = 1;
    bool lostLast = false;  // the text so far ends in a replacement
    auto lost = [&](size_t bytes) {
        if (damage.bytes == 0)
            damage.firstLine = line;
        damage.bytes += static_cast<long long>(bytes);
        // A stretch that goes on where the last one ended is the same stretch.
        if (!lostLast)
            out.insert(out.end(), kReplacement, kReplacement + sizeof kReplacement);
        lostLast = true;
    };
    for (size_t at = 0; at < size;)
    {
        size_t length = good[at / kBlockLength] ? TextCharacter(plain + at, size - at) : 0;
        // A character that runs on into a damaged block is damaged too, however its bytes look.
        if (length > 0 && !good[(at + length - 1) / kBlockLength])
            length = 0;
        if (length > 0)
        {
            line += plain[at] == '\n';
            out.insert(out.end(), plain + at, plain + at + length);
            at += length;
            lostLast = false;
            continue;
        }
        // A stretch of damage: to the end of this block and of every damaged one after it, and the bytes that
        // continue a character begun in it.
        size_t end = (at / kBlockLength + 1) * kBlockLength;
        while (end < size && !good[end / kBlockLength])
            end += kBlockLength;
        end = std::min(end, size);
        for (int owned = 0; end < size && owned < 3 && Continuation(plain[end]); ++owned)
            ++end;
        lost(end - at);
        at = end;
    }
    if (cut > 0)
        lost(cut);
    damage.damagedBlocks = static_cast<long long>(std::count(good.begin(), good.end(), false));

    for (size_t at = 0; at < out.size();)
    {
        // Whole characters a piece, as every reader hands them out.
        size_t end = std::min(out.size(), at + (1 << 16));
        while (end < out.size() && Continuation(static_cast<unsigned char>(out[end])))
            ++end;
        if (!take(out.data() + at, end - at))
            return UnsealResult::kStopped;
        at = end;
    }
    return UnsealResult::kDone;
}

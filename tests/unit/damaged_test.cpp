// A file damaged on a stick or cut short by an interrupted copy gives back, under the right password, every block
// that can still be read; a wrong password still says wrong password.
#include "document_support.h"

#include <gtest/gtest.h>

namespace
{
std::string Note()
{
    std::string text;
    for (int i = 1; text.size() < 20000; ++i)
        text += std::to_string(i) + "行目: 秘密のメモ、line of the secret note\n";
    return text;
}

// The pieces of recovered between its replacement characters.
std::vector<std::string> Pieces(const std::string& recovered)
{
    std::vector<std::string> pieces;
    const std::string mark = "\xef\xbf\xbd";
    size_t at = 0;
    for (size_t found; (found = recovered.find(mark, at)) != std::string::npos; at = found + mark.size())
        pieces.push_back(recovered.substr(at, found - at));
    pieces.push_back(recovered.substr(at));
    return pieces;
}
}

TEST(DamagedFile, EveryIntactBlockComesBackAndEachDamagedStretchIsOneReplacement)
{
    TempDir dir;
    const std::string text = Note();
    const std::string path = CliSealed(dir, "note.txts", FromString(text), "pw");
    const Bytes sealed = ReadBytes(path);
    const size_t size = sealed.size();
    // A byte flipped at offset f of the file spoils the block it stands in and flips the same bit of the text's
    // byte f (the next block's), which may well be another character: flips lists those.
    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> damage;
        size_t at;    // where in the sealed file the damage starts
        size_t most;  // the most bytes it may cost
        int stretches;
        std::vector<std::pair<size_t, unsigned char>> flips;
    } cases[] = {
        {"a byte flipped in block 1", [](Bytes& b) { b[16 + 5] ^= 0x40; }, 16, 2 * 16 + 6, 1, {{21, 0x40}}},
        {"a byte flipped in the middle", [&](Bytes& b) { b[size / 2] ^= 0x01; }, size / 2, 2 * 16 + 6, 1,
         {{size / 2, 0x01}}},
        {"a byte flipped in the last block", [&](Bytes& b) { b[size - 3] ^= 0x80; }, size - 16, 16 + 6, 1, {}},
        {"16 bytes cut from the end", [&](Bytes& b) { b.resize(size - 16); }, size - 16, 16 + 16 + 6, 1, {}},
        {"17 bytes cut from the end", [&](Bytes& b) { b.resize(size - 17); }, size - 32, 17 + 32 + 6, 1, {}},
        {"1000 bytes cut from the end", [&](Bytes& b) { b.resize(size - 1000); }, size - 1000 - 16, 1000 + 32 + 6, 1,
         {}},
        {"a 4 KiB page zeroed", [](Bytes& b) { std::fill(b.begin() + 8192, b.begin() + 8192 + 4096, 0); }, 8192,
         4096 + 32 + 6, 1, {{8192 + 4096, 0}}},
        {"two bytes far apart", [&](Bytes& b) { b[100] ^= 1, b[size - 200] ^= 1; }, 96, 2 * (2 * 16 + 6), 2,
         {{100, 1}, {size - 200, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes damaged = sealed;
        c.damage(damaged);
        WriteBytes(dir.Path("damaged.txts"), damaged);
        DiskDocument document;
        std::string recovered;
        DocumentResult opened = Open(document, dir.Path("damaged.txts"), "pw", &recovered);
        ASSERT_TRUE(opened.Done()) << opened.cause;
        EXPECT_TRUE(document.Damaged());
        EXPECT_GT(opened.damage.bytes, 0);
        EXPECT_LE(static_cast<size_t>(opened.damage.bytes), c.most);
        // Whatever came back stands in the text as it was, in its order, around one replacement a stretch.
        std::vector<std::string> pieces = Pieces(recovered);
        EXPECT_EQ(static_cast<int>(pieces.size()) - 1, c.stretches);
        std::string flipped = text;
        for (auto [at, bits] : c.flips)
            if (at < flipped.size())
                flipped[at] = static_cast<char>(flipped[at] ^ bits);
        size_t from = 0;
        for (const std::string& piece : pieces)
        {
            size_t found = flipped.find(piece, from);
            ASSERT_NE(found, std::string::npos) << piece.substr(0, 40);
            from = found + piece.size();
        }
        // The first damaged line is the one that held the first damaged block.
        const size_t plainAt = c.at >= 32 ? c.at - 32 : 0;
        const long before = static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(plainAt), '\n'));
        EXPECT_GE(opened.damage.firstLine, before + 1);
        EXPECT_LE(opened.damage.firstLine, before + 3);
        // A wrong password is still a wrong password.
        DiskDocument other;
        EXPECT_EQ(Open(other, dir.Path("damaged.txts"), "wrong").cause, Cause::kWrongPassword);
        EXPECT_EQ(Open(other, dir.Path("damaged.txts"), "pW").cause, Cause::kWrongPassword);
        EXPECT_FALSE(other.Named());
    }
}

TEST(DamagedFile, AnUndamagedFileAndAnotherEncodingAreNotTakenForDamage)
{
    TempDir dir;
    DiskDocument document;
    std::string read;
    ASSERT_TRUE(Open(document, CliSealed(dir, "whole.txts", FromString(Note()), "pw"), "pw", &read).Done());
    EXPECT_FALSE(document.Damaged());
    EXPECT_EQ(read, Note());
    // Latin-1 with an accent in nearly every word: not UTF-8, and no damaged file either.
    std::string latin;
    while (latin.size() < 4000)
        latin += "caf\xe9 cr\xe8me br\xfbl\xe9" "e ";
    EXPECT_EQ(Open(document, CliSealed(dir, "latin.txts", FromString(latin), "pw"), "pw").cause, Cause::kNotText);
}

// What unsealed bytes are: the encoding of a text that is not UTF-8, as far as its bytes tell it.
#include "sealed/sealed.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <string>

namespace
{
// text (UTF-8) in another encoding, through the system's iconv.
std::string Encoded(const std::string& text, const char* encoding)
{
    iconv_t convert = iconv_open(encoding, "UTF-8");
    EXPECT_NE(convert, reinterpret_cast<iconv_t>(-1)) << encoding;
    // Four bytes out for each byte in cover the worst case, ASCII turned into UTF-32, and the 8
    // spare bytes leave room for a byte order mark.
    std::string in = text, out(text.size() * 4 + 8, '\0');
    char* from = in.data();
    char* to = out.data();
    size_t left = in.size(), room = out.size();
    EXPECT_NE(iconv(convert, &from, &left, &to, &room), static_cast<size_t>(-1)) << encoding;
    iconv_close(convert);
    // iconv lowers room by what it wrote, so the difference is the length of the result; without
    // this cut, trailing zeros would join the bytes being guessed.
    out.resize(out.size() - room);
    return out;
}

OtherEncoding Guess(const std::string& bytes)
{
    return GuessEncoding(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
}

TEST(GuessEncoding, NamesTheEncodingsOfJapaneseTextsAndNothingElse)
{
    // Kanji, both kinds of kana, half-width katakana and ASCII are mixed, so one-byte and
    // multi-byte forms meet in the same text.
    const std::string memo = "会議のメモ: 来週の月曜日、午前10時から。ｶﾀｶﾅ も少し。\r\n二行目です。";
    struct Case
    {
        const char* name;
        // Samples with zero bytes are built with an explicit length, because a string made from
        // the bare literal would end at its first zero.
        std::string bytes;
        OtherEncoding expected;
    } cases[] = {
        {"Shift_JIS", Encoded(memo, "CP932"), OtherEncoding::kShiftJis},
        {"EUC-JP", Encoded(memo, "EUC-JP"), OtherEncoding::kEucJp},
        {"UTF-16 with a mark", Encoded(memo, "UTF-16"), OtherEncoding::kUtf16},
        {"UTF-16LE without one", Encoded("plain notes\nwith ASCII mostly " + memo, "UTF-16LE"), OtherEncoding::kUtf16Le},
        {"UTF-16BE without one", Encoded("plain notes\nwith ASCII mostly " + memo, "UTF-16BE"), OtherEncoding::kUtf16Be},
        {"UTF-32 with a mark", Encoded(memo, "UTF-32"), OtherEncoding::kUtf32},
        {"Latin-1", Encoded("caf\xc3\xa9 cr\xc3\xa8me", "LATIN1"), OtherEncoding::kUnknown},
        {"zero bytes in ASCII", std::string("text\0with\0a\0few\0zeros here and there", 37), OtherEncoding::kUnknown},
        {"random bytes", std::string("\x93\x07\xfa\x11\xc8\x80\x02\xff\x9a\x00\x41", 11), OtherEncoding::kUnknown},
        {"nothing", std::string(), OtherEncoding::kUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Guess(c.bytes), c.expected) << c.name;
    EXPECT_STREQ(IconvName(OtherEncoding::kShiftJis), "CP932");
    EXPECT_EQ(IconvName(OtherEncoding::kUnknown), nullptr);
}

// ASCII goes eight bytes at a time: what stops the check must stop it at any place in a word of eight.
TEST(WholeCharacters, StopsAtTheFirstBadByteWhereverItLies)
{
    // Gives the number of bytes that form whole characters, or -1 for bad input; final says that
    // no more bytes follow.
    auto whole = [](const std::string& bytes, bool final) {
        return WholeCharacters(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), final);
    };
    // These lengths lie on and beside multiples of eight, so runs with and without a remainder are
    // both counted, and no bytes at all give 0.
    for (size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 24})
        EXPECT_EQ(whole(std::string(length, 'a'), true), static_cast<long>(length)) << length;
    const std::string kana = "\xe3\x81\x82";  // あ
    for (size_t at = 0; at <= 17; ++at)
    {
        // The filler is 17 bytes in total, so the tested bytes move through two whole words of
        // eight and one place beyond.
        const std::string before(at, 'a'), after(17 - at, 'b');
        EXPECT_EQ(whole(before + std::string(1, '\0') + after, true), -1) << "NUL at " << at;
        EXPECT_EQ(whole(before + "\x80" + after, true), -1) << "a lone continuation byte at " << at;
        // ED A0 80 has the shape of a three-byte character but would decode to U+D800, which UTF-8
        // does not allow.
        EXPECT_EQ(whole(before + "\xed\xa0\x80" + after, true), -1) << "a surrogate at " << at;
        EXPECT_EQ(whole(before + "\xe3\x41\x81" + after, true), -1) << "あ without its second byte at " << at;
        EXPECT_EQ(whole(before + "\xe3\x81\x41" + after, true), -1) << "あ without its third byte at " << at;
        // The sum is 20 at every place, for example 5 + 3 + 12 when at is 5.
        EXPECT_EQ(whole(before + kana + after, true), static_cast<long>(at + 3 + after.size())) << "あ at " << at;
        // With more bytes to come, a character cut short is no error: the count stops before it,
        // so the caller can carry its two bytes over. The same bytes at the end of the text give
        // -1.
        EXPECT_EQ(whole(before + kana.substr(0, 2), false), static_cast<long>(at)) << "あ cut off at " << at;
        EXPECT_EQ(whole(before + kana.substr(0, 2), true), -1) << "あ cut off at the end at " << at;
    }
}

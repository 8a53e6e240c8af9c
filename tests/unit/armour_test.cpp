// The armoured form: sealed bytes as base64 text in the layouts openssl and crypto-js write, read back whole.
#include "sealed/armour.h"
#include "sealed_support.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// bytes armoured in layout, handed over in pieces of step bytes.
std::string Armoured(const Bytes& bytes, const Armour& layout, size_t step)
{
    std::string out;
    ByteSink sink = [&](const unsigned char* data, size_t length) {
        out.append(reinterpret_cast<const char*>(data), length);
        return true;
    };
    ArmourWriter writer(layout, sink);
    for (size_t at = 0; at < bytes.size(); at += step)
        EXPECT_TRUE(writer.Write(bytes.data() + at, std::min(step, bytes.size() - at)));
    EXPECT_TRUE(writer.Finish());
    return out;
}

bool Same(const Armour& a, const Armour& b)
{
    return a.armoured == b.armoured && a.lineLength == b.lineLength && a.crlf == b.crlf && a.finalBreak == b.finalBreak;
}

Bytes Counting(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(i * 37 + 11);
    return b;
}
}

TEST(Armour, EveryLayoutReadsBackToTheSameBytesAndLayout)
{
    const Armour layouts[] = {
        Armour::OpensslLines(),
        {true, 0, false, false},  // crypto-js's toString()
        {true, 0, false, true},   // the same, saved with a line break after it
        {true, 64, true, true},   // openssl's lines, written on Windows
        {true, 76, false, true},  // base64(1)'s lines
    };
    for (const Armour& layout : layouts)
        for (size_t n : {32, 47, 48, 49, 63, 64, 65, 95, 96, 97, 1000, 70000})
            for (size_t step : {size_t(1), size_t(5), size_t(4096), n})
            {
                SCOPED_TRACE(std::to_string(layout.lineLength) + (layout.crlf ? " crlf " : " lf ") +
                             (layout.finalBreak ? "break " : "none ") + std::to_string(n) + "/" + std::to_string(step));
                Bytes bytes = Counting(n);
                std::string text = Armoured(bytes, layout, step);
                Bytes back;
                Armour read;
                ASSERT_TRUE(Disarm(reinterpret_cast<const unsigned char*>(text.data()), text.size(), back, read));
                EXPECT_EQ(back, bytes);
                // One line with a break after it tells no line length: up to 64 characters, it is what openssl
                // writes of a short file.
                Armour expected = layout;
                const size_t characters = (n + 2) / 3 * 4;
                const bool oneLine = layout.lineLength == 0 || characters <= layout.lineLength;
                if (oneLine && layout.finalBreak)
                    expected.lineLength = characters <= 64 ? 64 : 0;
                EXPECT_TRUE(Same(read, expected)) << read.lineLength << " " << read.crlf << " " << read.finalBreak;
            }
}

TEST(Armour, OpensslsLinesAreWrittenByteForByteAsItWritesThem)
{
    TempDir dir;
    for (size_t n : {32, 48, 96, 1000})
    {
        WriteBytes(dir.Path("in"), Counting(n));
        ASSERT_EQ(std::system(("openssl base64 -e -in '" + dir.Path("in") + "' -out '" + dir.Path("out") + "'").c_str()),
                  0);
        Bytes cli = ReadBytes(dir.Path("out"));
        EXPECT_EQ(Armoured(Counting(n), Armour::OpensslLines(), 7), std::string(cli.begin(), cli.end())) << n;
    }
}

TEST(Armour, TextThatIsNotBase64OfWholeBytesIsRefused)
{
    for (const char* text : {"U2FsdGVkX1!x", "U2FsdGVkX1+=AAA", "U2FsdGVkX1+", "U2FsdGVkX1+AB===", "U2Fs dGVk X1+A=\n="})
    {
        Bytes bytes;
        Armour layout;
        EXPECT_FALSE(Disarm(reinterpret_cast<const unsigned char*>(text), strlen(text), bytes, layout)) << text;
    }
    const char* armoured = "U2FsdGVkX1+A";
    EXPECT_TRUE(LooksArmoured(reinterpret_cast<const unsigned char*>(armoured), strlen(armoured)));
    EXPECT_FALSE(LooksArmoured(reinterpret_cast<const unsigned char*>("Salted__"), 8));
}

/*
 * Tests the sealed format against stored vectors, the OpenSSL library, the openssl command line
 * and its own round trips. A file is the eight bytes "Salted__", eight bytes of salt, then
 * AES-256-CBC blocks with padding. Tests that need repeatable bytes fill fixedSalt first and then
 * hold a SaltGuard over FixedSalt; the others draw from the production generator. Whole buffers go
 * through Seal and Unseal, pieces through SealStream, and reading with a ready key through FileKey
 * and UnsealText.
 */
#include "sealed/sealed.h"
#include "sealed/sealed_testing.h"
#include "sealed_support.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sstream>

namespace
{
// Shared by the tests in this file, so a test sets it before it seals. It must hold at least as
// many bytes as the generator is asked for, since FixedSalt copies that length unchecked.
Bytes fixedSalt;

// Returns 1 for success, the convention of OpenSSL's RAND_bytes; FailingSalt's 0 is the failure.
int FixedSalt(unsigned char* salt, int length)
{
    memcpy(salt, fixedSalt.data(), static_cast<size_t>(length));
    return 1;
}

int FailingSalt(unsigned char*, int)
{
    return 0;
}

// Puts the production generator back whatever the test did.
struct SaltGuard
{
    explicit SaltGuard(sealed_testing::SaltSource source) { sealed_testing::SetSaltSource(source); }
    ~SaltGuard() { sealed_testing::SetSaltSource(nullptr); }
};

// Decrypts with OpenSSL alone, without the program's own derivation or reader, so that a mistake
// shared by sealing and unsealing cannot hide.
Bytes DecryptRaw(const Bytes& key, const Bytes& iv, const unsigned char* data, int length, bool& ok)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // EVP_DecryptUpdate may need up to one block of room beyond its input.
    Bytes out(static_cast<size_t>(length) + 16);
    int n = 0, m = 0;
    // The final step tests the padding, so ok also turns false for most wrong keys. The chain
    // stops at the first call that fails.
    ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) == 1 &&
         EVP_DecryptUpdate(ctx, out.data(), &n, data, length) == 1 && EVP_DecryptFinal_ex(ctx, out.data() + n, &m) == 1;
    EVP_CIPHER_CTX_free(ctx);
    out.resize(ok ? static_cast<size_t>(n + m) : 0);
    return out;
}

// Reads a whole sealed file with a key already made, into got.
UnsealResult ReadWith(const Bytes& file, const FileKey& key, std::string& got)
{
    size_t at = 0;
    // Hands out at most room bytes a call. Once the file is used up, n is 0 while the call still
    // returns true.
    auto source = [&](unsigned char* buffer, size_t room, size_t& n) {
        n = std::min(room, file.size() - at);
        std::copy_n(file.begin() + static_cast<long>(at), n, buffer);
        at += n;
        return true;
    };
    got.clear();
    return UnsealText(source, key, [&](const char* piece, size_t size) {
        got.append(piece, size);
        return true;
    });
}

std::string LongPassword()
{
    return std::string(1000, 'k');
}
}

// Key and IV are those the CLI prints with -P: sealing nothing gives one block of padding under them.
TEST(Seal, DerivesTheKeyAndIvTheCliPrints)
{
    std::ifstream kat(Vector("kat.tsv"));
    std::string line;
    int rows = 0;
    while (std::getline(kat, line))
    {
        std::istringstream fields(line);
        std::string salt, password, key, iv;
        std::getline(fields, salt, '\t');
        std::getline(fields, password, '\t');
        std::getline(fields, key, '\t');
        std::getline(fields, iv, '\t');
        fixedSalt = FromHex(salt);
        SaltGuard guard(FixedSalt);
        Bytes pw = FromHex(password), sealed;
        // With no text the body is one block of sixteen padding bytes, each of value 16. That
        // makes the file 16 + 16 = 32 bytes long.
        ASSERT_EQ(SealBytes({}, std::string(pw.begin(), pw.end()), sealed), 0);
        ASSERT_EQ(sealed.size(), 32u);
        EXPECT_EQ(Bytes(sealed.begin() + 8, sealed.begin() + 16), fixedSalt);
        bool ok = false;
        // The listed key and IV must give valid padding and no text. Both checks are needed: an IV
        // that turned the last byte from 16 into 1 would still pass as padding, but would leave 15
        // bytes of text.
        Bytes plain = DecryptRaw(FromHex(key), FromHex(iv), sealed.data() + 16, 16, ok);
        EXPECT_TRUE(ok) << line.substr(0, 60);
        EXPECT_TRUE(plain.empty());
        ++rows;
    }
    // Without the count, a table that is absent or cut short would pass with few rows tested or
    // none.
    EXPECT_EQ(rows, 5);
}

TEST(Seal, GivesTheSameFileAsTheCliForTheSameSalt)
{
    fixedSalt = FromHex("a0b1c2d3e4f50617");
    SaltGuard guard(FixedSalt);
    // Lengths on either side of a block edge, where the padding goes from one byte at 15 to a
    // whole block at 16. Equal files need the very salt the vectors were made with.
    for (int n : {0, 1, 15, 16, 17, 100})
    {
        Bytes sealed;
        ASSERT_EQ(SealBytes(ReadBytes(Vector("plain_" + std::to_string(n) + ".bin")), "pässwörd", sealed), 0);
        EXPECT_EQ(sealed, ReadBytes(Vector("sealed_" + std::to_string(n) + ".txts"))) << n;
    }
}

TEST(Seal, SizesFollowThePaddingRuleAndRoundTrip)
{
    for (int n : {0, 1, 15, 16, 17, 31, 32, 33, 1000})
    {
        Bytes plain(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            plain[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 + 1);
        Bytes sealed, back;
        ASSERT_EQ(SealBytes(plain, "pw", sealed), 0);
        // Padding adds 1 to 16 bytes, so a full last block brings another one. 15 bytes of text
        // give 16 + 16 = 32, 16 bytes give 16 + 32 = 48, and 1000 give 16 + 16 * 63 = 1024.
        EXPECT_EQ(sealed.size(), static_cast<size_t>(16 + 16 * (n / 16 + 1))) << n;
        EXPECT_EQ(memcmp(sealed.data(), "Salted__", 8), 0);
        ASSERT_EQ(UnsealBytes(sealed, "pw", back), 0) << n;
        EXPECT_EQ(back, plain) << n;
    }
}

TEST(Seal, DrawsAFreshSaltEveryTime)
{
    Bytes plain = FromString("same text"), a, b, backA, backB;
    ASSERT_EQ(SealBytes(plain, "pw", a), 0);
    ASSERT_EQ(SealBytes(plain, "pw", b), 0);
    // Bytes 8 to 15 hold the salt. Both files still open with the password alone, because the salt
    // needed for the key travels in the file.
    EXPECT_NE(Bytes(a.begin() + 8, a.begin() + 16), Bytes(b.begin() + 8, b.begin() + 16));
    EXPECT_NE(a, b);
    ASSERT_EQ(UnsealBytes(a, "pw", backA), 0);
    ASSERT_EQ(UnsealBytes(b, "pw", backB), 0);
    EXPECT_EQ(backA, plain);
    EXPECT_EQ(backB, plain);
}

TEST(Seal, FailsWhenTheGeneratorFails)
{
    SaltGuard guard(FailingSalt);
    SealedBuffer out{nullptr, 0};
    const unsigned char plain[] = "text";
    EXPECT_EQ(Seal(plain, 4, nullptr, 0, &out), -1);
    // A failed call hands over no buffer, so the caller has nothing to free.
    EXPECT_EQ(out.data, nullptr);
    EXPECT_EQ(out.size, 0);
}

// In pieces of any size, the stream makes the bytes Seal makes for the same salt.
TEST(SealStream, MakesTheBytesOfSealInAnyPieces)
{
    fixedSalt = FromHex("0011223344556677");
    SaltGuard guard(FixedSalt);
    const unsigned char password[] = "pässwörd";
    // Counts bytes, not letters, and leaves out the closing zero: in UTF-8 this password has 8
    // letters and 10 bytes.
    const int pwLength = static_cast<int>(sizeof password - 1);
    for (int length : {0, 1, 15, 16, 17, 31, 32, 33, 1000})
    {
        Bytes plain(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i)
            plain[static_cast<size_t>(i)] = static_cast<unsigned char>('a' + i % 26);
        SealedBuffer whole{nullptr, 0};
        ASSERT_EQ(Seal(plain.data(), length, password, pwLength, &whole), 0);
        Bytes expected(whole.data, whole.data + whole.size);
        free(whole.data);

        for (int piece : {1, 7, 16, 100, 4096})
        {
            SealStream stream;
            // Begin writes the header straight into the front of made, and the blocks are appended
            // after it.
            Bytes made(kHeaderLength);
            ASSERT_TRUE(stream.Begin(password, pwLength, made.data()));
            // One call can give out more than it takes in, because the stream holds back an
            // unfinished block. In pieces of 7, the third call brings the total to 21 and releases
            // 16 bytes.
            Bytes out(static_cast<size_t>(piece + kBlockLength));
            for (int done = 0; done < length; done += piece)
            {
                int n = stream.Update(plain.data() + done, std::min(piece, length - done), out.data());
                ASSERT_GE(n, 0);
                made.insert(made.end(), out.begin(), out.begin() + n);
            }
            // Final adds the padded last block. For a length of 0 the loop above never runs, and
            // this is the whole body.
            int n = stream.Final(out.data());
            ASSERT_GE(n, 0);
            made.insert(made.end(), out.begin(), out.begin() + n);
            EXPECT_EQ(made, expected) << length << " bytes in pieces of " << piece;
        }
    }
    // Replaces the source while the guard is still alive; its destructor brings the production
    // generator back all the same.
    sealed_testing::SetSaltSource(FailingSalt);
    SealStream failing;
    unsigned char header[kHeaderLength];
    EXPECT_FALSE(failing.Begin(password, pwLength, header));
}

TEST(Seal, RefusesLengthsOutsideTheIntegerRange)
{
    const unsigned char small[16] = {};
    struct Case
    {
        // INT_MAX - 31 is the smallest text length whose sealed size no longer fits an int.
        // 2147483616 bytes fill 134217726 blocks, and with the padding block and the header that
        // makes 2147483648, one more than INT_MAX. One byte less would still fit.
        int plainLength;
        int passwordLength;
    } cases[] = {{-1, 0}, {0, -1}, {INT_MAX, 0}, {INT_MAX - 31, 0}, {INT_MIN, 0}};
    for (const Case& c : cases)
    {
        SealedBuffer out{nullptr, 0};
        // Only 16 bytes stand behind these lengths, so the refusal has to come before the data is
        // read to its claimed end.
        EXPECT_EQ(Seal(small, c.plainLength, small, c.passwordLength, &out), -1) << c.plainLength;
        EXPECT_EQ(out.data, nullptr);
        EXPECT_EQ(Unseal(small, c.plainLength, small, c.passwordLength, &out), -1) << c.plainLength;
        EXPECT_EQ(out.data, nullptr);
    }
}

TEST(Unseal, RejectsEveryBadInputAlike)
{
    // A fixed salt: under a random one, a changed salt or a wrong password comes out with valid padding by chance
    // about once in 256 runs, and the case would pass as a good file.
    fixedSalt = FromHex("0011223344556677");
    SaltGuard guard(FixedSalt);
    Bytes good;
    ASSERT_EQ(SealBytes(FromString("forty-eight bytes of text to fill three blocks!!"), "pw", good), 0);
    // The text is exactly 48 bytes, so the fourth block is all padding. The cases below rely on
    // that.
    ASSERT_EQ(good.size(), 16u + 64u);
    Bytes magic = FromString("Salted__");

    struct Case
    {
        std::string name;
        Bytes input;
        std::string password;
    };
    std::vector<Case> cases;
    // Lengths shorter than the header, once without the magic and once with as much of it as fits.
    // For n = 5 the second form is "Salte"; for n = 12 it is the whole magic and four filler
    // bytes.
    for (size_t n = 0; n < 16; ++n)
    {
        Bytes plainBytes(n, 0x41);
        cases.push_back({"short " + std::to_string(n), plainBytes, "pw"});
        Bytes withMagic(magic.begin(), magic.begin() + static_cast<long>(std::min<size_t>(n, 8)));
        withMagic.resize(n, 0x42);
        cases.push_back({"short with magic " + std::to_string(n), withMagic, "pw"});
    }
    cases.push_back({"header only", Bytes(good.begin(), good.begin() + 16), "pw"});
    // Bodies that are not a whole number of blocks.
    for (size_t k : {1u, 8u, 15u, 17u, 33u, 63u})
        cases.push_back({"16+" + std::to_string(k), Bytes(good.begin(), good.begin() + 16 + k), "pw"});
    Bytes wrongMagic = good;
    wrongMagic[0] = 's';
    cases.push_back({"wrong magic", wrongMagic, "pw"});
    // The length is still a multiple of 16, so only the padding can tell. The block that is now
    // last ends in '!', which is 33 and above the 16 a padding byte may reach.
    cases.push_back({"cut at a block edge", Bytes(good.begin(), good.end() - 16), "pw"});
    cases.push_back({"cut mid-block", Bytes(good.begin(), good.end() - 5), "pw"});
    Bytes badPadding = good;
    // In CBC a changed byte flips the same bits in the next block's text. The last padding byte
    // 0x10 becomes 0x10 ^ 0x5a = 0x4a, or 74, which is no valid padding length.
    badPadding[good.size() - 17] ^= 0x5a;  // the IV of the last block: its padding comes out wrong
    cases.push_back({"bad padding", badPadding, "pw"});
    Bytes flippedSalt = good;
    // Byte 9 is the second of the salt, so both the key and the IV come out different.
    flippedSalt[9] ^= 1;
    cases.push_back({"changed salt", flippedSalt, "pw"});
    cases.push_back({"wrong password", good, "pW"});
    cases.push_back({"empty password for a set one", good, ""});

    for (const Case& c : cases)
    {
        SealedBuffer out{nullptr, 0};
        // An empty vector may give a null pointer; this keeps the case about the length of 0.
        const unsigned char* data = c.input.empty() ? reinterpret_cast<const unsigned char*>("") : c.input.data();
        EXPECT_EQ(Unseal(data, static_cast<int>(c.input.size()),
                         reinterpret_cast<const unsigned char*>(c.password.data()),
                         static_cast<int>(c.password.size()), &out),
                  -1)
            << c.name;
        EXPECT_EQ(out.data, nullptr) << c.name;
        EXPECT_EQ(out.size, 0) << c.name;
    }
}

// A key is made once per form and then serves the padding test and the reading both; it reads only the file
// whose salt it was made from.
TEST(FileKey, TestsAndReadsItsOwnFileOnly)
{
    const std::string text = "the text, of more than one block";
    Bytes one, other;
    ASSERT_EQ(SealBytes(FromString(text), "pw", one), 0);
    ASSERT_EQ(SealBytes(FromString(text), "pw", other), 0);
    // Two blocks, because in CBC the next to last block serves as the IV of the last. That is
    // enough to test a key's padding without decrypting the file from its start.
    const unsigned char* tail = one.data() + one.size() - 2 * kBlockLength;
    for (KeyForm form : kKeyForms)
    {
        FileKey key;
        ASSERT_TRUE(key.Derive(one.data(), reinterpret_cast<const unsigned char*>("pw"), 2, form));
        EXPECT_EQ(key.Form(), form);
        // The file from SealBytes is in the MD5 form, so only that key is expected to open it.
        // Keys of the other forms are tried on the foreign salt alone.
        const bool own = form == KeyForm::kMd5;
        std::string got;
        if (own)
        {
            EXPECT_TRUE(LastBlockFits(key, tail, 2 * kBlockLength));
            EXPECT_EQ(ReadWith(one, key, got), UnsealResult::kDone);
            EXPECT_EQ(got, text);
        }
        // Another file's salt: no key of this one opens it.
        EXPECT_EQ(ReadWith(other, key, got), UnsealResult::kWrongPassword);
        EXPECT_TRUE(got.empty());
    }
    FileKey none;
    // Differs from the magic in the eighth byte only, which shows that all eight are compared.
    // After the refusal the key stays unusable, as the next check shows.
    EXPECT_FALSE(none.Derive(FromString("Salted_!12345678").data(), nullptr, 0, KeyForm::kMd5));
    EXPECT_FALSE(LastBlockFits(none, tail, 2 * kBlockLength));
}

// The PBKDF2 form's key and IV are OpenSSL's own PKCS5_PBKDF2_HMAC over SHA-256, for passwords on either side of
// the 64 bytes from which HMAC hashes its key first, and for salts of every byte.
TEST(FileKey, DerivesThePbkdf2FormAsOpenSslDoes)
{
    const std::string text = "the text, of more than one block";
    for (size_t length : {0, 1, 14, 63, 64, 65, 200})
        for (const char* salt : {"0000000000000000", "ffffffffffffffff", "a0b1c2d3e4f50617"})
        {
            SCOPED_TRACE(testing::Message() << length << "-byte password, salt " << salt);
            Bytes password(length);
            for (size_t i = 0; i < length; ++i)
                password[i] = static_cast<unsigned char>(0x80 + 37 * i);
            // One derivation of 48 bytes supplies the key in the first 32 and the IV in the last
            // 16.
            Bytes file = FromString("Salted__"), both(48);
            Bytes saltBytes = FromHex(salt);
            file.insert(file.end(), saltBytes.begin(), saltBytes.end());
            ASSERT_EQ(PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(length),
                                        saltBytes.data(), 8, kPbkdf2Iterations, EVP_sha256(), 48, both.data()),
                      1);
            EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
            // The text is 32 bytes, two full blocks, so padding adds a third and the room of 48 is
            // used to the end.
            Bytes body(text.size() + 16);
            int n = 0, m = 0;
            Bytes plain = FromString(text);
            ASSERT_TRUE(EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, both.data(), both.data() + 32) == 1 &&
                        EVP_EncryptUpdate(ctx, body.data(), &n, plain.data(), static_cast<int>(plain.size())) == 1 &&
                        EVP_EncryptFinal_ex(ctx, body.data() + n, &m) == 1);
            EVP_CIPHER_CTX_free(ctx);
            file.insert(file.end(), body.begin(), body.begin() + n + m);

            FileKey key;
            // Derive takes the salt from the file's header, so the header has to be in place
            // before this call.
            ASSERT_TRUE(key.Derive(file.data(), password.data(), static_cast<int>(length), KeyForm::kPbkdf2));
            EXPECT_TRUE(LastBlockFits(key, file.data() + file.size() - 2 * kBlockLength, 2 * kBlockLength));
            std::string got;
            EXPECT_EQ(ReadWith(file, key, got), UnsealResult::kDone);
            EXPECT_EQ(got, text);
        }
}

// Both directions with the CLI, for every password and length of the table.
TEST(Interop, CliAndProgramOpenEachOthersFiles)
{
    TempDir dir;
    const std::string passwords[] = {"", "ascii-Password_1", "pässwörd", "秘密", LongPassword()};
    const size_t lengths[] = {0, 1, 15, 16, 17, 1u << 20};
    for (const std::string& pw : passwords)
    {
        for (size_t n : lengths)
        {
            SCOPED_TRACE("password of " + std::to_string(pw.size()) + " bytes, " + std::to_string(n) + " bytes");
            Bytes plain(n);
            // The step 131 is odd, so the pattern runs through all 256 byte values before it
            // repeats: 7, 138, 13 and so on. Zeros and line ends are among them in the longest
            // case.
            for (size_t i = 0; i < n; ++i)
                plain[i] = static_cast<unsigned char>((i * 131 + 7) & 0xff);

            Bytes sealed;
            ASSERT_EQ(SealBytes(plain, pw, sealed), 0);
            WriteBytes(dir.Path("ours.txts"), sealed);
            // Stops the test on failure; otherwise the next line could compare with the output of
            // an earlier round, since the rounds share file names.
            ASSERT_TRUE(OpensslEnc(true, pw, dir.Path("ours.txts"), dir.Path("ours.out")));
            EXPECT_EQ(ReadBytes(dir.Path("ours.out")), plain);

            WriteBytes(dir.Path("plain.in"), plain);
            ASSERT_TRUE(OpensslEnc(false, pw, dir.Path("plain.in"), dir.Path("cli.txts")));
            Bytes back;
            // The command line draws a salt of its own, so the two sealed files differ and only
            // the opened text can be compared.
            ASSERT_EQ(UnsealBytes(ReadBytes(dir.Path("cli.txts")), pw, back), 0);
            EXPECT_EQ(back, plain);
        }
    }
}

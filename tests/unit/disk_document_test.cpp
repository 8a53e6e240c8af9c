// The document on disk: what opening comes to, and the forms a file is read in. No display, no window: the window
// only puts these results into words.
#include "document/disk_document.h"
#include "document_support.h"
#include "sealed_support.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

TEST(DiskDocument, OpeningNamesWhyAFileCannotBeADocument)
{
    TempDir dir;
    struct Case
    {
        std::string name, path, password;
        Cause cause;
    };
    std::vector<Case> cases;
    auto sealedPlain = [&](const std::string& name, const Bytes& plain) {
        cases.push_back({name, CliSealed(dir, name, plain, "pw"), "pw", DocumentResult::kNotText});
    };
    sealedPlain("overlong", {'a', 0xc0, 0xaf, 'b'});
    sealedPlain("lone surrogate", {'a', 0xed, 0xa0, 0x80, 'b'});
    sealedPlain("surrogate pair as two sequences", {0xed, 0xa0, 0xbd, 0xed, 0xb8, 0x80});
    sealedPlain("beyond U+10FFFF", {0xf4, 0x90, 0x80, 0x80});
    sealedPlain("five-byte form", {0xf8, 0x88, 0x80, 0x80, 0x80});
    sealedPlain("overlong three-byte", {0xe0, 0x80, 0xaf});
    sealedPlain("cut sequence", {'a', 0xe3, 0x81});
    sealedPlain("stray continuation", {0x80, 'a'});
    sealedPlain("embedded NUL", {'a', 0x00, 'b'});
    sealedPlain("only NUL", {0x00});
    sealedPlain("Shift_JIS", {0x93, 0xfa, 0x96, 0x7b, 0x8c, 0xea});

    WriteBytes(dir.Path("plain.txt"), FromString("just some plain text, never sealed, long enough"));
    cases.push_back({"not sealed", dir.Path("plain.txt"), "pw", DocumentResult::kNotSealed});
    Bytes good = ReadBytes(CliSealed(dir, "good", FromString("forty-eight bytes of text to fill three blocks!!"), "pw"));
    WriteBytes(dir.Path("cut.txts"), Bytes(good.begin(), good.end() - 16));
    cases.push_back({"truncated at a block edge", dir.Path("cut.txts"), "pw", DocumentResult::kWrongPassword});
    // (Cut short in the middle of a block, a file gives back what is left: damaged_test.cpp.)
    WriteBytes(dir.Path("header.txts"), Bytes(good.begin(), good.begin() + 16));
    cases.push_back({"header alone", dir.Path("header.txts"), "pw", DocumentResult::kNotSealed});
    cases.push_back({"wrong password", dir.Path("good"), "PW", DocumentResult::kWrongPassword});
    WriteBytes(dir.Path("empty.txts"), {});
    cases.push_back({"empty file", dir.Path("empty.txts"), "pw", DocumentResult::kNotSealed});

    mkdir(dir.Path("folder.txts").c_str(), 0755);
    cases.push_back({"folder", dir.Path("folder.txts"), "pw", DocumentResult::kNotAFile});
    // Nobody writes to the pipe: a blocking open or read would never return.
    mkfifo(dir.Path("pipe.txts").c_str(), 0600);
    cases.push_back({"pipe", dir.Path("pipe.txts"), "pw", DocumentResult::kNotAFile});
    cases.push_back({"device", "/dev/zero", "pw", DocumentResult::kNotAFile});
    cases.push_back({"missing", dir.Path("missing.txts"), "pw", DocumentResult::kMissing});
    cases.push_back({"missing folder", dir.Path("nowhere/x.txts"), "pw", DocumentResult::kMissing});
    cases.push_back({"file as folder", dir.Path("good/x.txts"), "pw", DocumentResult::kMissing});
    cases.push_back({"empty path", "", "pw", DocumentResult::kMissing});
    // Sparse files: nothing on disk, and nothing of them is read beyond the header.
    for (long long size : {kLargestSealedFile + 16, (1LL << 31) + 16})
    {
        std::string name = dir.Path("large" + std::to_string(size));
        WriteBytes(name, FromString("S"));
        EXPECT_EQ(truncate(name.c_str(), size), 0);
        cases.push_back({"large and not sealed " + std::to_string(size), name, "pw", DocumentResult::kNotSealed});
    }

    for (const Case& c : cases)
    {
        DiskDocument document;
        ASSERT_TRUE(Save(document, dir.Path("current.txts"), "current", "mine").Done());
        EXPECT_EQ(Open(document, c.path, c.password).cause, c.cause) << c.name;
        // The document stays what it was.
        EXPECT_EQ(document.Path(), dir.Path("current.txts")) << c.name;
        EXPECT_TRUE(document.Password() == Secret("mine")) << c.name;
    }
}

TEST(DiskDocument, OpeningAdoptsPathPasswordAndTheFileAsItWas)
{
    TempDir dir;
    std::string path = CliSealed(dir, "doc.txts", FromString("日本語のテキスト\n"), "pässwörd");
    DiskDocument document;
    std::string text;
    ASSERT_TRUE(Open(document, path, "pässwörd", &text).Done());
    EXPECT_EQ(text, "日本語のテキスト\n");
    EXPECT_EQ(document.Path(), path);
    EXPECT_TRUE(document.Password() == Secret("pässwörd"));
    DiskDocument::SavePlan plan = document.PlanSave();
    EXPECT_EQ(plan.path, path);
    EXPECT_FALSE(plan.changedOnDisk);
    EXPECT_TRUE(plan.followLinks);

    document.Clear();
    EXPECT_FALSE(document.Named());
    EXPECT_TRUE(document.Password().empty());
}

// The file examined before the prompt is the file read after it, whatever was put at its name meanwhile.
TEST(DiskDocument, TheFileExaminedIsTheFileRead)
{
    TempDir dir;
    std::string path = CliSealed(dir, "doc.txts", FromString("examined"), "pw");
    DocumentFile file;
    ASSERT_TRUE(file.Examine(path).Done());
    ASSERT_EQ(rename(path.c_str(), dir.Path("moved.txts").c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    DiskDocument document;
    std::string read;
    ASSERT_TRUE(document.Open(file, "pw", [&](const char* p, size_t n) {
        read.append(p, n);
        return true;
    }).Done());
    EXPECT_EQ(read, "examined");
}

// Every form openssl enc -aes-256-cbc makes of the container opens, and stays in its form when saved again, so the
// user's own command still reads it.
TEST(DiskDocument, EveryFormTheCliMakesOpensAndIsSavedInItsForm)
{
    TempDir dir;
    const struct
    {
        const char* options;
        KeyForm form;
    } forms[] = {{"-md md5", KeyForm::kMd5}, {"", KeyForm::kSha256}, {"-md sha256", KeyForm::kSha256},
                 {"-pbkdf2", KeyForm::kPbkdf2}, {"-pbkdf2 -iter 10000 -md sha256", KeyForm::kPbkdf2},
                 // Armoured: the same in base64 text, in lines of 64 characters.
                 {"-md md5 -a", KeyForm::kMd5}, {"-a", KeyForm::kSha256}, {"-pbkdf2 -a", KeyForm::kPbkdf2}};
    std::string manyBlocks;
    while (manyBlocks.size() < 70000)
        manyBlocks += "一行のテキスト, line of text\n";
    const std::pair<const char*, std::string> texts[] = {
        {"ASCII", "plain ASCII text"}, {"Japanese", "日本語のテキスト\n二行目"}, {"empty", ""},
        {"one block", "fifteen bytes!!"}, {"a full block", "sixteen bytes!!!"}, {"many blocks", manyBlocks}};
    const std::string passwords[] = {"pw", "日本語のパスワード"};
    // Saved under a fixed salt, so that the wrong password below meets the same bytes in every run: a short
    // file's padding and first bytes can pass for text under a wrong key about once in a thousand tries.
    sealed_testing::SetSaltSource([](unsigned char* salt, int length) {
        std::fill(salt, salt + length, static_cast<unsigned char>(0x5a));
        return 1;
    });
    for (const auto& f : forms)
        for (const auto& [name, text] : texts)
            for (const std::string& password : passwords)
            {
                SCOPED_TRACE(std::string(f.options) + ", " + name + ", " + password);
                std::string path = dir.Path("doc.txts");
                WriteBytes(dir.Path("in"), FromString(text));
                ASSERT_TRUE(OpensslEnc(false, password, dir.Path("in"), path, f.options));
                DiskDocument document;
                std::string read;
                ASSERT_TRUE(Open(document, path, password, &read).Done());
                EXPECT_EQ(read, text);
                EXPECT_EQ(document.Form(), f.form);
                std::string edited = text + " (edited)";
                ASSERT_TRUE(Save(document, path, edited, password).Done());
                ASSERT_TRUE(OpensslEnc(true, password, path, dir.Path("out"), f.options));
                Bytes back = ReadBytes(dir.Path("out"));
                EXPECT_EQ(std::string(back.begin(), back.end()), edited);
                // Armoured, it is written as openssl writes it: lines of 64 characters, the last one ending too.
                Bytes saved = ReadBytes(path);
                if (std::string(f.options).find("-a") != std::string::npos)
                {
                    EXPECT_TRUE(LooksArmoured(saved.data(), saved.size()));
                    std::string lines(saved.begin(), saved.end());
                    EXPECT_EQ(lines.back(), '\n');
                    for (size_t at = 0, next; (next = lines.find('\n', at)) != std::string::npos; at = next + 1)
                        EXPECT_TRUE(next - at == 64 || next + 1 == lines.size()) << next - at;
                }
                else
                    EXPECT_TRUE(HasMagic(saved.data()));
                // A wrong password fails in every form, and says so.
                EXPECT_EQ(Open(document, path, password + "x").cause, DocumentResult::kWrongPassword);
            }
    sealed_testing::SetSaltSource(nullptr);
    // A new document is sealed in the program's own form.
    DiskDocument fresh;
    EXPECT_EQ(fresh.Form(), KeyForm::kMd5);
    ASSERT_TRUE(Save(fresh, dir.Path("new.txts"), "new", "pw").Done());
    EXPECT_EQ(CliText(dir, dir.Path("new.txts"), "pw"), "new");
}

// crypto-js's AES.encrypt(text, passphrase).toString() is the same container on one line of base64: it opens,
// and is saved again on one line with no break after it, which crypto-js reads (as openssl does with -A).
TEST(DiskDocument, ANoteSealedByCryptoJsOpensAndStaysOnOneLine)
{
    TempDir dir;
    std::string path = dir.Path("cryptojs.txts");
    WriteBytes(path, ReadBytes(Vector("cryptojs.txts")));
    DiskDocument document;
    std::string read;
    ASSERT_TRUE(Open(document, path, "秘密 pw", &read).Done());
    Bytes plain = ReadBytes(Vector("cryptojs_plain.txt"));
    EXPECT_EQ(read, std::string(plain.begin(), plain.end()));
    EXPECT_EQ(document.Armoured().lineLength, 0u);
    std::string edited = read + "\n" + std::string(200, 'x');
    ASSERT_TRUE(Save(document, path, edited, "秘密 pw").Done());
    Bytes saved = ReadBytes(path);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 0);
    ASSERT_TRUE(OpensslEnc(true, "秘密 pw", path, dir.Path("out"), "-md md5 -a -A"));
    EXPECT_EQ(ReadBytes(dir.Path("out")), FromString(edited));
    // Where Node.js has crypto-js (NODE_PATH), crypto-js itself reads the saved note.
    setenv("QV_TEST_PASS", "秘密 pw", 1);
    std::string node = "node -e 'const C = require(\"crypto-js\"), fs = require(\"fs\"); "
                       "process.stdout.write(C.AES.decrypt(fs.readFileSync(process.argv[1], \"utf8\"), "
                       "process.env.QV_TEST_PASS).toString(C.enc.Utf8))' '" + path + "' > '" + dir.Path("node.out") +
                       "' 2>/dev/null";
    if (std::system("node -e 'require(\"crypto-js\")' 2>/dev/null") == 0)
    {
        EXPECT_EQ(std::system(node.c_str()), 0);
        EXPECT_EQ(ReadBytes(dir.Path("node.out")), FromString(edited));
    }
    unsetenv("QV_TEST_PASS");
}

// Short texts whose one block passes in two forms, as UTF-8 in both: openssl's default form's text against
// control characters in the program's own, and a PIN with a DEL typed into it against a person's characters. A
// few bytes do not decide which of two readings is the text (the second opened as garbage 7 times in 111), so
// neither file is opened in a guessed form; the message says how to read it with openssl.
TEST(DiskDocument, AShortTextThatTwoFormsReadAsUtf8IsNotOpenedOnAGuess)
{
    for (const char* vector : {"two_forms.txts", "pin_del.txts"})
    {
        DiskDocument document;
        EXPECT_EQ(Open(document, Vector(vector), "4711").cause, Cause::kFormUnclear) << vector;
        EXPECT_FALSE(document.Named());
    }
}

TEST(DiskDocument, AFormIsChosenOnlyWhereItsTextDecides)
{
    const DocumentResult done, notText(Cause::kNotText), wrong(Cause::kWrongPassword), failed(Cause::kReadFailed, EIO);
    const size_t many = kDecidingBytes, few = kDecidingBytes - 1;
    const FormReading md5Text{KeyForm::kMd5, done, true, many}, md5Controls{KeyForm::kMd5, done, false, many},
        md5NotText{KeyForm::kMd5, notText}, md5Wrong{KeyForm::kMd5, wrong}, sha{KeyForm::kSha256, done, true, many},
        shaControls{KeyForm::kSha256, done, false, many}, shaWrong{KeyForm::kSha256, wrong},
        pbkdf2{KeyForm::kPbkdf2, done, true, many}, pbkdf2Failed{KeyForm::kPbkdf2, failed},
        md5FewControls{KeyForm::kMd5, done, false, few}, shaFew{KeyForm::kSha256, done, true, few},
        shaFewControls{KeyForm::kSha256, done, false, few};
    const struct
    {
        const char* what;
        std::vector<FormReading> readings;
        Cause cause;
        KeyForm chosen;
    } cases[] = {
        {"text against control characters", {md5Controls, sha}, Cause::kDone, KeyForm::kSha256},
        {"text against no UTF-8", {md5NotText, sha}, Cause::kDone, KeyForm::kSha256},
        {"the only UTF-8, with control characters", {md5NotText, shaControls}, Cause::kDone, KeyForm::kSha256},
        {"the only UTF-8, of a few bytes", {md5NotText, shaFewControls}, Cause::kDone, KeyForm::kSha256},
        {"text against a wrong key", {md5Text, shaWrong}, Cause::kDone, KeyForm::kMd5},
        {"text against control characters, of a few bytes", {md5FewControls, shaFew}, Cause::kFormUnclear, KeyForm::kMd5},
        {"control characters against text, of a few bytes", {md5Text, shaFewControls}, Cause::kFormUnclear, KeyForm::kMd5},
        {"two texts", {md5Text, sha}, Cause::kFormUnclear, KeyForm::kMd5},
        {"two texts of three", {md5Controls, sha, pbkdf2}, Cause::kFormUnclear, KeyForm::kMd5},
        {"two with control characters", {md5Controls, shaControls}, Cause::kFormUnclear, KeyForm::kMd5},
        {"another encoding", {md5NotText, shaWrong}, Cause::kNotText, KeyForm::kMd5},
        {"no form", {md5Wrong, shaWrong}, Cause::kWrongPassword, KeyForm::kMd5},
        {"a failed read", {md5Text, pbkdf2Failed}, Cause::kReadFailed, KeyForm::kMd5},
    };
    for (const auto& c : cases)
    {
        size_t chosen = 0;
        EXPECT_EQ(ChooseForm(c.readings, chosen).cause, c.cause) << c.what;
        EXPECT_EQ(c.readings[chosen].form, c.chosen) << c.what;
    }
}

TEST(DiskDocument, OnlyTabsAndLineAndPageBreaksAreTextAmongControls)
{
    for (const char* text : {"", "plain", "tab\tline\nreturn\r\nform\fvertical\v", "日本語", "\xc2\xa0nbsp"})
        EXPECT_TRUE(OnlyTextCharacters(text, strlen(text))) << text;
    for (const char* text : {"\x01", "bell\a", "escape\x1b[0m", "\x1d", "del\x7f", "c1\xc2\x85", "\xc2\x9f"})
        EXPECT_FALSE(OnlyTextCharacters(text, strlen(text))) << text;
}

// With the right password, a file in a form this program does not read is told as a wrong password or a form it
// does not read (the window's words say both), and a text in UTF-16 as a text in another encoding.
TEST(DiskDocument, WhatTheRightPasswordCannotReadIsToldForWhatItIs)
{
    TempDir dir;
    std::string text = "日本語のメモ、秘密の番号 1234\n";
    for (const char* options : {"-pbkdf2 -iter 100000", "-iter 1", "-md sha1", "-md sha512"})
    {
        WriteBytes(dir.Path("in"), FromString(text));
        ASSERT_TRUE(OpensslEnc(false, "pw", dir.Path("in"), dir.Path("form.txts"), options));
        DiskDocument document;
        EXPECT_EQ(Open(document, dir.Path("form.txts"), "pw").cause, Cause::kWrongPassword) << options;
    }
    // "七万円の秘密" in UTF-16, little and big endian, each behind its byte order mark: its bytes hold control
    // characters, as a wrong key's do.
    const Bytes utf16[] = {FromHex("fffe034e074e86516e30d879c65b"), FromHex("feff4e034e075186306e79d85bc6")};
    for (const Bytes& encoded : utf16)
    {
        DiskDocument document;
        DocumentResult opened = Open(document, CliSealed(dir, "utf16.txts", encoded, "pw"), "pw");
        EXPECT_EQ(opened.cause, Cause::kNotText);
        // Named, for the message that tells how to convert it, with the form openssl is to read it in.
        EXPECT_EQ(opened.encoding, OtherEncoding::kUtf16);
        EXPECT_EQ(opened.form, KeyForm::kMd5);
    }
}

// Wrong passwords whose last block passes the padding check by chance are still wrong passwords, not text in
// another encoding.
TEST(DiskDocument, AWrongPasswordWithPaddingThatHoldsIsStillAWrongPassword)
{
    std::ifstream list(Vector("padding_passwords.txt"));
    std::string pw;
    int count = 0;
    while (std::getline(list, pw))
    {
        DiskDocument document;
        EXPECT_EQ(Open(document, Vector("padding.txts"), pw).cause, DocumentResult::kWrongPassword) << pw;
        ++count;
    }
    EXPECT_GE(count, 3);
}

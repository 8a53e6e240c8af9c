// The document on disk: what opening and saving come to, and the rules that keep a user's files safe. No
// display, no window: the window only puts these results into words.
#include "document/disk_document.h"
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

namespace
{
using Cause = DocumentResult::Cause;

std::string CliSealed(const TempDir& dir, const std::string& name, const Bytes& plain, const std::string& password)
{
    WriteBytes(dir.Path(name + ".in"), plain);
    EXPECT_TRUE(OpensslEnc(false, password, dir.Path(name + ".in"), dir.Path(name)));
    return dir.Path(name);
}

std::string CliText(const TempDir& dir, const std::string& path, const std::string& password)
{
    if (!OpensslEnc(true, password, path, dir.Path("cli.out")))
        return "<refused>";
    Bytes b = ReadBytes(dir.Path("cli.out"));
    return std::string(b.begin(), b.end());
}

// Examines and opens path as the window does; the text read (only what a successful open gave).
DocumentResult Open(DiskDocument& document, const std::string& path, const std::string& password,
                    std::string* text = nullptr)
{
    DocumentFile file;
    DocumentResult examined = file.Examine(path);
    if (!examined.Done())
        return examined;
    std::string read;
    DocumentResult opened = document.Open(file, Secret(password.data(), password.size()), [&](const char* p, size_t n) {
        read.append(p, n);
        return true;
    });
    if (opened.Done() && text)
        *text = read;
    return opened;
}

DocumentResult Save(DiskDocument& document, const std::string& path, const std::string& text,
                    const std::string& password, bool followLinks = true)
{
    return document.Save(path, Secret(password.data(), password.size()), OnePiece(text.data(), text.size()),
                         followLinks);
}
}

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
    WriteBytes(dir.Path("mid.txts"), Bytes(good.begin(), good.end() - 3));
    cases.push_back({"truncated mid-block", dir.Path("mid.txts"), "pw", DocumentResult::kNotSealed});
    WriteBytes(dir.Path("header.txts"), Bytes(good.begin(), good.begin() + 16));
    cases.push_back({"header alone", dir.Path("header.txts"), "pw", DocumentResult::kNotSealed});
    cases.push_back({"wrong password", dir.Path("good"), "PW", DocumentResult::kWrongPassword});
    WriteBytes(dir.Path("empty.txts"), {});
    cases.push_back({"empty file", dir.Path("empty.txts"), "pw", DocumentResult::kNotSealed});

    mkdir(dir.Path("folder.txts").c_str(), 0755);
    cases.push_back({"folder", dir.Path("folder.txts"), "pw", DocumentResult::kNotRegularFile});
    // Nobody writes to the pipe: a blocking open or read would never return.
    mkfifo(dir.Path("pipe.txts").c_str(), 0600);
    cases.push_back({"pipe", dir.Path("pipe.txts"), "pw", DocumentResult::kNotRegularFile});
    cases.push_back({"device", "/dev/zero", "pw", DocumentResult::kNotRegularFile});
    cases.push_back({"missing", dir.Path("missing.txts"), "pw", DocumentResult::kNotRegularFile});
    cases.push_back({"missing folder", dir.Path("nowhere/x.txts"), "pw", DocumentResult::kNotRegularFile});
    cases.push_back({"file as folder", dir.Path("good/x.txts"), "pw", DocumentResult::kNotRegularFile});
    cases.push_back({"empty path", "", "pw", DocumentResult::kNotRegularFile});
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
    bool followLinks = false;
    EXPECT_TRUE(document.MayReplace(path, followLinks).Done());
    EXPECT_TRUE(followLinks);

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

TEST(DiskDocument, AFileChangedReplacedOrSwappedForALinkIsNotOverwrittenUnasked)
{
    TempDir dir;
    std::string path = dir.Path("doc.txts"), secret = dir.Path("private.key");
    WriteBytes(secret, FromString("the user's own private file"));
    struct Case
    {
        const char* name;
        std::function<void()> meanwhile;
        bool followLinks;  // whether a link then found at the path may be followed
    } cases[] = {
        {"written by another", [&] { ASSERT_TRUE(WriteSealedFile(path, "theirs", "other")); }, true},
        {"replaced by another file",
         [&] {
             WriteBytes(dir.Path("new"), FromString("another file"));
             ASSERT_EQ(rename(dir.Path("new").c_str(), path.c_str()), 0);
         },
         true},
        {"swapped for a link",
         [&] {
             ASSERT_EQ(unlink(path.c_str()), 0);
             ASSERT_EQ(symlink(secret.c_str(), path.c_str()), 0);
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        unlink(path.c_str());
        DiskDocument document;
        ASSERT_TRUE(Save(document, path, "mine", "pw").Done());
        c.meanwhile();
        bool followLinks = !c.followLinks;
        EXPECT_EQ(document.MayReplace(path, followLinks).cause, DocumentResult::kChangedOnDisk);
        EXPECT_EQ(followLinks, c.followLinks);
        // Told to go ahead, the save replaces what is at the path and never writes through a new link.
        ASSERT_TRUE(Save(document, path, "mine again", "pw", followLinks).Done());
        EXPECT_EQ(ReadBytes(secret), FromString("the user's own private file"));
        EXPECT_EQ(CliText(dir, path, "pw"), "mine again");
        EXPECT_TRUE(document.MayReplace(path, followLinks).Done());
    }
}

TEST(DiskDocument, EachFailingWriteStepKeepsTheOldFileAndSaysWhere)
{
    using Ops = sealed_testing::FileOps;
    struct Case
    {
        const char* name;
        Ops ops;
        WriteFailure::Step step;
        int error;
    } cases[] = {
        {"no room for an unnamed file", Ops{FailUnnamed, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
         WriteFailure::kCreate, ENOSPC},
        {"no named file where there are no unnamed ones", Ops{NoUnnamedFiles, FailCreate, nullptr, nullptr, nullptr, nullptr, nullptr},
         WriteFailure::kCreate, EACCES},
        {"disk full at once", Ops{nullptr, nullptr, nullptr, FailWrite, nullptr, nullptr, nullptr}, WriteFailure::kWrite, ENOSPC},
        {"disk full halfway", Ops{nullptr, nullptr, nullptr, ShortWrite, nullptr, nullptr, nullptr}, WriteFailure::kWrite, ENOSPC},
        {"flush fails", Ops{nullptr, nullptr, nullptr, nullptr, FailSync, nullptr, nullptr}, WriteFailure::kSync, EIO},
        {"naming fails", Ops{nullptr, nullptr, FailLink, nullptr, nullptr, nullptr, nullptr}, WriteFailure::kName, EIO},
        {"renaming fails", Ops{nullptr, nullptr, nullptr, nullptr, nullptr, FailRename, nullptr}, WriteFailure::kRename, EXDEV},
        {"renaming a named file fails", Ops{NoUnnamedFiles, nullptr, nullptr, nullptr, nullptr, FailRename, nullptr},
         WriteFailure::kRename, EXDEV},
        {"named file, disk full", Ops{NoUnnamedFiles, nullptr, nullptr, FailWrite, nullptr, nullptr, nullptr},
         WriteFailure::kWrite, ENOSPC},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.Path("doc.txts");
        DiskDocument document;
        ASSERT_TRUE(Save(document, path, "old text", "pw").Done());
        Bytes before = ReadBytes(path);
        DocumentResult result;
        {
            FileOpsGuard failing(c.ops);
            result = Save(document, dir.Path("other.txts"), std::string(5000, 'n'), "new");
        }
        EXPECT_EQ(result.cause, DocumentResult::kWriteFailed);
        EXPECT_EQ(result.write.step, c.step);
        EXPECT_EQ(result.error, c.error);
        {
            FileOpsGuard failing(c.ops);
            EXPECT_FALSE(Save(document, path, std::string(5000, 'n'), "pw").Done());
        }
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"doc.txts"});
        // The document is still the old file, under the old password.
        EXPECT_EQ(document.Path(), path);
        EXPECT_TRUE(document.Password() == Secret("pw"));
        EXPECT_EQ(CliText(dir, path, "pw"), "old text");
    }
}

TEST(DiskDocument, WhatCannotTakeTheFilesPlaceIsAFailureNotALoss)
{
    TempDir dir;
    mkdir(dir.Path("folder.txts").c_str(), 0755);
    DiskDocument document;
    DocumentResult result = Save(document, dir.Path("folder.txts"), "text", "pw");
    EXPECT_EQ(result.cause, DocumentResult::kWriteFailed);
    EXPECT_EQ(result.write.step, WriteFailure::kFolder);
    EXPECT_EQ(result.error, EISDIR);
    result = Save(document, dir.Path("nowhere/doc.txts"), "text", "pw");
    EXPECT_EQ(result.write.step, WriteFailure::kFolder);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_FALSE(document.Named());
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
                 {"-pbkdf2", KeyForm::kPbkdf2}, {"-pbkdf2 -iter 10000 -md sha256", KeyForm::kPbkdf2}};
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

// A short text in openssl's default form whose one block also passes in the program's own form, as UTF-8 full of
// control characters: it opens as the text it is, and is saved again in its own form.
TEST(DiskDocument, AShortTextThatTwoFormsCanReadOpensInTheFormWhoseTextIsText)
{
    TempDir dir;
    std::string path = dir.Path("pin.txts");
    WriteBytes(path, ReadBytes(Vector("two_forms.txts")));
    DiskDocument document;
    std::string read;
    ASSERT_TRUE(Open(document, path, "4711", &read).Done());
    EXPECT_EQ(read, "1234-5678-9012!");
    EXPECT_EQ(document.Form(), KeyForm::kSha256);
    ASSERT_TRUE(Save(document, path, read + "3", "4711").Done());
    ASSERT_TRUE(OpensslEnc(true, "4711", path, dir.Path("out"), "-md sha256"));
    EXPECT_EQ(ReadBytes(dir.Path("out")), FromString("1234-5678-9012!3"));
}

TEST(DiskDocument, AFormIsChosenOnlyWhereItsTextDecides)
{
    const DocumentResult done, notText(Cause::kNotText), wrong(Cause::kWrongPassword), failed(Cause::kReadFailed, EIO);
    const FormReading md5Text{KeyForm::kMd5, done, true}, md5Controls{KeyForm::kMd5, done, false},
        md5NotText{KeyForm::kMd5, notText}, md5Wrong{KeyForm::kMd5, wrong}, sha{KeyForm::kSha256, done, true},
        shaControls{KeyForm::kSha256, done, false}, shaWrong{KeyForm::kSha256, wrong},
        pbkdf2{KeyForm::kPbkdf2, done, true}, pbkdf2Failed{KeyForm::kPbkdf2, failed};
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
        {"text against a wrong key", {md5Text, shaWrong}, Cause::kDone, KeyForm::kMd5},
        {"two texts", {md5Text, sha}, Cause::kFormUnclear, KeyForm::kMd5},
        {"two texts of three", {md5Controls, sha, pbkdf2}, Cause::kFormUnclear, KeyForm::kMd5},
        {"two with control characters", {md5Controls, shaControls}, Cause::kFormUnclear, KeyForm::kMd5},
        {"another encoding", {md5NotText, shaWrong}, Cause::kNotText, KeyForm::kMd5},
        {"no form", {md5Wrong, shaWrong}, Cause::kWrongPassword, KeyForm::kMd5},
        {"a failed read", {md5Text, pbkdf2Failed}, Cause::kReadFailed, KeyForm::kMd5},
    };
    for (const auto& c : cases)
    {
        KeyForm chosen = KeyForm::kMd5;
        EXPECT_EQ(ChooseForm(c.readings, chosen).cause, c.cause) << c.what;
        EXPECT_EQ(chosen, c.chosen) << c.what;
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
        EXPECT_EQ(Open(document, CliSealed(dir, "utf16.txts", encoded, "pw"), "pw").cause, Cause::kNotText);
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

TEST(DiskDocument, WhatAPersonDidToProtectAFileIsSeenAndKept)
{
    TempDir dir;
    std::string path = dir.Path("doc.txts");
    DiskDocument document;
    ASSERT_TRUE(Save(document, path, "text", "pw").Done());
    EXPECT_FALSE(DiskDocument::ProtectionOf(path).readOnly);
    EXPECT_FALSE(DiskDocument::ProtectionOf(path).otherLinks);
    EXPECT_FALSE(DiskDocument::ProtectionOf(dir.Path("missing")).readOnly);

    // An attribute and an access list of the person's: the replaced file keeps both, and its mode.
    ASSERT_EQ(setxattr(path.c_str(), "user.origin", "mine", 4, 0), 0);
    bool acl = std::system(("setfacl -m u:nobody:r '" + path + "' 2>/dev/null").c_str()) == 0;
    ASSERT_EQ(chmod(path.c_str(), 0400), 0);
    EXPECT_TRUE(DiskDocument::ProtectionOf(path).readOnly);
    ASSERT_TRUE(Save(document, path, "again", "pw").Done());
    char value[16] = {};
    EXPECT_EQ(getxattr(path.c_str(), "user.origin", value, sizeof value), 4);
    EXPECT_STREQ(value, "mine");
    if (acl)
    {
        EXPECT_GT(getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0), 0);
    }
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0400u);
    EXPECT_EQ(CliText(dir, path, "pw"), "again");

    ASSERT_EQ(link(path.c_str(), dir.Path("other name").c_str()), 0);
    EXPECT_TRUE(DiskDocument::ProtectionOf(path).otherLinks);
}

// In a sticky folder everyone may write (/tmp), another user's link is followed by nobody but its owner: the kernel
// refuses, and so does a save, even one that was asked to follow links.
TEST(DiskDocument, AnotherUsersLinkInASharedFolderIsNeverFollowed)
{
    char setting = '0';
    std::ifstream("/proc/sys/fs/protected_symlinks") >> setting;
    if (geteuid() != 0 || setting == '0')
        GTEST_SKIP() << "needs root (to give the link to another user) and protected links";
    TempDir dir;
    std::string shared = dir.Path("shared"), victim = dir.Path("precious.txt"), link = shared + "/plan.txts";
    ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    WriteBytes(victim, FromString("root's own file"));
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    EXPECT_LT(open(link.c_str(), O_RDONLY), 0);

    DiskDocument document;
    DocumentResult saved = Save(document, link, "plan", "pw", true);
    EXPECT_EQ(saved.cause, Cause::kWriteFailed);
    EXPECT_EQ(saved.error, EACCES);
    EXPECT_EQ(ReadBytes(victim), FromString("root's own file"));
}

// Whoever may not write a file itself is asked before it is replaced, even where the folder would let them
// replace it; a replacement that would take the file from another user says whose it is.
TEST(DiskDocument, AFileThisUserMayNotWriteOrDoesNotOwnIsProtected)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to make files of two users";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const uid_t kNobody = 65534;
    struct Case
    {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool readOnly;       // for the other user
        bool named;          // the owner named to the other user
        bool readOnlyToRoot;
    } cases[] = {
        {"root's, 0644", 0, 0644, true, true, false},
        {"root's, 0666", 0, 0666, false, true, false},
        {"root's, 0444", 0, 0444, true, true, true},
        {"the user's own, 0644", kNobody, 0644, false, false, false},
        {"the user's own, 0444", kNobody, 0444, true, false, true},
    };
    for (const Case& c : cases)
    {
        std::string path = dir.Path(c.name);
        WriteBytes(path, FromString("sealed"));
        ASSERT_EQ(chown(path.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        EXPECT_EQ(DiskDocument::ProtectionOf(path).readOnly, c.readOnlyToRoot) << c.name;
        EXPECT_EQ(DiskDocument::ProtectionOf(path).otherOwner, "") << c.name;  // root keeps the owner

        int answer[2];
        ASSERT_EQ(pipe(answer), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(1);
            DiskDocument::Protection p = DiskDocument::ProtectionOf(path);
            char said[2] = {p.readOnly ? 'r' : '-', p.otherOwner.empty() ? '-' : 'o'};
            _exit(write(answer[1], said, 2) == 2 ? 0 : 1);
        }
        close(answer[1]);
        char said[2] = {};
        EXPECT_EQ(read(answer[0], said, 2), 2);
        close(answer[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(said[0] == 'r', c.readOnly) << c.name;
        EXPECT_EQ(said[1] == 'o', c.named) << c.name;
    }
}

#include "sealed/sealed.h"
#include "sealed/sealed_testing.h"
#include "sealed_support.h"

#include <cerrno>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
const wxString kPrevious = "previous text";

wxString W(const std::string& utf8)
{
    return wxString::FromUTF8(utf8.c_str());
}

// Seals plain bytes under password with the CLI, giving a file to read.
std::string CliSealed(const TempDir& dir, const Bytes& plain, const std::string& password)
{
    WriteBytes(dir.Path("cli.in"), plain);
    EXPECT_TRUE(OpensslEnc(false, password, dir.Path("cli.in"), dir.Path("cli.txts")));
    return dir.Path("cli.txts");
}

}

TEST(SealedFile, RoundTripsTextThroughTheCli)
{
    TempDir dir;
    const std::string texts[] = {"", "a", "日本語のテキスト\n二行目\nline three\n", "tabs\tand \"quotes\"\n\n", "\xef\xbb\xbf" "BOM kept"};
    for (const std::string& t : texts)
    {
        std::string path = dir.Path("doc.txts");
        ASSERT_TRUE(WriteSealedFile(W(path), W(t), W("秘密")));
        ASSERT_TRUE(OpensslEnc(true, "秘密", path, dir.Path("doc.out")));
        EXPECT_EQ(ReadBytes(dir.Path("doc.out")), FromString(t));

        wxString text = kPrevious;
        ASSERT_TRUE(ReadSealedFile(W(CliSealed(dir, FromString(t), "秘密")), text, W("秘密")));
        EXPECT_EQ(text, W(t));
    }
}

TEST(SealedFile, EmptyPasswordWorksBothWays)
{
    TempDir dir;
    wxString text;
    ASSERT_TRUE(ReadSealedFile(W(CliSealed(dir, FromString("open sesame"), "")), text, wxString()));
    EXPECT_EQ(text, "open sesame");
    ASSERT_TRUE(WriteSealedFile(W(dir.Path("e.txts")), "x", wxString()));
    ASSERT_TRUE(OpensslEnc(true, "", dir.Path("e.txts"), dir.Path("e.out")));
    EXPECT_EQ(ReadBytes(dir.Path("e.out")), FromString("x"));
}

TEST(SealedFile, BadFilesFailAndLeaveTheTextAlone)
{
    TempDir dir;
    struct Case
    {
        std::string name;
        std::string path;
        std::string password;
    };
    std::vector<Case> cases;
    auto sealedPlain = [&](const std::string& name, const Bytes& plain) {
        WriteBytes(dir.Path(name + ".in"), plain);
        EXPECT_TRUE(OpensslEnc(false, "pw", dir.Path(name + ".in"), dir.Path(name)));
        cases.push_back({name, dir.Path(name), "pw"});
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

    WriteBytes(dir.Path("plain.txt"), FromString("just some plain text, never sealed"));
    cases.push_back({"not sealed", dir.Path("plain.txt"), "pw"});
    Bytes good = ReadBytes(CliSealed(dir, FromString("forty-eight bytes of text to fill three blocks!!"), "pw"));
    WriteBytes(dir.Path("cut.txts"), Bytes(good.begin(), good.end() - 16));
    cases.push_back({"truncated at a block edge", dir.Path("cut.txts"), "pw"});
    WriteBytes(dir.Path("mid.txts"), Bytes(good.begin(), good.end() - 3));
    cases.push_back({"truncated mid-block", dir.Path("mid.txts"), "pw"});
    WriteBytes(dir.Path("good.txts"), good);
    cases.push_back({"wrong password", dir.Path("good.txts"), "PW"});
    WriteBytes(dir.Path("empty.txts"), {});
    cases.push_back({"empty file", dir.Path("empty.txts"), "pw"});
    mkdir(dir.Path("folder.txts").c_str(), 0755);
    cases.push_back({"directory", dir.Path("folder.txts"), "pw"});
    cases.push_back({"missing", dir.Path("missing.txts"), "pw"});
    cases.push_back({"missing directory", dir.Path("nowhere/x.txts"), "pw"});
    cases.push_back({"file as directory", dir.Path("good.txts/x.txts"), "pw"});
    cases.push_back({"empty path", "", "pw"});

    for (const Case& c : cases)
    {
        wxString text = kPrevious;
        EXPECT_FALSE(ReadSealedFile(W(c.path), text, W(c.password))) << c.name;
        EXPECT_EQ(text, kPrevious) << c.name;
    }
}

// The last block of these passes the padding check, so only the UTF-8 decoding turns them away.
TEST(SealedFile, WrongPasswordsThatPassThePaddingCheckFail)
{
    Bytes sealed = ReadBytes(Vector("padding.txts"));
    std::ifstream list(Vector("padding_passwords.txt"));
    std::string pw;
    int count = 0;
    while (std::getline(list, pw))
    {
        Bytes plain;
        EXPECT_EQ(UnsealBytes(sealed, pw, plain), 0) << pw;
        wxString text = kPrevious;
        EXPECT_FALSE(ReadSealedFile(Vector("padding.txts"), text, pw)) << pw;
        EXPECT_EQ(text, kPrevious);
        ++count;
    }
    EXPECT_GE(count, 3);
    wxString text;
    ASSERT_TRUE(ReadSealedFile(Vector("padding.txts"), text, "right"));
    Bytes plain = ReadBytes(Vector("padding_plain.txt"));
    EXPECT_EQ(text.utf8_string(), std::string(plain.begin(), plain.end()));
}

TEST(SealedFile, FileBeyondTheIntegerLengthFailsWithoutReading)
{
    TempDir dir;
    // Sparse: over 2 GiB long, nothing on disk.
    std::string path = dir.Path("huge.txts");
    { std::ofstream(path).put('S'); }
    ASSERT_EQ(truncate(path.c_str(), (1LL << 31) + 16), 0);
    wxString text = kPrevious;
    EXPECT_FALSE(ReadSealedFile(W(path), text, "pw"));
    EXPECT_EQ(text, kPrevious);
}

TEST(SealedFile, UnreadableFileFails)
{
    TempDir dir;
    std::string path = CliSealed(dir, FromString("secret"), "pw");
    chmod(path.c_str(), 0);
    chmod(dir.path().c_str(), 0755);
    // Root reads everything, so the reader runs as an ordinary user there.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        wxString text = kPrevious;
        bool read = ReadSealedFile(W(path), text, "pw");
        _exit(read ? 1 : (text == kPrevious ? 0 : 2));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SealedFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    using Ops = sealed_testing::FileOps;
    struct Case
    {
        const char* step;
        Ops ops;
    } cases[] = {
        {"unnamed file", Ops{FailUnnamed, nullptr, nullptr, nullptr, nullptr, nullptr}},
        {"named file, where there are no unnamed ones", Ops{NoUnnamedFiles, FailCreate, nullptr, nullptr, nullptr, nullptr}},
        {"naming the unnamed file", Ops{nullptr, nullptr, FailLink, nullptr, nullptr, nullptr}},
        {"write", Ops{nullptr, nullptr, nullptr, FailWrite, nullptr, nullptr}},
        {"short write", Ops{nullptr, nullptr, nullptr, ShortWrite, nullptr, nullptr}},
        {"fsync", Ops{nullptr, nullptr, nullptr, nullptr, FailSync, nullptr}},
        {"rename", Ops{nullptr, nullptr, nullptr, nullptr, nullptr, FailRename}},
        {"rename of a named file", Ops{NoUnnamedFiles, nullptr, nullptr, nullptr, nullptr, FailRename}},
        {"write to a named file", Ops{NoUnnamedFiles, nullptr, nullptr, FailWrite, nullptr, nullptr}},
    };
    for (const Case& c : cases)
    {
        TempDir dir;
        std::string path = dir.Path("doc.txts");
        ASSERT_TRUE(WriteSealedFile(W(path), "old text", "pw"));
        Bytes before = ReadBytes(path);
        {
            FileOpsGuard guard(c.ops);
            EXPECT_FALSE(WriteSealedFile(W(path), W(std::string(5000, 'n')), "pw")) << c.step;
        }
        EXPECT_EQ(ReadBytes(path), before) << c.step;
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"doc.txts"}) << c.step;
        wxString text;
        EXPECT_TRUE(ReadSealedFile(W(path), text, "pw"));
        EXPECT_EQ(text, "old text");
    }
}

TEST(SealedFile, WithoutUnnamedFilesANamedTemporaryServes)
{
    TempDir dir;
    std::string path = dir.Path("doc.txts");
    FileOpsGuard guard(sealed_testing::FileOps{NoUnnamedFiles, nullptr, nullptr, nullptr, nullptr, nullptr});
    ASSERT_TRUE(WriteSealedFile(W(path), "first", "pw"));
    ASSERT_TRUE(WriteSealedFile(W(path), "second", "pw"));
    wxString text;
    EXPECT_TRUE(ReadSealedFile(W(path), text, "pw"));
    EXPECT_EQ(text, "second");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"doc.txts"});
}

// The temporary name is short, so a name the file system takes at its longest can be saved again.
TEST(SealedFile, TheLongestNameCanBeSavedAgain)
{
    TempDir dir;
    std::string longest;
    while (longest.size() + 3 <= 250)
        longest += "秘";  // 3 bytes each
    longest += ".txts";
    ASSERT_LE(longest.size(), 255u);
    std::string path = dir.Path(longest);
    ASSERT_TRUE(WriteSealedFile(W(path), "one", "pw"));
    ASSERT_TRUE(WriteSealedFile(W(path), "two", "pw"));
    wxString text;
    EXPECT_TRUE(ReadSealedFile(W(path), text, "pw"));
    EXPECT_EQ(text, "two");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{longest});
}

TEST(SealedFile, APipeOrAFolderIsTurnedAwayWithoutWaiting)
{
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.Path("pipe.txts").c_str(), 0600), 0);
    wxString text = kPrevious;
    // Nobody writes to the pipe: a blocking open would never return.
    EXPECT_FALSE(ReadSealedFile(W(dir.Path("pipe.txts")), text, "pw"));
    EXPECT_FALSE(ReadSealedFile("/dev/null", text, "pw"));
    EXPECT_EQ(text, kPrevious);
}

TEST(SealedFile, AFileLargerThanTheLargestTextIsNotRead)
{
    TempDir dir;
    std::string path = dir.Path("large.txts");
    { std::ofstream(path).put('S'); }
    ASSERT_EQ(truncate(path.c_str(), kLargestSealedFile + 16), 0);
    PlainBuffer plain;
    EXPECT_FALSE(ReadSealedBytes(W(path), "pw", plain));
}

TEST(SealedFile, IdentityTellsWhatBecameOfTheFile)
{
    TempDir dir;
    std::string path = dir.Path("doc.txts");
    FileIdentity written, read, now;
    ASSERT_TRUE(WriteSealedText(W(path), [](const char*&, size_t&) { return false; }, "pw", true, &written));
    PlainBuffer plain;
    ASSERT_TRUE(ReadSealedBytes(W(path), "pw", plain, &read));
    EXPECT_EQ(read, written);
    ASSERT_TRUE(Identify(path, now));
    EXPECT_EQ(now, read);

    // Another writer, a file put in its place, a link put in its place: each is a different identity.
    ASSERT_TRUE(WriteSealedFile(W(path), "by another", "other"));
    ASSERT_TRUE(Identify(path, now));
    EXPECT_NE(now, read);
    std::string elsewhere = dir.Path("elsewhere.txts");
    ASSERT_TRUE(WriteSealedFile(W(elsewhere), "x", "pw"));
    FileIdentity before;
    ASSERT_TRUE(Identify(path, before));
    ASSERT_EQ(rename(path.c_str(), dir.Path("moved").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
    ASSERT_TRUE(Identify(path, now));
    EXPECT_TRUE(now.viaLink);
    EXPECT_NE(now, before);
    EXPECT_FALSE(Identify(dir.Path("missing"), now));
}

TEST(SealedFile, ALinkThatAppearedIsReplacedNotFollowed)
{
    TempDir dir;
    std::string path = dir.Path("doc.txts"), target = dir.Path("private.txt");
    WriteBytes(target, FromString("a private file"));
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    const char* piece = "document";
    bool given = false;
    TextPieces once = [&](const char*& data, size_t& size) {
        if (given)
            return false;
        given = true;
        data = piece;
        size = strlen(piece);
        return true;
    };
    ASSERT_TRUE(WriteSealedText(W(path), once, "pw", false));
    EXPECT_EQ(ReadBytes(target), FromString("a private file"));
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    wxString text;
    EXPECT_TRUE(ReadSealedFile(W(path), text, "pw"));
    EXPECT_EQ(text, "document");
}

// A save killed between naming its file and putting it in place leaves the named file; the next save into the
// folder removes it, unless another save still holds it.
TEST(SealedFile, TheNextSaveRemovesWhatAKilledOneLeft)
{
    TempDir dir;
    std::string left = dir.Path(".quorvelle-AbCd1234"), busy = dir.Path(".quorvelle-Busy5678");
    WriteBytes(left, FromString("sealed bytes of a save that never finished"));
    WriteBytes(busy, FromString("a save under way"));
    WriteBytes(dir.Path(".quorvelle"), FromString("not one of ours"));
    WriteBytes(dir.Path(".quorvelle-notes"), FromString("a person's own file"));
    int held = open(busy.c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    ASSERT_TRUE(WriteSealedFile(W(dir.Path("doc.txts")), "text", "pw"));
    close(held);
    std::vector<std::string> names = Entries(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".quorvelle", ".quorvelle-Busy5678", ".quorvelle-notes", "doc.txts"}));
}

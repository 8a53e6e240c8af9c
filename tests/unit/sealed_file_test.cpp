#include "sealed/sealed.h"
#include "sealed/sealed_file.h"
#include "sealed/sealed_testing.h"
#include "sealed_support.h"
#include "tests/support/pieces.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
const std::string kPrevious = "previous text";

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
        ASSERT_TRUE(WriteSealedFile(path, t, "秘密"));
        ASSERT_TRUE(OpensslEnc(true, "秘密", path, dir.Path("doc.out")));
        EXPECT_EQ(ReadBytes(dir.Path("doc.out")), FromString(t));

        std::string text = kPrevious;
        ASSERT_TRUE(ReadSealedFile(CliSealed(dir, FromString(t), "秘密"), text, "秘密"));
        EXPECT_EQ(text, t);
    }
}

namespace
{
std::atomic<int> g_piecesMade{0}, g_piecesFreed{0};

// Owned pieces of "piece 0 piece 1 …", each freed through a counter.
TextPieces CountedPieces(int count)
{
    return [count, at = 0](TextPiece& piece) mutable {
        if (at == count)
            return false;
        std::string text = "piece " + std::to_string(at++) + " ";
        char* owned = new char[text.size()];
        ++g_piecesMade;
        std::copy(text.begin(), text.end(), owned);
        piece = TextPiece(owned, text.size(), [](char* data) {
            delete[] data;
            ++g_piecesFreed;
        });
        return true;
    };
}
}

// The writer takes each piece as it was handed over and frees every one, also those waiting when it gives up.
TEST(SealedFile, EveryPieceHandedOverIsFreedOnceWhetherTheSaveHoldsOrNot)
{
    TempDir dir;
    struct Case
    {
        std::string path;
        bool saved;
    } cases[] = {{dir.Path("doc.txts"), true}, {dir.Path("no such folder/doc.txts"), false}};
    for (const Case& c : cases)
    {
        g_piecesMade = g_piecesFreed = 0;
        EXPECT_EQ(WriteSealedText(HeldFolder(c.path, true), CountedPieces(100), "pw"), c.saved) << c.path;
        EXPECT_EQ(g_piecesFreed, g_piecesMade) << c.path;
        EXPECT_EQ(g_piecesMade == 100, c.saved) << c.path;
    }
    ASSERT_TRUE(OpensslEnc(true, "pw", cases[0].path, dir.Path("doc.out")));
    std::string expected;
    for (int k = 0; k < 100; ++k)
        expected += "piece " + std::to_string(k) + " ";
    EXPECT_EQ(ReadBytes(dir.Path("doc.out")), FromString(expected));
}

TEST(SealedFile, EmptyPasswordWorksBothWays)
{
    TempDir dir;
    std::string text;
    ASSERT_TRUE(ReadSealedFile(CliSealed(dir, FromString("open sesame"), ""), text, ""));
    EXPECT_EQ(text, "open sesame");
    ASSERT_TRUE(WriteSealedFile(dir.Path("e.txts"), "x", ""));
    ASSERT_TRUE(OpensslEnc(true, "", dir.Path("e.txts"), dir.Path("e.out")));
    EXPECT_EQ(ReadBytes(dir.Path("e.out")), FromString("x"));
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
        std::string text = kPrevious;
        EXPECT_FALSE(ReadSealedFile(Vector("padding.txts"), text, pw)) << pw;
        EXPECT_EQ(text, kPrevious);
        ++count;
    }
    EXPECT_GE(count, 3);
    std::string text;
    ASSERT_TRUE(ReadSealedFile(Vector("padding.txts"), text, "right"));
    Bytes plain = ReadBytes(Vector("padding_plain.txt"));
    EXPECT_EQ(text, std::string(plain.begin(), plain.end()));
}

TEST(SealedFile, FileBeyondTheIntegerLengthFailsWithoutReading)
{
    TempDir dir;
    // Sparse: over 2 GiB long, nothing on disk.
    std::string path = dir.Path("huge.txts");
    { std::ofstream(path).put('S'); }
    ASSERT_EQ(truncate(path.c_str(), (1LL << 31) + 16), 0);
    std::string text = kPrevious;
    EXPECT_FALSE(ReadSealedFile(path, text, "pw"));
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
        std::string text = kPrevious;
        bool read = ReadSealedFile(path, text, "pw");
        _exit(read ? 1 : (text == kPrevious ? 0 : 2));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Where the file system has no unnamed files a named temporary serves; where it cannot hold a mode (FAT through
// FUSE answers a chmod with ENOSYS), the save goes through without it.
TEST(SealedFile, FileSystemsWithoutUnnamedFilesOrModesTakeSaves)
{
    const struct
    {
        const char* name;
        replace_testing::FileOps ops;
    } cases[] = {
        {"no unnamed files", {NoUnnamedFiles, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
        {"no modes either", {NoUnnamedFiles, nullptr, nullptr, nullptr, nullptr, nullptr, NoChmod}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.Path("doc.txts");
        FileOpsGuard guard(c.ops);
        ASSERT_TRUE(WriteSealedFile(path, "first", "pw"));
        ASSERT_TRUE(WriteSealedFile(path, "second", "pw"));
        std::string text;
        EXPECT_TRUE(ReadSealedFile(path, text, "pw"));
        EXPECT_EQ(text, "second");
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"doc.txts"});
    }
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
    ASSERT_TRUE(WriteSealedFile(path, "one", "pw"));
    ASSERT_TRUE(WriteSealedFile(path, "two", "pw"));
    std::string text;
    EXPECT_TRUE(ReadSealedFile(path, text, "pw"));
    EXPECT_EQ(text, "two");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{longest});
}

TEST(SealedFile, ALinkThatAppearedIsReplacedNotFollowed)
{
    TempDir dir;
    std::string path = dir.Path("doc.txts"), target = dir.Path("private.txt");
    WriteBytes(target, FromString("a private file"));
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    ASSERT_TRUE(WriteSealedText(HeldFolder(path, false), OnePiece("document", 8), "pw"));
    EXPECT_EQ(ReadBytes(target), FromString("a private file"));
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    std::string text;
    EXPECT_TRUE(ReadSealedFile(path, text, "pw"));
    EXPECT_EQ(text, "document");
}

// A save killed between naming its file and putting it in place leaves the named file; the next save into the
// folder removes it. Only what such a save can have left goes: a name of this program's, a regular file of this
// user with no other name, empty or sealed, unlocked and untouched for longer than a save takes. Whatever else
// bears the name, a person's text, another user's file, one another program holds or writes, stays.
TEST(SealedFile, TheNextSaveRemovesOnlyWhatAKilledOneLeft)
{
    TempDir dir;
    const std::string sealed = "Salted__12345678 and the rest of a sealed file";
    struct Case
    {
        const char* what;
        std::string content;
        bool old;
        bool removed;
        std::function<void(const std::string&)> then;
    };
    // Locks are held by another process, as another program's would be: a process never conflicts with its own
    // lockf locks.
    std::vector<pid_t> holders;
    auto holdWith = [&](int how) {
        return [&holders, how](const std::string& path) {
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0)
            {
                int fd = open(path.c_str(), O_RDWR);
                if (fd < 0 || (how == 0 ? flock(fd, LOCK_EX) : lockf(fd, F_LOCK, 0)) != 0)
                    _exit(1);
                (void)!write(ready[1], "x", 1);
                pause();
                _exit(0);
            }
            close(ready[1]);
            char got = 0;
            ASSERT_EQ(read(ready[0], &got, 1), 1);
            close(ready[0]);
            holders.push_back(child);
        };
    };
    std::vector<Case> cases = {
        {"a sealed leftover", sealed, true, true, nullptr},
        {"an empty leftover", "", true, true, nullptr},
        {"a person's plain text", "dear diary", true, false, nullptr},
        {"a sealed file written a moment ago", sealed, false, false, nullptr},
        {"under another save's lock", sealed, true, false, holdWith(0)},
        {"under a lockf lock", sealed, true, false, holdWith(1)},
        {"with another name", sealed, true, false,
         [&](const std::string& path) { ASSERT_EQ(link(path.c_str(), (path + ".link").c_str()), 0); }},
    };
    if (geteuid() == 0)
        cases.push_back({"another user's", sealed, true, false,
                         [](const std::string& path) { ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0); }});
    std::vector<std::string> kept = {"doc.txts"};
    for (const char* name : {".quorvelle", ".quorvelle-notes", ".quorvelle-AbCd1234", ".quorvelle-AbCd1234AbCd1234"})
    {
        WriteBytes(dir.Path(name), FromString(sealed));
        kept.push_back(name);
    }
    std::string near = NewTemporaryName();
    near.back() = near.back() == 'a' ? 'b' : 'a';
    WriteBytes(dir.Path(near), FromString(sealed));
    kept.push_back(near);
    const timespec longAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    for (const Case& c : cases)
    {
        std::string name = NewTemporaryName();
        ASSERT_TRUE(IsTemporaryName(name.c_str()));
        WriteBytes(dir.Path(name), FromString(c.content));
        if (c.then)
            c.then(dir.Path(name));
        if (c.old)
            for (const std::string& path : {dir.Path(name), dir.Path(name + ".link")})
                utimensat(AT_FDCWD, path.c_str(), longAgo, 0);
        if (!c.removed)
            kept.push_back(name);
        if (access(dir.Path(name + ".link").c_str(), F_OK) == 0)
            kept.push_back(name + ".link");
    }
    for (int save = 0; save < 2; ++save)
        ASSERT_TRUE(WriteSealedFile(dir.Path("doc.txts"), "text", "pw"));
    for (pid_t child : holders)
    {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Entries(dir.path()), kept);
}

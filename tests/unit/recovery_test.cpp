// Sealed copies of unsaved changes in this user's state folder: written whole or not at all, found only under the
// document's own password, named so that nothing of the document shows.
#include "document/recovery.h"
#include "document_support.h"

#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <utime.h>

namespace
{
// The piece carries its own deleter, which has to match the malloc here; the text passed in may go
// away once this returns.
TextPiece Owned(const std::string& text)
{
    auto* copy = static_cast<char*>(malloc(text.size()));
    memcpy(copy, text.data(), text.size());
    return TextPiece(copy, text.size(), [](char* data) { free(data); });
}

// Runs one whole write in the order the writer needs: Begin, the pieces, Finish, then Wait, whose
// result tells whether the copy was written.
bool WriteCopy(RecoveryWriter& writer, const RecoveryFolder& folder, const std::string& name,
               const std::string& document, const std::string& text, const std::string& password,
               KeyForm form = KeyForm::kMd5, time_t made = 1000)
{
    writer.Begin(folder, name, document, Secret(password.data(), password.size()), form, made);
    // Pieces are cut by bytes, not characters. The 50,028-byte text of the first test goes in as
    // seven pieces of 7000 and one of 1028, and the first cut falls inside a three-byte character.
    for (size_t at = 0; at < text.size(); at += 7000)
        writer.Add(Owned(text.substr(at, 7000)));
    writer.Finish();
    return writer.Wait();
}

// A result other than kDone is recorded as a failure, but the text gathered so far is still
// returned for the caller to compare.
std::string ReadCopy(const RecoveryFolder& folder, const RecoveryFolder::Copy& copy, const std::string& password,
                     KeyForm form = KeyForm::kMd5)
{
    std::string text;
    EXPECT_EQ(folder.Read(copy, Secret(password.data(), password.size()), form,
                          [&](const char* p, size_t n) {
                              text.append(p, n);
                              return true;
                          }),
              UnsealResult::kDone);
    return text;
}
}

TEST(Recovery, ACopyIsFoundUnderTheDocumentsPasswordAndFormAloneAndGivesItsTextBack)
{
    TempDir dir;
    RecoveryFolder folder(dir.Path("state/quorvelle"));
    ASSERT_TRUE(folder.Usable());
    struct stat st;
    ASSERT_EQ(stat(folder.Path().c_str(), &st), 0);
    // The mask drops the file type bits, leaving access for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::string text;
    while (text.size() < 50000)
        text += "保存していない変更 unsaved changes\n";
    const std::string name = RecoveryFolder::NewName();
    // regex_match has to cover the whole name, so nothing of the document's name can stand beside
    // the 16 random-looking characters.
    EXPECT_TRUE(std::regex_match(name, std::regex("recovery-[a-z0-9]{16}\\.txts")));
    RecoveryWriter writer;
    ASSERT_TRUE(WriteCopy(writer, folder, name, "/home/me/秘密のメモ.txts", text, "pw", KeyForm::kSha256, 1234));
    // Sealed as openssl seals, the name and the time inside with the text: nothing of them outside.
    ASSERT_TRUE(OpensslEnc(true, "pw", folder.Path() + "/" + name, dir.Path("out"), "-md sha256"));
    // The text is searched for rather than compared whole, since the document's name and the time
    // are sealed along with it.
    Bytes plain = ReadBytes(dir.Path("out"));
    EXPECT_NE(std::string(plain.begin(), plain.end()).find(text), std::string::npos);

    auto found = folder.Find("/home/me/秘密のメモ.txts", Secret("pw"), KeyForm::kSha256);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, name);
    // 1234 is the time handed to Begin, not the file's own timestamp, which would be the present.
    EXPECT_EQ(found->made, 1234);
    EXPECT_EQ(ReadCopy(folder, *found, "pw", KeyForm::kSha256), text);
    // Another password, another form, another document: no copy.
    EXPECT_FALSE(folder.Find("/home/me/秘密のメモ.txts", Secret("PW"), KeyForm::kSha256));
    EXPECT_FALSE(folder.Find("/home/me/秘密のメモ.txts", Secret("pw"), KeyForm::kMd5));
    EXPECT_FALSE(folder.Find("/home/me/other.txts", Secret("pw"), KeyForm::kSha256));

    folder.Remove(name);
    EXPECT_FALSE(folder.Find("/home/me/秘密のメモ.txts", Secret("pw"), KeyForm::kSha256));
    // The empty listing shows that the file itself is gone, and that neither the write nor the
    // searches left another one behind.
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{});
}

TEST(Recovery, AnAbandonedCopyLeavesThePreviousOneWhole)
{
    TempDir dir;
    RecoveryFolder folder(dir.Path("quorvelle"));
    ASSERT_TRUE(folder.Usable());
    const std::string name = RecoveryFolder::NewName();
    RecoveryWriter writer;
    ASSERT_TRUE(WriteCopy(writer, folder, name, "/doc.txts", "first version", "pw"));
    // The same name is used again, so finishing this write would have replaced the first version.
    writer.Begin(folder, name, "/doc.txts", Secret("pw"), KeyForm::kMd5, 2000);
    writer.Add(Owned(std::string(100000, 'x')));
    // Abandon takes the place of Finish; Wait is still called, and has to report that no copy was
    // made.
    writer.Abandon();
    EXPECT_FALSE(writer.Wait());
    auto found = folder.Find("/doc.txts", Secret("pw"), KeyForm::kMd5);
    ASSERT_TRUE(found);
    EXPECT_EQ(ReadCopy(folder, *found, "pw"), "first version");
    // One entry alone means the abandoned write left no partial file either.
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{name});
}

TEST(Recovery, CopiesNobodyOpenedForThirtyDaysGoAndNothingElseDoes)
{
    TempDir dir;
    RecoveryFolder folder(dir.Path("quorvelle"));
    ASSERT_TRUE(folder.Usable());
    RecoveryWriter writer;
    const std::string old = RecoveryFolder::NewName(), recent = RecoveryFolder::NewName();
    ASSERT_TRUE(WriteCopy(writer, folder, old, "/a.txts", "old", "pw"));
    ASSERT_TRUE(WriteCopy(writer, folder, recent, "/b.txts", "recent", "pw"));
    // This file is made as old as the outdated copy, so age alone cannot be what decides a
    // removal.
    WriteBytes(folder.Path() + "/notes.txt", FromString("a person's own file"));
    // 31 days is one day past the limit given below, which is in seconds: 30 * 24 * 3600 =
    // 2,592,000.
    const time_t longAgo = time(nullptr) - 31 * 24 * 3600;
    for (const std::string& name : {old, std::string("notes.txt")})
    {
        struct utimbuf times = {longAgo, longAgo};
        ASSERT_EQ(utime((folder.Path() + "/" + name).c_str(), &times), 0);
    }
    folder.RemoveOlderThan(30 * 24 * 3600);
    std::vector<std::string> left = {"notes.txt", recent};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Entries(folder.Path()), left);
}

TEST(Recovery, AFolderOthersMayEnterIsMadePrivateAndAPlaceThatIsNoFolderIsNotUsed)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.Path("open").c_str(), 0755), 0);
    // mkdir's mode is narrowed by the umask; without this chmod the folder could start out as 0700
    // and the check below would prove nothing.
    ASSERT_EQ(chmod(dir.Path("open").c_str(), 0755), 0);
    EXPECT_TRUE(RecoveryFolder(dir.Path("open")).Usable());
    struct stat st;
    ASSERT_EQ(stat(dir.Path("open").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    WriteBytes(dir.Path("file"), FromString("x"));
    // A regular file stands where the parent folder would have to be, so no folder can be made
    // there.
    EXPECT_FALSE(RecoveryFolder(dir.Path("file/quorvelle")).Usable());
    ASSERT_EQ(symlink(dir.Path("open").c_str(), dir.Path("link").c_str()), 0);
    // The link leads to the folder just found usable, so it is the link itself that is refused.
    EXPECT_FALSE(RecoveryFolder(dir.Path("link")).Usable());
    // A relative path would depend on the directory the process happens to run in.
    EXPECT_FALSE(RecoveryFolder("relative/quorvelle").Usable());
}

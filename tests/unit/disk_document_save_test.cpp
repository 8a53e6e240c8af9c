// Saves of the document on disk: what they replace and what they keep, and why one fails. No display.
#include "document/disk_document.h"
#include "document_support.h"
#include "sealed_support.h"
#include "tests/support/pieces.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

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
        DiskDocument::SavePlan plan = document.PlanSave();
        EXPECT_TRUE(plan.changedOnDisk);
        EXPECT_EQ(plan.followLinks, c.followLinks);
        // Told to go ahead, the save replaces what is at the path and never writes through a new link.
        ASSERT_TRUE(document.Save(plan, OnePiece("mine again", 10)).Done());
        EXPECT_EQ(ReadBytes(secret), FromString("the user's own private file"));
        EXPECT_EQ(CliText(dir, path, "pw"), "mine again");
        EXPECT_FALSE(document.PlanSave().changedOnDisk);
    }
}

TEST(DiskDocument, EachFailingWriteStepKeepsTheOldFileAndSaysWhere)
{
    using Ops = replace_testing::FileOps;
    struct Case
    {
        const char* name;
        Ops ops;
        WriteFailure::Step step;
        int error;
        DocumentResult::Hindrance told;  // what the person learns of it
    } cases[] = {
        {"no room for an unnamed file", Ops{FailUnnamed, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
         WriteFailure::kCreate, ENOSPC, DocumentResult::kDiskFull},
        {"no named file where there are no unnamed ones", Ops{NoUnnamedFiles, FailCreate, nullptr, nullptr, nullptr, nullptr, nullptr},
         WriteFailure::kCreate, EACCES, DocumentResult::kNoPermission},
        {"disk full at once", Ops{nullptr, nullptr, nullptr, FailWrite, nullptr, nullptr, nullptr}, WriteFailure::kWrite, ENOSPC,
         DocumentResult::kDiskFull},
        {"disk full halfway", Ops{nullptr, nullptr, nullptr, ShortWrite, nullptr, nullptr, nullptr}, WriteFailure::kWrite, ENOSPC,
         DocumentResult::kDiskFull},
        {"flush fails", Ops{nullptr, nullptr, nullptr, nullptr, FailSync, nullptr, nullptr}, WriteFailure::kSync, EIO,
         DocumentResult::kUnknown},
        {"naming fails", Ops{nullptr, nullptr, FailLink, nullptr, nullptr, nullptr, nullptr}, WriteFailure::kName, EIO,
         DocumentResult::kUnknown},
        {"renaming fails", Ops{nullptr, nullptr, nullptr, nullptr, nullptr, FailRename, nullptr}, WriteFailure::kRename, EXDEV,
         DocumentResult::kCannotReplace},
        {"renaming a named file fails", Ops{NoUnnamedFiles, nullptr, nullptr, nullptr, nullptr, FailRename, nullptr},
         WriteFailure::kRename, EXDEV, DocumentResult::kCannotReplace},
        {"named file, disk full", Ops{NoUnnamedFiles, nullptr, nullptr, FailWrite, nullptr, nullptr, nullptr},
         WriteFailure::kWrite, ENOSPC, DocumentResult::kDiskFull},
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
        EXPECT_EQ(result.writeStep, c.step);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.SaveHindrance(), c.told);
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
    EXPECT_EQ(result.writeStep, WriteFailure::kFolder);
    EXPECT_EQ(result.error, EISDIR);
    result = Save(document, dir.Path("nowhere/doc.txts"), "text", "pw");
    EXPECT_EQ(result.writeStep, WriteFailure::kFolder);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_FALSE(document.Named());
}

TEST(DiskDocument, WhatAPersonDidToProtectAFileIsSeenAndKept)
{
    TempDir dir;
    std::string path = dir.Path("doc.txts");
    DiskDocument document;
    ASSERT_TRUE(Save(document, path, "text", "pw").Done());
    EXPECT_FALSE(DiskDocument::ProtectionOf(path).readOnly);
    EXPECT_FALSE(DiskDocument::ProtectionOf(path).otherLinks);
    // A missing file counts as unprotected and is no error, as is needed for a first save under a
    // new name.
    EXPECT_FALSE(DiskDocument::ProtectionOf(dir.Path("missing")).readOnly);

    // An attribute and an access list of the person's: the replaced file keeps both, and its mode.
    ASSERT_EQ(setxattr(path.c_str(), "user.origin", "mine", 4, 0), 0);
    // The tool may be missing or the file system may refuse access lists, so the later check
    // depends on whether this worked.
    bool acl = std::system(("setfacl -m u:nobody:r '" + path + "' 2>/dev/null").c_str()) == 0;
    // This comes after setfacl: with an access list, the group bits of the mode are the list's
    // mask, and setting the list would change them.
    ASSERT_EQ(chmod(path.c_str(), 0400), 0);
    EXPECT_TRUE(DiskDocument::ProtectionOf(path).readOnly);
    // The save succeeds on a file of mode 0400 because renaming over it needs write permission on
    // the folder, not on the file. That is why the protection has to be looked up separately.
    ASSERT_TRUE(Save(document, path, "again", "pw").Done());
    // Four bytes were stored without a terminating zero; the zeroed buffer supplies it for the
    // string comparison.
    char value[16] = {};
    EXPECT_EQ(getxattr(path.c_str(), "user.origin", value, sizeof value), 4);
    EXPECT_STREQ(value, "mine");
    if (acl)
    {
        // With no buffer the call returns the size alone, and a positive size shows that the list
        // exists.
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
    // If the setting cannot be read, '0' remains and the test is skipped.
    char setting = '0';
    std::ifstream("/proc/sys/fs/protected_symlinks") >> setting;
    if (geteuid() != 0 || setting == '0')
        GTEST_SKIP() << "needs root (to give the link to another user) and protected links";
    TempDir dir;
    std::string shared = dir.Path("shared"), victim = dir.Path("precious.txt"), link = shared + "/plan.txts";
    ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
    // The umask may have cut the mode given to mkdir. The kernel's rule applies to folders that
    // have both the sticky bit and write permission for everyone.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    WriteBytes(victim, FromString("root's own file"));
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    // This changes the link and not its target. The owner has to differ from the user following
    // the link and from the folder's owner, since the kernel allows either match.
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    // Shows that the kernel does refuse this link, so the save below meets the real condition.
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
    // With this mode the other user could replace any file here, whatever the file's own mode.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const uid_t kNobody = 65534;
    // Reading and owning are separate questions: the other user may write root's 0666 file, so it
    // is not read-only, yet replacing it would take it from root, so the owner is named.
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
        // Permissions depend on the user of the process, and root cannot be regained after setuid,
        // so a child looks as the other user and sends back one character for each answer.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The group goes first, because after setuid the process may no longer change it.
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(1);
            DiskDocument::Protection p = DiskDocument::ProtectionOf(path);
            char said[2] = {p.readOnly ? 'r' : '-', p.otherOwner.empty() ? '-' : 'o'};
            // _exit ends the child at once. Returning would run the rest of the test and the
            // folder's clean-up a second time.
            _exit(write(answer[1], said, 2) == 2 ? 0 : 1);
        }
        // With the parent's writing end closed, the read below ends instead of waiting forever if
        // the child dies without an answer.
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

// The plain save goes to the document's own file under its own password.
TEST(DiskDocument, APlainSaveKeepsPathAndPassword)
{
    TempDir dir;
    DiskDocument document;
    ASSERT_TRUE(Save(document, dir.Path("doc.txts"), "first", "pw").Done());
    DiskDocument::SavePlan plan = document.PlanSave();
    EXPECT_EQ(plan.path, dir.Path("doc.txts"));
    ASSERT_TRUE(document.Save(plan, OnePiece("second", 6)).Done());
    EXPECT_EQ(CliText(dir, dir.Path("doc.txts"), "pw"), "second");
    EXPECT_TRUE(document.Password() == Secret("pw"));
}

// What stopped a save, in the terms the person is told: the system's error where it says the cause, and where
// it cannot, no claim it does not make.
TEST(DiskDocument, ASaveFailureNamesItsCauseOnlyWhereTheErrorTellsIt)
{
    struct Case
    {
        WriteFailure::Step step;
        int error;
        DocumentResult::Hindrance told;
    } cases[] = {
        {WriteFailure::kWrite, ENOSPC, DocumentResult::kDiskFull},
        {WriteFailure::kCreate, EDQUOT, DocumentResult::kDiskFull},
        {WriteFailure::kCreate, EACCES, DocumentResult::kNoPermission},
        {WriteFailure::kFolder, EROFS, DocumentResult::kReadOnlyFileSystem},
        {WriteFailure::kCreate, EROFS, DocumentResult::kReadOnlyFileSystem},
        // FUSE's FAT: a name it cannot store, or a full stick.
        {WriteFailure::kCreate, EPERM, DocumentResult::kRefused},
        {WriteFailure::kWrite, EPERM, DocumentResult::kRefused},
        {WriteFailure::kName, EPERM, DocumentResult::kCannotReplace},
        {WriteFailure::kRename, EEXIST, DocumentResult::kCannotReplace},
        {WriteFailure::kWrite, EEXIST, DocumentResult::kUnknown},
        {WriteFailure::kSync, EIO, DocumentResult::kUnknown},
    };
    for (const Case& c : cases)
    {
        DocumentResult result(Cause::kWriteFailed, c.error);
        result.writeStep = c.step;
        EXPECT_EQ(result.SaveHindrance(), c.told) << c.step << " " << c.error;
    }
}

// In a sticky folder everyone may write, only a file's owner may replace it: the kernel's EPERM there is a
// refusal for want of rights, and is told as one.
TEST(DiskDocument, AnotherUsersFileInAStickyFolderIsNoPermission)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to make files of two users";
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    std::string path = dir.Path("root's.txts");
    WriteBytes(path, FromString("root's own"));
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const uid_t kNobody = 65534;
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(2);
        DiskDocument document;
        DocumentResult saved = Save(document, path, "nobody's", "pw");
        _exit(saved.SaveHindrance() == DocumentResult::kNoPermission ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadBytes(path), FromString("root's own"));
}

// The person chooses a file in their folder inside a shared one (everyone may write the shared one); while they
// are still asked (the password, the overwrite or hard-link question), a neighbour moves that folder away and
// puts a link to the person's private folder in its place. The save goes into the folder chosen or nowhere: here
// nowhere, and the person is told, for a new name and for the document's own file alike.
TEST(DiskDocument, ASaveGoesIntoTheFolderChosenOrNowhere)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to play the person and the neighbour as two users";
    const uid_t kPerson = 65534;
    for (bool own : {false, true})
    {
        SCOPED_TRACE(own ? "the document's own file (Ctrl+S)" : "a new name (Save As)");
        TempDir dir;
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        const std::string shared = dir.Path("shared"), sub = shared + "/sub", moved = shared + "/sub.moved",
                          privateFolder = dir.Path("private");
        ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
        ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
        for (const std::string& folder : {sub, privateFolder})
        {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            ASSERT_EQ(chown(folder.c_str(), kPerson, kPerson), 0);
        }
        const std::string name = own ? "/doc.txts" : "/new.txts";
        WriteBytes(privateFolder + name, FromString("the person's private file"));
        ASSERT_EQ(chown((privateFolder + name).c_str(), kPerson, kPerson), 0);

        int planned[2], swapped[2], told[2];
        ASSERT_EQ(pipe(planned), 0);
        ASSERT_EQ(pipe(swapped), 0);
        ASSERT_EQ(pipe(told), 0);
        pid_t person = fork();
        ASSERT_GE(person, 0);
        if (person == 0)
        {
            if (setgid(kPerson) != 0 || setuid(kPerson) != 0)
                _exit(2);
            DiskDocument document;
            if (own && !Save(document, sub + name, "first", "pw").Done())
                _exit(3);
            DiskDocument::SavePlan plan =
                own ? document.PlanSave() : DiskDocument::PlanSaveAs(sub + name);
            char go = 0;
            if (write(planned[1], "p", 1) != 1 || read(swapped[0], &go, 1) != 1)
                _exit(4);
            DocumentResult saved = document.Save(plan, Secret("pw", 2), OnePiece("second", 6));
            char said = saved.SaveHindrance() == DocumentResult::kFolderMoved ? 'm' : saved.Done() ? 'd' : '?';
            _exit(write(told[1], &said, 1) == 1 ? 0 : 5);
        }
        char step = 0;
        ASSERT_EQ(read(planned[0], &step, 1), 1);
        // The neighbour, while the person is asked.
        ASSERT_EQ(rename(sub.c_str(), moved.c_str()), 0);
        ASSERT_EQ(symlink(privateFolder.c_str(), sub.c_str()), 0);
        ASSERT_EQ(write(swapped[1], "s", 1), 1);
        char said = 0;
        EXPECT_EQ(read(told[0], &said, 1), 1);
        int status = 0;
        waitpid(person, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        for (int fd : {planned[0], planned[1], swapped[0], swapped[1], told[0], told[1]})
            close(fd);
        EXPECT_EQ(said, 'm');
        EXPECT_EQ(ReadBytes(privateFolder + name), FromString("the person's private file"));
        // Nor into the folder moved away, where the person no longer looks for it.
        std::vector<std::string> left = own ? std::vector<std::string>{"doc.txts"} : std::vector<std::string>{};
        EXPECT_EQ(Entries(moved), left);
    }
}

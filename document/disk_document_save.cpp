#include "document/disk_document.h"

// Saving: what is asked before a file is replaced, and the replacement itself.

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

DiskDocument::Protection DiskDocument::ProtectionOf(const std::string& path, bool followLinks)
{
    Protection protection;
    struct stat st;
    if ((followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0 || !S_ISREG(st.st_mode))
        return protection;
    // Write bits stop even the administrator's own programs from writing in place; in a folder everyone may write,
    // the file could be replaced by a user who may not write it.
    protection.readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
                          (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS | (followLinks ? 0 : AT_SYMLINK_NOFOLLOW)) != 0 &&
                           errno == EACCES);
    protection.otherLinks = st.st_nlink > 1;
    // Only the administrator can give a new file another user's name as its owner, except where the file system
    // shows its own owners (sshfs shows the server's, bindfs the one it was told): there the replacement has the
    // same owner as the file, and nothing changes hands.
    uid_t replacement = geteuid();
    if (st.st_uid != geteuid() && geteuid() != 0 &&
        !(OwnerOfReplacement(path, followLinks, replacement) && replacement == st.st_uid))
    {
        passwd entry, *found = nullptr;
        std::vector<char> names(16384);
        getpwuid_r(st.st_uid, &entry, names.data(), names.size(), &found);
        protection.otherOwner = found ? found->pw_name : std::to_string(st.st_uid);
    }
    return protection;
}

bool DiskDocument::ChangedOnDisk(FileIdentity* now) const
{
    FileIdentity there;
    if (!m_onDisk || !Identify(m_path, there) || there == *m_onDisk)
        return false;
    if (now)
        *now = there;
    return true;
}

DiskDocument::SavePlan DiskDocument::PlanSave() const
{
    SavePlan plan;
    plan.path = m_path;
    FileIdentity now;
    if (ChangedOnDisk(&now))
    {
        plan.changedOnDisk = true;
        plan.followLinks = !now.viaLink || m_onDisk->viaLink;
    }
    plan.protection = ProtectionOf(m_path, plan.followLinks);
    plan.folder = std::make_shared<const HeldFolder>(m_path, plan.followLinks);
    return plan;
}

DiskDocument::SavePlan DiskDocument::PlanSaveAs(const std::string& path)
{
    SavePlan plan;
    plan.path = path;
    struct stat st;
    plan.followLinks = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    plan.protection = ProtectionOf(path, plan.followLinks);
    plan.folder = std::make_shared<const HeldFolder>(path, plan.followLinks);
    return plan;
}

DocumentResult DiskDocument::Save(const SavePlan& plan, const TextPieces& text)
{
    return Write(plan, m_password, text);
}

DocumentResult DiskDocument::Save(const SavePlan& plan, const Secret& password, const TextPieces& text)
{
    DocumentResult result = Write(plan, password, text);
    if (result.Done())
        m_password = password;
    return result;
}

DocumentResult DiskDocument::Write(const SavePlan& plan, const Secret& password, const TextPieces& text)
{
    FileIdentity written;
    WriteFailure failed;
    DocumentResult result;
    // A plan made elsewhere than here holds no folder yet: it is taken now.
    std::optional<HeldFolder> now;
    const HeldFolder* folder = plan.folder ? plan.folder.get() : &now.emplace(plan.path, plan.followLinks);
    if (!WriteSealedText(*folder, text, password, &written, &failed, m_form))
    {
        result.cause = DocumentResult::kWriteFailed;
        result.writeStep = failed.step;
        result.error = failed.error;
        return result;
    }
    m_onDisk = written;
    m_path = plan.path;
    m_damaged = false;
    return result;
}

DocumentResult::Hindrance DocumentResult::SaveHindrance() const
{
    if (cause != kWriteFailed)
        return kUnknown;
    if (writeStep == WriteFailure::kFolderMoved)
        return kFolderMoved;
    const bool naming = writeStep == WriteFailure::kName || writeStep == WriteFailure::kRename;
    switch (error)
    {
    case ENOSPC:
    case EDQUOT:
        return kDiskFull;
    case EACCES:
        return kNoPermission;
    case EROFS:
        return kReadOnlyFileSystem;
    case EPERM:
        // A file system without links refuses one with EPERM; FUSE's FAT refuses a name it cannot store, and a
        // full stick, with it too (a refusal for want of rights comes as EACCES).
        return writeStep == WriteFailure::kName ? kCannotReplace : kRefused;
    case EXDEV:
    case EEXIST:
    case EOPNOTSUPP:
    case ENOSYS:
    case EMLINK:
        // The new file is written in full, but it cannot take the old one's name (a FAT driver that renames over
        // no file, a file system without links).
        return naming ? kCannotReplace : kUnknown;
    default:
        return kUnknown;
    }
}

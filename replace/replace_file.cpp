#include "replace/replace_file.h"
#include "replace/held_folder.h"
#include "replace/replace_testing.h"
#include "replace/temporary_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace
{
replace_testing::FileOps fileOps{};

int DoOpenUnnamed(int dirFd, mode_t mode)
{
    return fileOps.openUnnamed ? fileOps.openUnnamed(dirFd, mode)
                               : openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}
int DoCreate(int dirFd, const char* name, mode_t mode)
{
    return fileOps.create ? fileOps.create(dirFd, name, mode)
                          : openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}
int DoChmod(int fd, mode_t mode)
{
    return fileOps.chmod ? fileOps.chmod(fd, mode) : fchmod(fd, mode);
}
int DoLink(int fd, int dirFd, const char* name)
{
    if (fileOps.link)
        return fileOps.link(fd, dirFd, name);
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, self, dirFd, name, AT_SYMLINK_FOLLOW);
}
ssize_t DoWrite(int fd, const void* data, size_t length)
{
    return fileOps.write ? fileOps.write(fd, data, length) : write(fd, data, length);
}
int DoSync(int fd)
{
    return fileOps.sync ? fileOps.sync(fd) : fsync(fd);
}
int DoRename(int dirFd, const char* from, const char* to)
{
    return fileOps.rename ? fileOps.rename(dirFd, from, to) : renameat(dirFd, from, dirFd, to);
}

bool WriteAll(int fd, const unsigned char* data, size_t length)
{
    while (length > 0)
    {
        ssize_t n = DoWrite(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// New files are private: the contents are sealed, but nobody else needs even the ciphertext.
mode_t CreationMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0600 & ~mask;
}

// A new file for the content in folder dirFd: unnamed where the file system allows, so that nothing is left
// if the program ends before it is complete; otherwise named (temporary is set to its name then).
int NewFile(int dirFd, mode_t mode, std::string& temporary)
{
    int fd = DoOpenUnnamed(dirFd, mode);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        std::string name = NewTemporaryName();
        fd = DoCreate(dirFd, name.c_str(), mode);
        if (fd >= 0)
            temporary = name;
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives the new file the old one's extended attributes, an access list among them. The old file is reached through
// the held folder, whatever its path leads to now. What the file system or the user's rights refuse is left out:
// the content matters more.
void CopyAttributes(const HeldFolder& folder, int to)
{
    const std::string from = "/proc/self/fd/" + std::to_string(folder.Descriptor()) + "/" + folder.Name();
    ssize_t size = llistxattr(from.c_str(), nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(size));
    size = llistxattr(from.c_str(), names.data(), names.size());
    for (ssize_t at = 0; size > 0 && at < size; at += static_cast<ssize_t>(strlen(names.data() + at)) + 1)
    {
        const char* name = names.data() + at;
        ssize_t length = lgetxattr(from.c_str(), name, nullptr, 0);
        if (length < 0)
            continue;
        std::vector<char> value(static_cast<size_t>(length) + 1);
        length = lgetxattr(from.c_str(), name, value.data(), value.size());
        if (length >= 0)
            fsetxattr(to, name, value.data(), static_cast<size_t>(length), 0);
    }
}

// Whether a failed chmod or chown says only that the file system cannot hold the mode or owner.
bool CannotHold(int error)
{
    return error == ENOSYS || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP;
}

// Gives an unnamed file a short temporary name in its folder.
bool NameFile(int fd, int dirFd, std::string& temporary)
{
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        std::string name = NewTemporaryName();
        if (DoLink(fd, dirFd, name.c_str()) == 0)
        {
            temporary = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}
}

bool ReadUpTo(int fd, unsigned char* data, size_t length, size_t& got)
{
    got = 0;
    while (got < length)
    {
        ssize_t n = ::read(fd, data + got, length - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool Identify(const std::string& path, FileIdentity& identity)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    Identify(path, st, identity);
    return true;
}

void Identify(const std::string& path, const struct stat& st, FileIdentity& identity)
{
    struct stat own;
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = st.st_size;
    identity.modified = st.st_mtim;
    identity.viaLink = lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
}

bool ReplaceFile(const std::string& path, const std::function<bool(const ByteSink& sink)>& produce, bool followLinks,
                 FileIdentity* written, WriteFailure* failure)
{
    return ReplaceFile(HeldFolder(path, followLinks), produce, written, failure);
}

bool ReplaceFile(const HeldFolder& folder, const std::function<bool(const ByteSink& sink)>& produce,
                 FileIdentity* written, WriteFailure* failure)
{
    WriteFailure ignored;
    WriteFailure& failed = failure ? *failure : ignored;
    auto fail = [&](WriteFailure::Step step) {
        failed.step = step;
        failed.error = errno;
        return false;
    };
    errno = 0;
    if (!folder.Held())
    {
        errno = folder.Error();
        return fail(WriteFailure::kFolder);
    }
    // The folder's path leads elsewhere now: nothing goes there, nor into the folder that was moved away.
    if (!folder.StillThere())
    {
        errno = 0;
        return fail(WriteFailure::kFolderMoved);
    }
    const int dirFd = folder.Descriptor();
    const char* base = folder.Name().c_str();
    struct stat st;
    bool exists = fstatat(dirFd, base, &st, AT_SYMLINK_NOFOLLOW) == 0;
    // A link found in place of the file (one put there since the file was chosen, or one not to be followed) is
    // replaced like a new file.
    bool keepsOld = exists && S_ISREG(st.st_mode);
    if (exists && !keepsOld && !S_ISLNK(st.st_mode))
    {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return fail(WriteFailure::kFolder);
    }

    mode_t mode = keepsOld ? (st.st_mode & 07777) : CreationMode();
    RemoveLeftovers(dirFd);
    std::string temporary;
    Fd file(NewFile(dirFd, mode, temporary));
    if (file.fd < 0)
        return fail(WriteFailure::kCreate);
    // Held until the file is in place or gone: see RemoveLeftovers.
    flock(file.fd, LOCK_EX);

    auto step = [&]() -> bool {
        // A mode or owner the file system cannot hold (FAT on a USB stick) is no reason to fail the save.
        if (DoChmod(file.fd, mode) != 0 && !CannotHold(errno))
            return fail(WriteFailure::kPermissions);
        // Keeps the old file's owner where the system lets us; where it does not, the new file is ours.
        if (keepsOld && (st.st_uid != geteuid() || st.st_gid != getegid()) &&
            fchown(file.fd, st.st_uid, st.st_gid) != 0 && !CannotHold(errno))
            return fail(WriteFailure::kPermissions);
        if (keepsOld)
            CopyAttributes(folder, file.fd);
        // Write-behind: the disk starts on each megabyte as soon as it is written, so the flush at the end has
        // little left to wait for.
        off_t writtenBytes = 0, started = 0;
        const off_t kBehind = 1 << 20;
        bool writeFailed = false;
        bool produced = produce([&](const unsigned char* data, size_t length) {
            if (!WriteAll(file.fd, data, length))
            {
                fail(WriteFailure::kWrite);
                writeFailed = true;
                return false;
            }
            writtenBytes += static_cast<off_t>(length);
            if (writtenBytes - started >= kBehind)
            {
                sync_file_range(file.fd, started, writtenBytes - started, SYNC_FILE_RANGE_WRITE);
                started = writtenBytes;
            }
            return true;
        });
        if (!produced)
            return writeFailed ? false : fail(WriteFailure::kProduce);
        if (DoSync(file.fd) != 0)
            return fail(WriteFailure::kSync);
        if (temporary.empty() && !NameFile(file.fd, dirFd, temporary))
            return fail(WriteFailure::kName);
        // Renamed while still open and locked, so that no other save takes it for a leftover.
        if (DoRename(dirFd, temporary.c_str(), base) != 0)
        {
            // In a sticky folder only a file's owner may replace it: that refusal is one for want of rights.
            struct stat held;
            if (errno == EPERM && keepsOld && st.st_uid != geteuid() && fstat(dirFd, &held) == 0 &&
                (held.st_mode & S_ISVTX))
                errno = EACCES;
            return fail(WriteFailure::kRename);
        }
        return true;
    };
    if (!step())
    {
        if (!temporary.empty())
            unlinkat(dirFd, temporary.c_str(), 0);
        return false;
    }
    file.Close();
    // The new name reaches the disk with the folder; the file already holds its bytes, so a failure here is
    // not a failed save.
    fsync(dirFd);
    if (written)
        Identify(folder.Chosen(), *written);
    return true;
}

bool OwnerOfReplacement(const std::string& path, bool followLinks, uid_t& owner)
{
    HeldFolder folder(path, followLinks);
    if (!folder.Held())
        return false;
    std::string temporary;
    Fd file(NewFile(folder.Descriptor(), 0600, temporary));
    if (file.fd < 0)
        return false;
    struct stat st;
    const bool seen = fstat(file.fd, &st) == 0;
    if (!temporary.empty())
        unlinkat(folder.Descriptor(), temporary.c_str(), 0);
    if (seen)
        owner = st.st_uid;
    return seen;
}

bool ReplaceFile(const std::string& path, const unsigned char* data, size_t length)
{
    return ReplaceFile(path, [&](const ByteSink& sink) { return sink(data, length); });
}

namespace replace_testing
{
void SetFileOps(const FileOps& ops)
{
    fileOps = ops;
}
void ResetFileOps()
{
    fileOps = FileOps{};
}
}

#include "sealed/replace_file.h"
#include "sealed/sealed_testing.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
sealed_testing::FileOps fileOps{};

int DoCreate(char* nameTemplate)
{
    return fileOps.create ? fileOps.create(nameTemplate) : mkstemp(nameTemplate);
}
ssize_t DoWrite(int fd, const void* data, size_t length)
{
    return fileOps.write ? fileOps.write(fd, data, length) : write(fd, data, length);
}
int DoSync(int fd)
{
    return fileOps.sync ? fileOps.sync(fd) : fsync(fd);
}
int DoRename(const char* from, const char* to)
{
    return fileOps.rename ? fileOps.rename(from, to) : rename(from, to);
}

std::string DirName(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names: symbolic links are followed, also to a target that does not exist yet, so
// that the link survives the save and its target is what gets replaced.
bool ResolveLinks(std::string& path)
{
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size())
            return false;
        std::string next(target.data(), static_cast<size_t>(n));
        path = (next[0] == '/') ? next : DirName(path) + "/" + next;
    }
    return false;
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

}

bool ReplaceFile(const std::string& path, const unsigned char* data, size_t length)
{
    std::string target = path;
    if (!ResolveLinks(target))
        return false;
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return false;

    std::string dir = DirName(target);
    std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    std::string temp = dir + "/." + base + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = DoCreate(name.data());
    if (fd < 0)
        return false;

    bool ok = fchmod(fd, exists ? (st.st_mode & 07777) : CreationMode()) == 0;
    // Keeps the old file's owner where the system lets us; where it does not, the new file is ours.
    if (ok && exists && (st.st_uid != geteuid() || st.st_gid != getegid()))
        ok = fchown(fd, st.st_uid, st.st_gid) == 0 || errno == EPERM;
    ok = ok && WriteAll(fd, data, length) && DoSync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok)
        ok = DoRename(name.data(), target.c_str()) == 0;
    if (!ok)
    {
        unlink(name.data());
        return false;
    }
    // The rename itself reaches the disk with the directory.
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

namespace sealed_testing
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


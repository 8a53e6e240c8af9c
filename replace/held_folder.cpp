#include "replace/held_folder.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string DirName(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace
{
// Whether the kernel would follow the links at path for this user. Where links are protected (the default), a
// link in a sticky folder everyone may write is followed only by its owner or the folder's, so that nobody can
// plant one in /tmp for another user's program; the kernel is asked, so its rule is the one that holds. A link to
// a file not there yet is one the kernel follows.
bool KernelFollows(const std::string& path)
{
    Fd probe(open(path.c_str(), O_PATH | O_CLOEXEC));
    return probe.fd >= 0 || errno != EACCES;
}

// The file a path finally names: symbolic links are followed as the kernel would follow them, also to a target
// that does not exist yet, so that the link survives the save and its target is what gets replaced.
bool ResolveLinks(std::string& path)
{
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (!KernelFollows(path))
        {
            errno = EACCES;
            return false;
        }
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size())
            return false;
        std::string next(target.data(), static_cast<size_t>(n));
        path = (next[0] == '/') ? next : DirName(path) + "/" + next;
    }
    errno = ELOOP;
    return false;
}
}

HeldFolder::HeldFolder(const std::string& path, bool followLinks) : m_chosen(path)
{
    std::string target = path;
    if (path.empty() || (followLinks && !ResolveLinks(target)))
    {
        m_error = path.empty() ? ENOENT : errno;
        return;
    }
    m_folder = DirName(target);
    m_name = BaseName(target);
    m_fd.fd = open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (m_fd.fd < 0 || fstat(m_fd.fd, &st) != 0)
    {
        m_error = errno;
        m_fd.Close();
        return;
    }
    m_device = st.st_dev;
    m_inode = st.st_ino;
}

bool HeldFolder::StillThere() const
{
    struct stat st;
    return Held() && stat(m_folder.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode;
}

#include "replace/temporary_files.h"
#include "replace/replace_file.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Temporary files are named with this prefix, eight random letters or digits, and eight more that follow from
// those by a hash: short, whatever the length of the name they will take, and a name that says this program made
// it. Only such a name is ever taken for a leftover; a person's file or another program's, whatever its name
// otherwise, is never touched.
const char kTemporaryPrefix[] = ".quorvelle-";
const size_t kNonceLength = 8, kCheckLength = 8;
const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string CheckOf(const char* nonce)
{
    std::string input = std::string("quorvelle temporary file ") + std::string(nonce, kNonceLength);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
    std::string check;
    for (size_t i = 0; i < kCheckLength; ++i)
        check += kLetters[digest[i] % (sizeof kLetters - 1)];
    return check;
}

std::string TemporaryName()
{
    unsigned char random[kNonceLength] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        for (unsigned char& r : random)
            r = static_cast<unsigned char>(std::rand());
    std::string nonce;
    for (unsigned char r : random)
        nonce += kLetters[r % (sizeof kLetters - 1)];
    return kTemporaryPrefix + nonce + CheckOf(nonce.c_str());
}

}

// A save that was killed between naming its file and putting it in place leaves the named file behind. Only
// what such a save can have left is removed by the next save into the same folder: a regular file of this user
// with no other name, empty or sealed, under no lock (its writer's went with the process), and untouched for
// longer than any save takes. Whatever else bears such a name, another program's or a person's, stays.
namespace
{
const time_t kLeftoverAge = 15 * 60;

bool IsLeftover(int fd, const struct stat& st)
{
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1 || time(nullptr) - st.st_mtime < kLeftoverAge)
        return false;
    unsigned char head[8];
    size_t got = 0;
    if (!ReadUpTo(fd, head, sizeof head, got) || (got != 0 && (got != sizeof head || memcmp(head, "Salted__", 8) != 0)))
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    return fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type == F_UNLCK && flock(fd, LOCK_EX | LOCK_NB) == 0;
}
}

void RemoveLeftovers(int dirFd)
{
    Fd list(openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::unique_ptr<DIR, int (*)(DIR*)> dir(list.fd >= 0 ? fdopendir(list.fd) : nullptr, closedir);
    if (!dir)
        return;
    list.fd = -1;  // the directory stream closes it
    while (dirent* entry = readdir(dir.get()))
    {
        if (!IsTemporaryName(entry->d_name))
            continue;
        Fd file(openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st, now;
        // Still the file examined when it goes.
        if (file.fd >= 0 && fstat(file.fd, &st) == 0 && IsLeftover(file.fd, st) &&
            fstatat(dirFd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
            now.st_ino == st.st_ino)
            unlinkat(dirFd, entry->d_name, 0);
    }
}

bool IsTemporaryName(const char* name)
{
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    if (strlen(name) != prefix + kNonceLength + kCheckLength || strncmp(name, kTemporaryPrefix, prefix) != 0)
        return false;
    for (const char* c = name + prefix; *c; ++c)
        if (!isalnum(static_cast<unsigned char>(*c)))
            return false;
    return CheckOf(name + prefix) == std::string(name + prefix + kNonceLength);
}

std::string NewTemporaryName()
{
    return TemporaryName();
}


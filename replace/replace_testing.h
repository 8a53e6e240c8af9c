#pragma once
// Seam for tests only: failing file steps.

#include <sys/types.h>

namespace replace_testing
{
// The system calls of a file replacement; a test swaps one for a failing one. Null members mean the real call.
struct FileOps
{
    int (*openUnnamed)(int dirFd, mode_t mode);  // openat(O_TMPFILE)
    int (*create)(int dirFd, const char* name, mode_t mode);  // openat(O_CREAT | O_EXCL), where the file system has
                                                             // no unnamed files
    int (*link)(int fd, int dirFd, const char* name);
    ssize_t (*write)(int fd, const void* data, size_t length);
    int (*sync)(int fd);  // fsync
    int (*rename)(int dirFd, const char* from, const char* to);
    int (*chmod)(int fd, mode_t mode);  // fchmod
};
void SetFileOps(const FileOps& ops);
void ResetFileOps();
}

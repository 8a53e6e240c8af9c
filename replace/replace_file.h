#pragma once
// Files written whole or not at all, read with plain system calls, and the identity of a file on disk.

#include <cstddef>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

// Closes a file descriptor when it goes out of scope.
struct Fd
{
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    int Close()
    {
        int result = fd >= 0 ? close(fd) : 0;
        fd = -1;
        return result;
    }
};

// Reads exactly length bytes into data, or fewer only at the end of the file (got says how many); false on an
// error.
bool ReadUpTo(int fd, unsigned char* data, size_t length, size_t& got);

// Which file a path led to, and in what state: a file replaced by another, written to, or a path swapped for a
// symbolic link all change it.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    bool viaLink = false;  // the path itself was a symbolic link

    bool operator==(const FileIdentity& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && viaLink == o.viaLink;
    }
    bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

// The identity of the file at path now; false when there is none.
bool Identify(const std::string& path, FileIdentity& identity);
// The identity of the file st describes, reached through path (perhaps a link to it).
void Identify(const std::string& path, const struct stat& st, FileIdentity& identity);

// Where a replacement failed, and the system's error there (0 when none was reported).
struct WriteFailure
{
    enum Step
    {
        kNone,
        kFolder,       // the folder cannot be opened, or the path leads nowhere a file can be
        kCreate,       // no new file in the folder
        kPermissions,  // the old file's mode or owner cannot be given to the new one
        kWrite,
        kSync,
        kName,
        kRename,
        kProduce,      // the content could not be made (the cipher failed)
        kFolderMoved   // the folder's path leads to another folder than the one chosen
    };
    Step step = kNone;
    int error = 0;
};

// Whether name is one this program gives its temporary files: a leftover of a save that was killed. No other name
// is ever taken for one.
bool IsTemporaryName(const char* name);
// A fresh temporary name of that kind.
std::string NewTemporaryName();

// The owner the file system gives a new file in the folder where the file at path would be replaced (following
// links as ReplaceFile does): this user on most, but the owner it shows for every file on one that maps owners
// (sshfs, bindfs). A short-lived file of this program's is made there to see; false when none can be.
bool OwnerOfReplacement(const std::string& path, bool followLinks, uid_t& owner);

// Takes the next piece of a file's new content; false stops the writing.
using ByteSink = std::function<bool(const unsigned char* data, size_t length)>;

// Makes the file at path hold exactly what produce hands to its sink, or leaves the file as it was. The bytes
// go into an unnamed file in the same folder (a named one where the file system has no unnamed files), reach
// the disk, get a short temporary name and only then take the file's place: a crash before that leaves nothing
// behind, and a name as long as the file system allows can still be saved.
//
// With followLinks, a symbolic link at path stays and the file it leads to is replaced; otherwise a link there
// is itself replaced by the file. A new file is private to its owner; an existing one keeps its mode, its
// extended attributes (an access list among them) and, where possible, its owner. On success, written (if given) identifies the file now at path; on failure, failure
// (if given) says where it failed.
bool ReplaceFile(const std::string& path, const std::function<bool(const ByteSink& sink)>& produce,
                 bool followLinks = true, FileIdentity* written = nullptr, WriteFailure* failure = nullptr);

class HeldFolder;
// The same in a folder held since the file was chosen (held_folder.h): the file is replaced there or nowhere, and
// not at all once the folder's path leads elsewhere (kFolderMoved).
bool ReplaceFile(const HeldFolder& folder, const std::function<bool(const ByteSink& sink)>& produce,
                 FileIdentity* written = nullptr, WriteFailure* failure = nullptr);

// The same with the whole content at once.
bool ReplaceFile(const std::string& path, const unsigned char* data, size_t length);

#pragma once
#include "replace/replace_testing.h"
#include "sealed/sealed_testing.h"

#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes FromHex(const std::string& hex);
Bytes FromString(const std::string& s);
std::string Vector(const std::string& name);  // path of a file in the vectors folder

// A fresh directory, removed with everything in it at the end of the test.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Runs `openssl enc [-d] -aes-256-cbc OPTIONS` on files, by default with the program's own key form (-md md5);
// the password goes through the environment.
bool OpensslEnc(bool decrypt, const std::string& password, const std::string& in, const std::string& out,
                const std::string& options = "-md md5");

// Seal and Unseal wrapped for tests: -1/0 as they return, the bytes in out.
int SealBytes(const Bytes& plain, const std::string& password, Bytes& out);
int UnsealBytes(const Bytes& sealed, const std::string& password, Bytes& out);

// Whole texts through the file reader and writer the program uses: true when the file was written, or read
// and unsealed into text.
bool WriteSealedFile(const std::string& path, const std::string& text, const std::string& password);
bool ReadSealedFile(const std::string& path, std::string& text, const std::string& password);

// The names in a folder, without "." and "..", sorted.
std::vector<std::string> Entries(const std::string& path);

// The sealed file code's file steps swapped for a test's while the guard lives.
struct FileOpsGuard
{
    explicit FileOpsGuard(const replace_testing::FileOps& ops) { replace_testing::SetFileOps(ops); }
    ~FileOpsGuard() { replace_testing::ResetFileOps(); }
};

// File steps that fail as a full, broken or unusual disk makes them fail.
int FailUnnamed(int dirFd, mode_t mode);     // ENOSPC
int NoUnnamedFiles(int dirFd, mode_t mode);  // EOPNOTSUPP: a file system without unnamed files
int FailCreate(int dirFd, const char* name, mode_t mode);  // EACCES
int NoChmod(int fd, mode_t mode);                         // ENOSYS, as FAT through FUSE answers
int FailLink(int fd, int dirFd, const char* name);                 // EIO
ssize_t FailWrite(int fd, const void* data, size_t length);        // ENOSPC
ssize_t ShortWrite(int fd, const void* data, size_t length);       // half of it, then ENOSPC
int FailSync(int fd);                                              // EIO
int FailRename(int dirFd, const char* from, const char* to);       // EXDEV

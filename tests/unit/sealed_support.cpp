/*
 * Moves bytes between files, memory and the sealing code for the unit tests. Whole buffers go
 * through Run, which puts a vector interface over the integer-length seal calls, while OpensslEnc
 * works on files and brings in a second implementation of the same format. The failing file steps
 * set errno and return -1 in the manner of a system call, and tests put them in place through a
 * FileOpsGuard.
 */
#include "sealed_support.h"
#include "sealed/sealed.h"
#include "sealed/sealed_file.h"
#include "tests/support/pieces.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A path that cannot be opened gives an empty result and no error.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes FromHex(const std::string& hex)
{
    Bytes out;
    // Two digits make one byte, so "a0b1" gives 0xa0 and 0xb1. An odd last digit is left out, and
    // a pair that is not hex makes stoi throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes FromString(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

std::string Vector(const std::string& name)
{
    return std::string(VECTORS_DIR) + "/" + name;
}

TempDir::TempDir()
{
    // A writable array, because mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/quorvelle-test-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp");
    m_path = tmpl;
}

TempDir::~TempDir()
{
    // Permissions come back first: rm could not empty a folder whose write or search bits a test
    // had taken away.
    std::string cmd = "chmod -R u+rwx '" + m_path + "' 2>/dev/null; rm -rf '" + m_path + "'";
    int rc = std::system(cmd.c_str());
    (void)rc;
}

bool OpensslEnc(bool decrypt, const std::string& password, const std::string& in, const std::string& out,
                const std::string& options)
{
    // Passed this way, the password needs no shell quoting, whatever bytes it holds.
    setenv("QV_TEST_PASS", password.c_str(), 1);
    std::string cmd = std::string("openssl enc ") + (decrypt ? "-d " : "") + "-aes-256-cbc " + options +
                      " -pass env:QV_TEST_PASS -in '" + in + "' -out '" + out +
                      "' 2>/dev/null";
    int rc = std::system(cmd.c_str());
    unsetenv("QV_TEST_PASS");
    return rc == 0;
}

namespace
{
int Run(int (*op)(const unsigned char*, int, const unsigned char*, int, SealedBuffer*), const Bytes& in,
        const std::string& password, Bytes& out)
{
    SealedBuffer buf{nullptr, 0};
    int rc = op(in.data(), static_cast<int>(in.size()), reinterpret_cast<const unsigned char*>(password.data()),
                static_cast<int>(password.size()), &buf);
    // The bytes are copied before the buffer is freed. After a failure data is still null, so the
    // size is ignored, out becomes empty and free does nothing.
    out.assign(buf.data, buf.data + (buf.data ? buf.size : 0));
    free(buf.data);
    return rc;
}
}

int SealBytes(const Bytes& plain, const std::string& password, Bytes& out)
{
    return Run(Seal, plain, password, out);
}

int UnsealBytes(const Bytes& sealed, const std::string& password, Bytes& out)
{
    return Run(Unseal, sealed, password, out);
}

std::vector<std::string> Entries(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str()))
    {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order, and tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

int FailUnnamed(int, mode_t)
{
    errno = ENOSPC;
    return -1;
}
int NoUnnamedFiles(int, mode_t)
{
    errno = EOPNOTSUPP;
    return -1;
}
int FailCreate(int, const char*, mode_t)
{
    errno = EACCES;
    return -1;
}
int FailLink(int, int, const char*)
{
    errno = EIO;
    return -1;
}
ssize_t FailWrite(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}
ssize_t ShortWrite(int fd, const void* data, size_t length)
{
    // Kept between calls: a write of 100 bytes stores 50, the next call fails and arms the half
    // write again. A length of 0 or 1 fails at once.
    static bool first = true;
    if (first && length > 1)
    {
        first = false;
        return write(fd, data, length / 2);
    }
    first = true;
    errno = ENOSPC;
    return -1;
}
int FailSync(int)
{
    errno = EIO;
    return -1;
}
int FailRename(int, const char*, const char*)
{
    errno = EXDEV;
    return -1;
}

bool WriteSealedFile(const std::string& path, const std::string& text, const std::string& password)
{
    return WriteSealedText(HeldFolder(path, true), OnePiece(text.data(), text.size()), Secret(password.data(), password.size()));
}

bool ReadSealedFile(const std::string& path, std::string& text, const std::string& password)
{
    Fd file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // Collected apart, so that text keeps its old value when reading fails after some pieces were
    // handed over.
    std::string read;
    auto take = [&](const char* piece, size_t size) {
        read.append(piece, size);
        return true;
    };
    if (file.fd < 0 ||
        ReadWithPassword(file.fd, Secret(password.data(), password.size()), take) != UnsealResult::kDone)
        return false;
    text = read;
    return true;
}
int NoChmod(int, mode_t)
{
    errno = ENOSYS;
    return -1;
}

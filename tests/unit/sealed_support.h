#pragma once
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

// Runs `openssl enc [-d] -aes-256-cbc -md md5` on files; the password goes through the environment.
bool OpensslEnc(bool decrypt, const std::string& password, const std::string& in, const std::string& out);

// Seal and Unseal wrapped for tests: -1/0 as they return, the bytes in out.
int SealBytes(const Bytes& plain, const std::string& password, Bytes& out);
int UnsealBytes(const Bytes& sealed, const std::string& password, Bytes& out);

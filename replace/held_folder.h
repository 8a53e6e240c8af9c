#pragma once
// The folder a file is to be replaced in, held open from the moment the file is chosen: a replacement made later
// writes into this folder or nowhere, whatever has taken its path meanwhile (the folder renamed and a link to
// another put in its place while the person was still being asked).

#include "replace/replace_file.h"

#include <string>
#include <sys/types.h>

class HeldFolder
{
public:
    // The folder of the file at path, with the links at path followed as the kernel would follow them when
    // followLinks (so that the link stays and the file it leads to is what gets replaced).
    HeldFolder(const std::string& path, bool followLinks);
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Whether the folder could be opened; error says why not.
    bool Held() const { return m_fd.fd >= 0; }
    int Error() const { return m_error; }
    // Whether the folder's path still leads to the folder held.
    bool StillThere() const;

    int Descriptor() const { return m_fd.fd; }
    // The name of the file in the folder, and the path the file was chosen by.
    const std::string& Name() const { return m_name; }
    const std::string& Chosen() const { return m_chosen; }
    const std::string& FolderPath() const { return m_folder; }

private:
    std::string m_chosen, m_folder, m_name;
    Fd m_fd;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    int m_error = 0;
};

// The folder part and the name part of a path.
std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);

#pragma once
// Learns when the file at a path changes on disk, whoever changes it: written to, replaced by another file renamed
// over it (as sync tools deliver a new version), removed or put back.

#include <functional>
#include <string>

typedef struct _GFileMonitor GFileMonitor;

class FileWatch
{
public:
    // changed runs on the GUI thread after each change (a burst of them may bring one call or several).
    explicit FileWatch(std::function<void()> changed) : m_changed(std::move(changed)) {}
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches the file at path (bytes) from now on, and no other; an empty path watches nothing.
    void Watch(const std::string& path);

private:
    void Stop();

    std::function<void()> m_changed;
    std::string m_path;
    GFileMonitor* m_monitor = nullptr;
};

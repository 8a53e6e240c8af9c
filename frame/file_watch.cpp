#include "frame/file_watch.h"

#include <gio/gio.h>

namespace
{
void Changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data)
{
    switch (event)
    {
    case G_FILE_MONITOR_EVENT_CHANGED:
        // Another program is still writing: its last write brings CHANGES_DONE_HINT.
    case G_FILE_MONITOR_EVENT_PRE_UNMOUNT:
    case G_FILE_MONITOR_EVENT_UNMOUNTED:
        return;
    default:
        (*static_cast<std::function<void()>*>(data))();
    }
}
}

FileWatch::~FileWatch()
{
    Stop();
}

void FileWatch::Watch(const std::string& path)
{
    if (path == m_path && (m_monitor || path.empty()))
        return;
    Stop();
    m_path = path;
    if (path.empty())
        return;
    GFile* file = g_file_new_for_path(path.c_str());
    // Where the file system cannot be watched, nothing is said: a later save still asks.
    m_monitor = g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    g_object_unref(file);
    if (m_monitor)
        g_signal_connect(m_monitor, "changed", G_CALLBACK(Changed), &m_changed);
}

void FileWatch::Stop()
{
    if (!m_monitor)
        return;
    g_file_monitor_cancel(m_monitor);
    g_signal_handlers_disconnect_by_data(m_monitor, &m_changed);
    g_object_unref(m_monitor);
    m_monitor = nullptr;
}

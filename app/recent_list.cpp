// The desktop's recently-used list belongs to every program of the user. With recording switched off (see
// KeepOutOfRecentFiles), GTK still answers each file its chooser hands over, and each nested main loop's end,
// by writing the list back emptied: the other programs' history would go. Every list GTK writes passes through
// here first (the program exports this function, so the toolkit's calls arrive here); the recently-used list is
// never written: an existing one is left as it is, and a missing one is not made.
#include <dlfcn.h>
#include <glib.h>
#include <sys/stat.h>
#include <string>

namespace
{
const std::string& RecentList()
{
    static const std::string list = std::string(g_get_user_data_dir()) + "/recently-used.xbel";
    return list;
}
}

extern "C" gboolean g_bookmark_file_to_file(GBookmarkFile* bookmark, const gchar* filename, GError** error)
{
    using ToFile = gboolean (*)(GBookmarkFile*, const gchar*, GError**);
    static ToFile glib = reinterpret_cast<ToFile>(dlsym(RTLD_NEXT, "g_bookmark_file_to_file"));
    if (filename && RecentList() == filename)
        return TRUE;
    return glib(bookmark, filename, error);
}

// GTK then makes the list it believes written private (GLib's g_chmod is the system's chmod here): where none
// was written, there is nothing to make private.
extern "C" int chmod(const char* filename, mode_t mode)
{
    using Chmod = int (*)(const char*, mode_t);
    static Chmod system = reinterpret_cast<Chmod>(dlsym(RTLD_NEXT, "chmod"));
    if (RecentList() == filename && !g_file_test(filename, G_FILE_TEST_EXISTS))
        return 0;
    return system(filename, mode);
}

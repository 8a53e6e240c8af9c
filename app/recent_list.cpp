// The desktop's recently-used list belongs to every program of the user. With recording switched off (see
// KeepOutOfRecentFiles), GTK still answers each file its chooser hands over, and each nested main loop's end,
// by writing the list back emptied: the other programs' history would go. Every list GTK writes passes through
// here first (the program exports this function, so the toolkit's calls arrive here); an existing
// recently-used list is left as it is. A missing one may be written: GTK's copy holds none of our files.
#include <dlfcn.h>
#include <glib.h>
#include <string>
#include <unistd.h>

extern "C" gboolean g_bookmark_file_to_file(GBookmarkFile* bookmark, const gchar* filename, GError** error)
{
    using ToFile = gboolean (*)(GBookmarkFile*, const gchar*, GError**);
    static ToFile glib = reinterpret_cast<ToFile>(dlsym(RTLD_NEXT, "g_bookmark_file_to_file"));
    static const std::string recentList = std::string(g_get_user_data_dir()) + "/recently-used.xbel";
    if (filename && recentList == filename && access(filename, F_OK) == 0)
        return TRUE;
    return glib(bookmark, filename, error);
}

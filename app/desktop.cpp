#include "app/desktop.h"

#include <gtk/gtk.h>
#include <malloc.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

void UseDesktopLanguage()
{
    wxUILocale::UseDefault();
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->AddStdCatalog();
}

void KeepOutOfRecentFiles()
{
    g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, "gtk-recent-files-max-age", 0,
                 nullptr);
}

void ReturnLargeBlocks()
{
    // A fixed threshold: the allocator would otherwise raise it to the size of each large block freed and keep
    // the next one in its heap.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

#include "app/desktop.h"

#include <gtk/gtk.h>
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

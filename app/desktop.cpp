#include "app/desktop.h"

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <wx/modalhook.h>
#include <wx/strconv.h>
#include <wx/translation.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

void UseDesktopLanguage()
{
    wxUILocale::UseDefault();
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
}

void KeepOutOfRecentFiles()
{
    // What GTK then writes back to the list is held off in recent_list.cpp.
    g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
}

void DrawWithoutOpenGL()
{
    setenv("GDK_GL", "disable", 0);
}

void ReturnLargeBlocks()
{
    // A fixed threshold: the allocator would otherwise raise it to the size of each large block freed and keep
    // the next one in its heap.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

void KeepSecretsInProcess()
{
    const char* debug = getenv("QUORVELLE_DUMPABLE");
    if (debug && strcmp(debug, "1") == 0)
        return;
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void NameWindowsForTheirDesktopFile()
{
    // Under X the class stays the program's name, which the desktop file names as the windows' class.
    if (wxGetDisplayInfo().type == wxDisplayWayland)
        g_set_prgname(QUORVELLE_APP_ID);
}

namespace
{
class CancelWithoutSeat : public wxModalDialogHook
{
protected:
    int Enter(wxDialog*) override
    {
        GdkDisplay* display = gdk_display_get_default();
        return display && !gdk_display_get_default_seat(display) ? wxID_CANCEL : wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};
}

void CancelDialogsNobodyCanAnswer()
{
    // A seat may come later (a keyboard plugged in): asked again for every dialog.
    static CancelWithoutSeat hook;
    hook.Register();
}

void UseFileNameBytes()
{
    static wxMBConvUTF8 fileNames(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    wxConvFileName = &fileNames;
}

FontListReadAhead::FontListReadAhead() : m_reader([] { FcInit(); }) {}

FontListReadAhead::~FontListReadAhead()
{
    m_reader.join();
}

/*
 * Carries folder and file names between the toolkit's file dialog and GTK without losing bytes
 * that are not UTF-8. Going in, valid names pass through the dialog's own setters, others straight
 * to the GTK chooser behind it. Coming out, the chooser's raw filename decides which of the two
 * supplies the path.
 */
#include "frame/chooser.h"

#include "core/file_names.h"
#include "resources/catalogue.h"

#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

std::string PathBytes(const wxString& path)
{
    return std::string(path.fn_str());
}

wxString ChooserFilters()
{
    return wxString::FromUTF8(ChooserWildcard(std::string(CatalogueText("wildcard").utf8_str())).c_str());
}

wxString ChooserFolder(const wxString& lastChosen)
{
    if (!lastChosen.empty())
        return lastChosen;
    // Read each time: the desktop may name or make the folder while the program runs.
    wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    return wxDirExists(documents) ? documents : wxGetHomeDir();
}

namespace
{
GtkFileChooser* Chooser(const wxFileDialog& files)
{
    return GTK_FILE_CHOOSER(files.GetHandle());
}

bool IsUtf8(const char* bytes)
{
    // The -1 reads up to the terminating NUL, so an empty name counts as valid.
    return g_utf8_validate(bytes, -1, nullptr);
}
}

void ChooserStartAt(wxFileDialog& files, const wxString& folder, const wxString& name)
{
    const std::string folderBytes = PathBytes(folder), nameBytes = PathBytes(name);
    // One invalid name sends both the GTK way: a plain folder with a file whose name ends in a
    // lone byte 0xE9 skips the setters too.
    if (IsUtf8(folderBytes.c_str()) && IsUtf8(nameBytes.c_str()))
    {
        files.SetDirectory(folder);
        if (!name.empty())
            files.SetFilename(name);
        return;
    }
    GtkFileChooser* chooser = Chooser(files);
    GFile* dir = g_file_new_for_path(folderBytes.c_str());
    gtk_file_chooser_set_current_folder_file(chooser, dir, nullptr);
    if (!name.empty())
    {
        if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE)
        {
            gchar* shown = g_filename_display_name(nameBytes.c_str());
            gtk_file_chooser_set_current_name(chooser, shown);
            g_free(shown);
        }
        else
        {
            // Built from the raw bytes, since a display name would not match the existing file.
            GFile* file = g_file_get_child(dir, nameBytes.c_str());
            gtk_file_chooser_select_file(chooser, file, nullptr);
            g_object_unref(file);
        }
    }
    g_object_unref(dir);
}

wxString ChosenPath(const wxFileDialog& files)
{
    gchar* chosen = gtk_file_chooser_get_filename(Chooser(files));
    // A null from GTK falls to GetPath, and g_free accepts it.
    wxString path = chosen && !IsUtf8(chosen) ? wxString(chosen, *wxConvFileName) : files.GetPath();
    g_free(chosen);
    return path;
}

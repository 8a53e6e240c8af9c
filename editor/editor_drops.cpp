// Files dropped on the editor: a file manager's list of files opens the first file of this computer in it as a
// document, whatever else the drag offers, while dragged text with no list of files is the view's own to insert.
#include "editor/editor.h"

#include <gtk/gtk.h>

namespace
{
wxString PathFromUri(const char* uri)
{
    gchar* name = g_filename_from_uri(uri, nullptr, nullptr);
    if (!name)
        return wxString();
    wxString path = wxString::FromUTF8(name);
    if (path.empty())
        path = wxString(name, *wxConvFileName);
    g_free(name);
    return path;
}

void DataReceived(GtkWidget* view, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time,
                  Editor* e)
{
    if (gtk_selection_data_get_target(data) != gdk_atom_intern_static_string("text/uri-list"))
        return;
    wxArrayString paths;
    size_t elsewhere = 0;  // what names no file of this computer (sftp://, https://)
    if (gchar** uris = gtk_selection_data_get_uris(data))
    {
        for (gchar** uri = uris; *uri; ++uri)
        {
            wxString path = PathFromUri(*uri);
            if (!path.empty())
                paths.push_back(path);
            else
                ++elsewhere;
        }
        g_strfreev(uris);
    }
    gtk_drag_finish(context, !paths.empty(), FALSE, time);
    g_signal_stop_emission_by_name(view, "drag-data-received");
    if (paths.empty() && elsewhere == 0)
        return;
    // The prompt that follows must take the keyboard from the program the file came from. A window manager
    // that prevents focus stealing gives it only to a window whose own window has it, and only for an
    // action of the person: the window is brought forward as of the drop's time, as a click would.
    gtk_window_present_with_time(GTK_WINDOW(gtk_widget_get_toplevel(view)), time);
    e->FilesDropped(paths, elsewhere);
}
}

void Editor::AcceptFileDrops()
{
    GtkWidget* view = GetConnectWidget();
    g_signal_connect(view, "drag-data-received", G_CALLBACK(DataReceived), this);
    // The view asks for the first of its targets that a drag offers: file lists come first, so that a file
    // manager's drag (which also offers the names as text) opens the file. Appended one by one, since a table
    // added to a list goes in front of what it holds.
    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(targets, 0);
    if (GtkTargetList* own = gtk_drag_dest_get_target_list(view))
    {
        gint count = 0;
        GtkTargetEntry* table = gtk_target_table_new_from_list(own, &count);
        for (gint i = 0; i < count; ++i)
            gtk_target_list_add(targets, gdk_atom_intern(table[i].target, FALSE), table[i].flags, table[i].info);
        gtk_target_table_free(table, count);
    }
    gtk_drag_dest_set_target_list(view, targets);
    gtk_target_list_unref(targets);
}

void Editor::FilesDropped(const wxArrayString& paths, size_t elsewhere)
{
    if (m_dropFiles)
        m_dropFiles(paths, elsewhere);
}

/*
 * Ends wx's modal dialogs in a first pass that also notes every wx window's widget, so that the
 * second, over GTK's toplevels, answers only dialogs wx does not own.
 */
#include "frame/modal_count.h"

#include <gtk/gtk.h>
#include <set>
#include <wx/dialog.h>

void CancelModalDialogs()
{
    std::set<GtkWidget*> ours;
    for (wxWindow* window : wxTopLevelWindows)
    {
        ours.insert(window->GetHandle());
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    }
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next)
    {
        auto* widget = static_cast<GtkWidget*>(item->data);
        if (GTK_IS_DIALOG(widget) && !ours.count(widget) && gtk_widget_get_visible(widget) &&
            gtk_window_get_modal(GTK_WINDOW(widget)))
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
    }
    // Frees the list alone; the widgets in it still belong to GTK.
    g_list_free(toplevels);
}

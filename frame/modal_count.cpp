/*
 * Keeps the set of modal dialogs that are up, fed by the toolkit's modal hook, and calls back when
 * it empties. Enter adds a dialog; Exit or its destruction, whichever comes first, removes it
 * through Gone. CancelModalDialogs does not use the set but goes by the window lists.
 */
#include "frame/modal_count.h"

#include <gtk/gtk.h>
#include <set>
#include <wx/dialog.h>

ModalCount::~ModalCount()
{
    for (wxDialog* dialog : m_up)
        dialog->Unbind(wxEVT_DESTROY, &ModalCount::OnDestroyed, this);
    Unregister();
}

int ModalCount::Enter(wxDialog* dialog)
{
    if (m_refuse)
        return wxID_CANCEL;
    // A dialog entered twice is still bound once, matching the single Unbind in Gone.
    if (m_up.insert(dialog).second)
        dialog->Bind(wxEVT_DESTROY, &ModalCount::OnDestroyed, this);
    if (m_whenShown)
        m_whenShown(dialog);
    return wxID_NONE;
}

void ModalCount::Exit(wxDialog* dialog)
{
    Gone(dialog);
}

void ModalCount::OnDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    // The dialog is half destroyed by now: it is found by its address alone.
    for (wxDialog* dialog : m_up)
        if (static_cast<wxObject*>(dialog) == event.GetEventObject())
        {
            Gone(dialog);
            // Gone has erased from m_up, so the loop's iterator must not be advanced.
            return;
        }
}

void ModalCount::Gone(wxDialog* dialog)
{
    if (m_up.erase(dialog) == 0)
        return;
    dialog->Unbind(wxEVT_DESTROY, &ModalCount::OnDestroyed, this);
    if (m_up.empty() && m_whenNone)
        m_whenNone();
}

void CancelModalDialogs()
{
    std::set<GtkWidget*> ours;
    for (wxWindow* window : wxTopLevelWindows)
    {
        // GTK's list below holds these windows too; noting them keeps a toolkit dialog from being
        // answered twice.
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
    g_list_free(toplevels);
}

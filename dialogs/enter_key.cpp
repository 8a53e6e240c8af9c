/*
 * Walks the window tree to hook GTK's activate signal on single-line fields, and answers it by
 * sending the default button's click event directly.
 */
#include "dialogs/enter_key.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/textctrl.h>

namespace
{
void Activated(GtkEntry* entry, wxTopLevelWindow* dialog)
{
    auto* button = dynamic_cast<wxButton*>(dialog->GetDefaultItem());
    if (!button || !button->IsEnabled() || !button->IsShown())
        return;
    // Stopped only once the button can take the click; after the early return above, GTK's own
    // handling still runs.
    g_signal_stop_emission_by_name(entry, "activate");
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->HandleWindowEvent(click);
}

void Connect(wxWindow* window, wxTopLevelWindow* dialog)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child); field && !field->IsMultiLine() && GTK_IS_ENTRY(field->GetHandle()))
            g_signal_connect(field->GetHandle(), "activate", G_CALLBACK(Activated), dialog);
        Connect(child, dialog);
    }
}
}

void EnterActsAtOnce(wxTopLevelWindow* dialog)
{
    Connect(dialog, dialog);
}

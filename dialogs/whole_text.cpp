#include "dialogs/whole_text.h"

#include <algorithm>
#include <gtk/gtk.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxSize NaturalSize(GtkWidget* widget)
{
    gint width = -1, height = -1;
    gtk_widget_get_size_request(widget, &width, &height);
    gtk_widget_set_size_request(widget, -1, -1);
    GtkRequisition least;
    gtk_widget_get_preferred_size(widget, &least, nullptr);
    gtk_widget_set_size_request(widget, width, height);
    return wxSize(least.width, least.height);
}

namespace
{
void Grow(wxWindow* control, const wxSize& needed)
{
    wxSize min = control->GetMinSize(), size = control->GetSize();
    wxSize grown(std::max({min.x, size.x, needed.x}), std::max({min.y, size.y, needed.y}));
    if (grown != size)
        control->SetMinSize(grown);
}
}

void ShowWholeText(wxTopLevelWindow* dialog)
{
    for (wxWindow* child : dialog->GetChildren())
    {
        if (auto* label = dynamic_cast<wxStaticText*>(child))
        {
            // The labels of these dialogs are short lines (a long path is shortened before it gets here): each
            // stays on its own lines instead of breaking a word where a fixed width ends.
            gtk_label_set_line_wrap(GTK_LABEL(label->GetHandle()), FALSE);
            Grow(label, NaturalSize(label->GetHandle()));
        }
        else if (auto* field = dynamic_cast<wxTextCtrl*>(child); field && field->IsSingleLine())
        {
            Grow(field, wxSize(0, NaturalSize(field->GetHandle()).y));
        }
    }
    if (wxSizer* sizer = dialog->GetSizer())
        sizer->SetSizeHints(dialog);
}

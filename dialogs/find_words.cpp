#include "dialogs/find_words.h"
#include "resources/catalogue.h"

#include <algorithm>
#include <gtk/gtk.h>
#include <vector>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

namespace
{
void CollectRadioButtons(GtkWidget* widget, gpointer found)
{
    if (GTK_IS_RADIO_BUTTON(widget))
        static_cast<std::vector<GtkWidget*>*>(found)->push_back(widget);
    else if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), CollectRadioButtons, found);
}

// The button of each choice of a group, in the group's order (GTK's own order of them is not the same).
std::vector<GtkWidget*> RadioButtons(wxRadioBox* group)
{
    std::vector<GtkWidget*> found;
    CollectRadioButtons(static_cast<GtkWidget*>(group->GetHandle()), &found);
    std::vector<GtkWidget*> ordered;
    for (unsigned i = 0; i < group->GetCount(); ++i)
        for (GtkWidget* button : found)
        {
            GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
            if (label && GTK_IS_LABEL(label) &&
                wxString::FromUTF8(gtk_label_get_text(GTK_LABEL(label))) == group->GetString(i))
            {
                ordered.push_back(button);
                break;
            }
        }
    return ordered.size() == group->GetCount() ? ordered : std::vector<GtkWidget*>();
}

// The toolkit's own way to change a choice's words drops its mnemonic; GTK's keeps it.
void SetChoiceWords(GtkWidget* button, const wxString& words)
{
    wxString gtkWords = words;
    gtkWords.Replace("_", "__");
    gtkWords.Replace("&", "_");
    if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(button)); label && GTK_IS_LABEL(label))
        gtk_label_set_text_with_mnemonic(GTK_LABEL(label), gtkWords.utf8_str());
}

// The toolkit gives a group's label, as a box's, the mnemonic of the control after it in tab order (here the Find
// button), so a screen reader reads the direction as that button's label. It labels the group's choices instead;
// the toolkit sets the tab order again before each idle event, so it is put right after every one.
void LabelTheChoices(wxRadioBox* group)
{
    GtkWidget* frame = static_cast<GtkWidget*>(group->GetHandle());
    if (!GTK_IS_FRAME(frame))
        return;
    GtkWidget* label = gtk_frame_get_label_widget(GTK_FRAME(frame));
    std::vector<GtkWidget*> choices = RadioButtons(group);
    if (!label || !GTK_IS_LABEL(label) || choices.empty())
        return;
    GtkWidget* chosen = choices[std::min<size_t>(group->GetSelection() < 0 ? 0 : group->GetSelection(),
                                                 choices.size() - 1)];
    if (gtk_label_get_mnemonic_widget(GTK_LABEL(label)) != chosen)
        gtk_label_set_mnemonic_widget(GTK_LABEL(label), chosen);
}
}

void WordFindDialog(wxDialog* dialog)
{
    // The toolkit makes them in this order: the label of what is searched for, and of what replaces it; the whole-
    // word and case boxes; the direction's group with its two choices; the buttons, by their ids.
    std::vector<wxStaticText*> labels;
    std::vector<wxCheckBox*> boxes;
    for (wxWindow* child : dialog->GetChildren())
    {
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            labels.push_back(label);
        else if (auto* box = dynamic_cast<wxCheckBox*>(child))
            boxes.push_back(box);
        else if (auto* direction = dynamic_cast<wxRadioBox*>(child))
        {
            direction->SetLabel(CatalogueText("find_direction"));
            std::vector<GtkWidget*> choices = RadioButtons(direction);
            if (choices.size() == 2)
            {
                SetChoiceWords(choices[0], CatalogueText("find_up"));
                SetChoiceWords(choices[1], CatalogueText("find_down"));
            }
            dialog->Bind(wxEVT_IDLE, [direction](wxIdleEvent& event) {
                LabelTheChoices(direction);
                event.Skip();
            });
        }
        else if (auto* button = dynamic_cast<wxButton*>(child))
        {
            const char* key = button->GetId() == wxID_FIND         ? "find_button"
                              : button->GetId() == wxID_REPLACE     ? "replace_button"
                              : button->GetId() == wxID_REPLACE_ALL ? "replace_all_button"
                              : button->GetId() == wxID_CANCEL      ? "cancel_button"
                                                                    : nullptr;
            if (key)
                button->SetLabel(CatalogueText(key));
        }
    }
    const char* const labelKeys[] = {"find_what", "replace_with"};
    for (size_t i = 0; i < labels.size() && i < 2; ++i)
        labels[i]->SetLabel(CatalogueText(labelKeys[i]));
    const char* const boxKeys[] = {"find_whole_word", "find_match_case"};
    for (size_t i = 0; i < boxes.size() && i < 2; ++i)
        boxes[i]->SetLabel(CatalogueText(boxKeys[i]));
    // A label keeps the size the toolkit gave it for its English words until told otherwise.
    for (wxStaticText* label : labels)
        label->SetMinSize(label->GetBestSize());
}

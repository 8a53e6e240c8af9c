/*
 * Sets the role and description through ATK; an empty description leaves the one already there
 * untouched.
 */
#include "dialogs/announce.h"

#include <gtk/gtk.h>

void AnnounceAsDialog(wxTopLevelWindow* dialog, const wxString& description)
{
    AtkObject* accessible = gtk_widget_get_accessible(dialog->GetHandle());
    atk_object_set_role(accessible, ATK_ROLE_DIALOG);
    if (!description.empty())
        atk_object_set_description(accessible, description.utf8_str());
}

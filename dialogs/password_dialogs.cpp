#include "dialogs/password_dialogs.h"
#include "core/file_names.h"
#include "dialogs/announce.h"
#include "dialogs/enter_key.h"
#include "dialogs/whole_text.h"

#include <algorithm>
#include <gtk/gtk.h>
#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/sizer.h>

namespace
{
// The label from the resource is a format string taking the path. The path stands on a line of its own and
// the instruction on the next (the open prompt's layout wraps it there; the save prompt's would cut a long path
// off mid-word). A path wider than the screen allows is shortened in its middle, so that the instruction is
// always there to read, and the dialog grows to hold the label.
void ShowPathAndInstruction(wxDialog* dialog, wxStaticText* info, const wxString& chosen)
{
    // A name that turns text around (U+202E) does so within itself, not over the instruction.
    const wxString path = wxString::FromUTF8(IsolatedName(std::string(chosen.utf8_str())).c_str());
    wxString format = info->GetLabel();
    // Heard whole, with the path as it is, when the prompt opens: which file the password is for.
    AnnounceAsDialog(dialog, wxString::Format(format, path));
    if (!format.Contains("\n"))
        format.Replace(" ", "\n", false);

    const int widest = wxDisplay(dialog).GetClientArea().width * 9 / 10 - 40;
    wxClientDC dc(info);
    dc.SetFont(info->GetFont());
    wxString shown = path;
    if (dc.GetTextExtent(path).x > widest)
        shown = wxControl::Ellipsize(path, dc, wxELLIPSIZE_MIDDLE, widest);

    // As text, not as a label: an "&" in a path is a character, not a mnemonic. The lines are broken here, so
    // GTK's own wrapping (which breaks names mid-word) is off.
    gtk_label_set_line_wrap(GTK_LABEL(info->GetHandle()), FALSE);
    info->SetLabelText(wxString::Format(format, shown));
    wxSize best = info->GetBestSize(), laidOut = info->GetMinSize();
    info->SetMinSize(wxSize(std::max(best.x, laidOut.x), std::max(best.y, laidOut.y)));
    dialog->GetSizer()->SetSizeHints(dialog);
}

// The text of a password field, read from the field's own buffer straight into the one owner that wipes it:
// the toolkit's GetValue would pass it through copies that are freed without being wiped.
Secret PasswordOf(wxTextCtrl* field)
{
    return Secret(gtk_entry_get_text(GTK_ENTRY(field->GetHandle())));
}
}

PasswordDialog1::PasswordDialog1(const wxString& path)
{
    ShowPathAndInstruction(this, fmt_info, path);
    ShowWholeText(this);
    EnterActsAtOnce(this);
}

Secret PasswordDialog1::GetPassword() const
{
    return PasswordOf(text_password);
}

Secret PasswordDialog1::GetPassword2() const
{
    return PasswordOf(text_password2);
}

PasswordDialog2::PasswordDialog2(const wxString& path)
{
    ShowPathAndInstruction(this, fmt_info, path);
    ShowWholeText(this);
    EnterActsAtOnce(this);
}

Secret PasswordDialog2::GetPassword() const
{
    return PasswordOf(text_password);
}

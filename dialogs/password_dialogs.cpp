#include "dialogs/password_dialogs.h"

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
void ShowPathAndInstruction(wxDialog* dialog, wxStaticText* info, const wxString& path)
{
    wxString format = info->GetLabel();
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

// The text of a password field, read from the field itself into the one string the caller wipes: the
// toolkit's own GetValue passes it through copies that are freed without being wiped.
wxString PasswordOf(wxTextCtrl* field)
{
    const unsigned char* utf8 = reinterpret_cast<const unsigned char*>(gtk_entry_get_text(GTK_ENTRY(field->GetHandle())));
    size_t length = 0;
    for (const unsigned char* c = utf8; *c; ++c)
        length += (*c & 0xc0) != 0x80;
    wxString password;
    password.reserve(length);
    for (const unsigned char* c = utf8; *c;)
    {
        int more = *c >= 0xf0 ? 3 : *c >= 0xe0 ? 2 : *c >= 0xc0 ? 1 : 0;
        wxUint32 cp = *c++ & (0x7f >> more);
        for (; more > 0 && *c; --more)
            cp = (cp << 6) | (*c++ & 0x3f);
        password.append(1, static_cast<wxChar>(cp));
    }
    return password;
}
}

PasswordDialog1::PasswordDialog1(const wxString& path)
{
    ShowPathAndInstruction(this, fmt_info, path);
}

wxString PasswordDialog1::GetPassword() const
{
    return PasswordOf(text_password);
}

wxString PasswordDialog1::GetPassword2() const
{
    return PasswordOf(text_password2);
}

PasswordDialog2::PasswordDialog2(const wxString& path)
{
    ShowPathAndInstruction(this, fmt_info, path);
}

wxString PasswordDialog2::GetPassword() const
{
    return PasswordOf(text_password);
}

#include "dialogs/password_dialogs.h"

namespace
{
// The label from the resource is a format string taking the path.
void FormatInfo(wxStaticText* info, const wxString& path)
{
    // As text, not as a label: an "&" in a path is a character, not a mnemonic.
    info->SetLabelText(wxString::Format(info->GetLabel(), path));
}
}

PasswordDialog1::PasswordDialog1(const wxString& path)
{
    FormatInfo(fmt_info, path);
}

wxString PasswordDialog1::GetPassword() const
{
    return text_password->GetValue();
}

wxString PasswordDialog1::GetPassword2() const
{
    return text_password2->GetValue();
}

PasswordDialog2::PasswordDialog2(const wxString& path)
{
    // The resource wraps this label at one pixel, which breaks it at its space, before the path goes in: the
    // path on a line of its own, the request below. GTK wraps on screen only, leaving the label as it was, so
    // the break is put into the label here.
    wxString format = fmt_info->GetLabel();
    if (!format.Contains("\n"))
        format.Replace(" ", "\n");
    fmt_info->SetLabel(format);
    FormatInfo(fmt_info, path);
}

wxString PasswordDialog2::GetPassword() const
{
    return text_password->GetValue();
}

/*
 * Builds each dialog in two steps: the resource fills the object under construction, then its
 * controls are looked up by name. The load has to come first, because the lookup searches the
 * children it creates. The window owns those children, so the stored pointers are valid only while
 * the dialog lives and are never deleted here.
 */
#include "dialogs/dialog_bases.h"

#include <wx/xrc/xmlres.h>

// As the toolkit's own XRC sample does it: LoadDialog, then XRCCTRL, which checks each control's type.

password_dialog_1::password_dialog_1()
{
    wxXmlResource::Get()->LoadDialog(this, nullptr, "password_dialog_1");
    fmt_info = XRCCTRL(*this, "fmt_info", wxStaticText);
    text_password = XRCCTRL(*this, "text_password", wxTextCtrl);
    text_password2 = XRCCTRL(*this, "text_password2", wxTextCtrl);
    // XRC maps the name "wxID_OK" to the stock id itself, so the toolkit's standard handling of
    // that button still applies.
    button_ok = XRCCTRL(*this, "wxID_OK", wxButton);
    button_cancel = XRCCTRL(*this, "wxID_CANCEL", wxButton);
}

password_dialog_2::password_dialog_2()
{
    wxXmlResource::Get()->LoadDialog(this, nullptr, "password_dialog_2");
    fmt_info = XRCCTRL(*this, "fmt_info", wxStaticText);
    text_password = XRCCTRL(*this, "text_password", wxTextCtrl);
    button_ok = XRCCTRL(*this, "wxID_OK", wxButton);
    button_cancel = XRCCTRL(*this, "wxID_CANCEL", wxButton);
}

jump_dialog::jump_dialog()
{
    wxXmlResource::Get()->LoadDialog(this, nullptr, "jump_dialog");
    text_line = XRCCTRL(*this, "text_line", wxTextCtrl);
    button_ok = XRCCTRL(*this, "wxID_OK", wxButton);
    button_cancel = XRCCTRL(*this, "wxID_CANCEL", wxButton);
}

about_dialog::about_dialog()
{
    wxXmlResource::Get()->LoadDialog(this, nullptr, "about_dialog");
    fmt_version = XRCCTRL(*this, "fmt_version", wxStaticText);
    static_copyright = XRCCTRL(*this, "static_copyright", wxStaticText);
    button_ok = XRCCTRL(*this, "wxID_OK", wxButton);
}

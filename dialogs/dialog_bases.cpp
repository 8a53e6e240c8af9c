#include "dialogs/dialog_bases.h"

#include <wx/xrc/xmlres.h>

namespace
{
template <class T>
T* Find(wxWindow* dialog, const char* name)
{
    return static_cast<T*>(dialog->FindWindow(wxXmlResource::GetXRCID(name)));
}
}

password_dialog_1::password_dialog_1()
{
    wxXmlResource::Get()->LoadObject(this, nullptr, "password_dialog_1", "wxDialog");
    fmt_info = Find<wxStaticText>(this, "fmt_info");
    text_password = Find<wxTextCtrl>(this, "text_password");
    text_password2 = Find<wxTextCtrl>(this, "text_password2");
    wxID_OK = Find<wxButton>(this, "wxID_OK");
    wxID_CANCEL = Find<wxButton>(this, "wxID_CANCEL");
}

password_dialog_2::password_dialog_2()
{
    wxXmlResource::Get()->LoadObject(this, nullptr, "password_dialog_2", "wxDialog");
    fmt_info = Find<wxStaticText>(this, "fmt_info");
    text_password = Find<wxTextCtrl>(this, "text_password");
    wxID_OK = Find<wxButton>(this, "wxID_OK");
    wxID_CANCEL = Find<wxButton>(this, "wxID_CANCEL");
}

jump_dialog::jump_dialog()
{
    wxXmlResource::Get()->LoadObject(this, nullptr, "jump_dialog", "wxDialog");
    text_line = Find<wxTextCtrl>(this, "text_line");
    wxID_OK = Find<wxButton>(this, "wxID_OK");
    wxID_CANCEL = Find<wxButton>(this, "wxID_CANCEL");
}

about_dialog::about_dialog()
{
    wxXmlResource::Get()->LoadObject(this, nullptr, "about_dialog", "wxDialog");
    fmt_version = Find<wxStaticText>(this, "fmt_version");
    static_copyright = Find<wxStaticText>(this, "static_copyright");
    wxID_OK = Find<wxButton>(this, "wxID_OK");
}


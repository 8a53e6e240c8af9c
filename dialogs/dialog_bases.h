#pragma once
#include "dialogs/placement.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Each class loads the resource layout of its name into itself and keeps pointers to the named controls, each
// checked for its type as it is found; behaviour lives in the derived dialog classes. The stock buttons are kept
// as button_ok and button_cancel, so that wxID_OK and wxID_CANCEL remain the toolkit's ids inside the dialogs.

class password_dialog_1 : public wxDialog
{
public:
    password_dialog_1();

    wxStaticText* fmt_info;
    wxTextCtrl* text_password;
    wxTextCtrl* text_password2;
    wxButton* button_ok;
    wxButton* button_cancel;
};

class password_dialog_2 : public wxDialog
{
public:
    password_dialog_2();

    wxStaticText* fmt_info;
    wxTextCtrl* text_password;
    wxButton* button_ok;
    wxButton* button_cancel;
};

class jump_dialog : public wxDialog
{
public:
    jump_dialog();

    wxTextCtrl* text_line;
    wxButton* button_ok;
    wxButton* button_cancel;
};

class about_dialog : public wxDialog
{
public:
    about_dialog();

    wxStaticText* fmt_version;
    wxStaticText* static_copyright;
    wxButton* button_ok;
};

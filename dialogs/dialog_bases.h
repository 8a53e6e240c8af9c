#pragma once
#include "dialogs/placement.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Each class loads the resource layout of its name into itself and keeps pointers to the named controls;
// behaviour lives in the derived dialog classes.

class password_dialog_1 : public wxDialog
{
public:
    password_dialog_1();

    wxStaticText* fmt_info;
    wxTextCtrl* text_password;
    wxTextCtrl* text_password2;
    wxButton* wxID_OK;
    wxButton* wxID_CANCEL;
};

class password_dialog_2 : public wxDialog
{
public:
    password_dialog_2();

    wxStaticText* fmt_info;
    wxTextCtrl* text_password;
    wxButton* wxID_OK;
    wxButton* wxID_CANCEL;
};

class jump_dialog : public wxDialog
{
public:
    jump_dialog();

    wxTextCtrl* text_line;
    wxButton* wxID_OK;
    wxButton* wxID_CANCEL;
};

class about_dialog : public wxDialog
{
public:
    about_dialog();

    wxStaticText* fmt_version;
    wxStaticText* static_copyright;
    wxButton* wxID_OK;
};

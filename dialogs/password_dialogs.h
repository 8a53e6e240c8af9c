#pragma once
#include "core/secret.h"
#include "dialogs/dialog_bases.h"

// The save prompt: a password and its confirmation for the file at path. It checks nothing itself.
class PasswordDialog1 : public password_dialog_1
{
public:
    explicit PasswordDialog1(const wxString& path);
    Secret GetPassword() const;
    Secret GetPassword2() const;
};

// The open prompt: the password of the file at path.
class PasswordDialog2 : public password_dialog_2
{
public:
    explicit PasswordDialog2(const wxString& path);
    Secret GetPassword() const;
};

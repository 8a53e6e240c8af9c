#pragma once
// Answers for the modal dialogs of the document flows, for use inside wxTEST_DIALOG.
#include "dialogs/jump_dialog.h"
#include "dialogs/password_dialogs.h"
#include "gui_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <gtk/gtk.h>

// Every expectation closes its dialog with the id it was given.
template <class Dialog, class Self>
class Expect : public wxExpectModalBase<Dialog, Self>
{
protected:
    explicit Expect(int id) : m_id(id) {}
    int m_id;
};

// The style of an information message, such as "not found".
const long kNotice = wxOK | wxICON_INFORMATION;

// A message box with exactly this message and caption, answered with id (wxID_OK, wxID_YES, ...).
class ExpectMessage : public Expect<wxMessageDialog, ExpectMessage>
{
public:
    ExpectMessage(const wxString& message, const wxString& caption, long style, int id)
        : Expect(id), m_message(message), m_caption(caption), m_style(style)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetMessage(), m_message);
        EXPECT_EQ(dlg->GetCaption(), m_caption);
        long kinds = wxOK | wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_EXCLAMATION | wxICON_INFORMATION | wxICON_ERROR;
        EXPECT_EQ(dlg->GetMessageDialogStyle() & kinds, m_style);
        return m_id;
    }

private:
    wxString m_message, m_caption;
    long m_style;
};

// A file dialog with this title, given path (and filter, when one is named) and closed with id. With from
// set, the dialog must come up showing that path (for a save) or that file's folder (for an open).
class ExpectFile : public Expect<wxFileDialog, ExpectFile>
{
public:
    ExpectFile(const wxString& title, const wxString& path, int id = wxID_OK, int filter = -1,
               const wxString& from = wxString())
        : Expect(id), m_title(title), m_path(path), m_filter(filter), m_from(from)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetMessage(), m_title);
        if (!m_from.empty())
        {
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(dlg->m_widget);
            if (dlg->HasFlag(wxFD_SAVE))
            {
                gchar* name = gtk_file_chooser_get_current_name(chooser);
                EXPECT_EQ(wxString::FromUTF8(name), wxFileName(m_from).GetFullName());
                g_free(name);
            }
            EXPECT_TRUE(WaitFor([&] { return dlg->GetDirectory() == wxPathOnly(m_from); }))
                << dlg->GetDirectory() << " instead of " << wxPathOnly(m_from);
        }
        if (m_filter >= 0)
            dlg->SetFilterIndex(m_filter);
        if (m_id == wxID_OK)
        {
            dlg->SetPath(m_path);
            if (dlg->GetPath() != m_path)
            {
                // GTK's chooser of a dialog that is never shown answers with a path only once its folder has
                // loaded, which may not happen here. The whole path typed into its name entry, as a person
                // may type it, is answered at once; the open chooser takes it in its save mode.
                GtkFileChooser* chooser = GTK_FILE_CHOOSER(dlg->m_widget);
                gtk_file_chooser_set_action(chooser, GTK_FILE_CHOOSER_ACTION_SAVE);
                gtk_file_chooser_set_current_name(chooser, m_path.utf8_str());
                EXPECT_TRUE(WaitFor([&] { return dlg->GetPath() == m_path; }));
            }
            EXPECT_EQ(dlg->GetPath(), m_path);
        }
        return m_id;
    }

private:
    wxString m_title, m_path;
    int m_filter;
    wxString m_from;
};

// The save prompt for path, filled in with the two entries.
class ExpectSavePassword : public Expect<PasswordDialog1, ExpectSavePassword>
{
public:
    ExpectSavePassword(const wxString& path, const wxString& pw, const wxString& pw2, int id = wxID_OK,
                       std::function<void()> meanwhile = nullptr)
        : Expect(id), m_path(path), m_pw(pw), m_pw2(pw2), m_meanwhile(std::move(meanwhile))
    {
    }

protected:
    int OnInvoked(PasswordDialog1* dlg) const override
    {
        if (m_meanwhile)
            m_meanwhile();  // what another program does while the person types
        EXPECT_TRUE(dlg->fmt_info->GetLabelText().StartsWith(m_path)) << dlg->fmt_info->GetLabelText();
        EXPECT_TRUE(dlg->GetPassword().empty());
        EXPECT_TRUE(dlg->GetPassword2().empty());
        dlg->text_password->SetValue(m_pw);
        dlg->text_password2->SetValue(m_pw2);
        return m_id;
    }

private:
    wxString m_path, m_pw, m_pw2;
    std::function<void()> m_meanwhile;
};

// The open prompt for path, filled in with pw.
class ExpectOpenPassword : public Expect<PasswordDialog2, ExpectOpenPassword>
{
public:
    ExpectOpenPassword(const wxString& path, const wxString& pw, int id = wxID_OK)
        : Expect(id), m_path(path), m_pw(pw)
    {
    }

protected:
    int OnInvoked(PasswordDialog2* dlg) const override
    {
        EXPECT_TRUE(dlg->fmt_info->GetLabelText().StartsWith(m_path + "\n")) << dlg->fmt_info->GetLabelText();
        EXPECT_TRUE(dlg->GetPassword().empty());
        dlg->text_password->SetValue(m_pw);
        return m_id;
    }

private:
    wxString m_path, m_pw;
};

// The go-to-line dialog: it offers prefill, sits at the top-left corner of the editor at, and gets input.
class ExpectJump : public Expect<JumpDialog, ExpectJump>
{
public:
    ExpectJump(const wxString& prefill, const wxString& input, wxWindow* at, int id = wxID_OK)
        : Expect(id), m_prefill(prefill), m_input(input), m_at(at)
    {
    }

protected:
    int OnInvoked(JumpDialog* dlg) const override
    {
        EXPECT_EQ(dlg->text_line->GetValue(), m_prefill);
        EXPECT_EQ(dlg->GetPosition(), m_at->GetScreenPosition());
        dlg->text_line->SetValue(m_input);
        return m_id;
    }

private:
    wxString m_prefill, m_input;
    wxWindow* m_at;
};

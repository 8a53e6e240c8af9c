// The document flows: new, open, save, save under a new name, and the unsaved-change guard in front of every
// action that would discard the text.
#include "app/app.h"
#include "app/catalogue.h"
#include "dialogs/password_dialogs.h"
#include "frame/frame.h"
#include "sealed/sealed.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace
{

void ShowError(const char* message, const char* caption)
{
    wxMessageBox(CatalogueText(message), CatalogueText(caption), wxOK | wxICON_EXCLAMATION);
}
}

bool MyFrame::AskToSave()
{
    if (!m_text->IsModified())
        return true;
    wxString name = m_fileName.empty() ? CatalogueText("untitled") : m_fileName;
    int answer = wxMessageBox(wxString::Format(CatalogueText("fmt_ask_save"), name), CatalogueText("appname"),
                              wxYES_NO | wxCANCEL | wxICON_EXCLAMATION);
    if (answer == wxYES)
        return Save();
    return answer != wxCANCEL;
}

void MyFrame::NewDocument()
{
    // Empty, not modified, and nothing to undo.
    m_text->LoadUtf8(nullptr, 0);
    m_findData->SetFlags(wxFR_DOWN);
    m_findData->SetFindString(wxString());
    m_findData->SetReplaceString(wxString());
    SetDocument(wxString(), wxString());
    UpdateStatusLine();
}

bool MyFrame::Save()
{
    if (m_fileName.empty())
        return SaveAs();
    if (SaveDocument(m_fileName, m_password))
        return true;
    ShowError("save_error", "save");
    return false;
}

bool MyFrame::SaveDocument(const wxString& path, const wxString& password)
{
    wxBusyCursor busy;
    {
        EditorText text = m_text->GetUtf8();
        if (!WriteSealedBytes(path, text.data(), text.size(), password))
            return false;
    }
    m_text->DiscardEdits();
    SetDocument(path, password);
    return true;
}

bool MyFrame::SaveAs()
{
    wxFileName current(m_fileName);
    wxFileDialog files(this, CatalogueText("save_as"), current.GetPath(wxPATH_GET_VOLUME), current.GetFullName(),
                       CatalogueText("wildcard"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                       "filedlg");
    if (files.ShowModal() != wxID_OK)
        return false;
    for (;;)
    {
        wxString path = files.GetPath();
        PasswordDialog1 prompt(path);
        CentreOver(&prompt, this);
        if (prompt.ShowModal() != wxID_OK)
        {
            // Back to the file dialog, which may choose another name.
            if (files.ShowModal() != wxID_OK)
                return false;
            continue;
        }
        wxString password = prompt.GetPassword();
        wxString confirmation = prompt.GetPassword2();
        bool match = password == confirmation;
        WipeString(confirmation);
        if (!match)
        {
            WipeString(password);
            ShowError("confirm_error", "save_as");
            continue;
        }
        bool saved = SaveDocument(path, password);
        WipeString(password);
        if (!saved)
            ShowError("save_error", "save_as");
        return saved;
    }
}

void MyFrame::OpenWithDialog()
{
    wxFileDialog files(this, CatalogueText("open"), wxString(), wxString(), CatalogueText("wildcard"),
                       wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
    // A cancelled password prompt brings the file dialog back.
    while (files.ShowModal() == wxID_OK)
    {
        if (OpenDocument(files.GetPath()))
            return;
    }
}

bool MyFrame::OpenDocument(const wxString& path)
{
    PasswordDialog2 prompt(path);
    CentreOver(&prompt, this);
    if (prompt.ShowModal() != wxID_OK)
        return false;
    wxString password = prompt.GetPassword();
    if (!LoadDocument(path, password))
        ShowError("open_error", "open");
    WipeString(password);
    return true;
}

bool MyFrame::LoadDocument(const wxString& path, const wxString& password)
{
    {
        wxBusyCursor busy;
        PlainBuffer text;
        if (!ReadSealedBytes(path, password, text))
            return false;
        m_text->LoadUtf8(text.data(), text.size());
    }
    SetDocument(path, password);
    m_text->SetFocus();
    return true;
}

void MyFrame::OnNew(wxCommandEvent&)
{
    if (AskToSave())
        NewDocument();
}

void MyFrame::OnOpen(wxCommandEvent&)
{
    if (AskToSave())
        OpenWithDialog();
}

void MyFrame::OnSave(wxCommandEvent&)
{
    Save();
}

void MyFrame::OnSaveAs(wxCommandEvent&)
{
    SaveAs();
}

void MyFrame::OnQuit(wxCommandEvent&)
{
    Close(false);
}

void MyFrame::OnClose(wxCloseEvent& event)
{
    if (AskToSave())
    {
        SaveSettings();
        event.Skip();
        return;
    }
    // Declined: the window stays, and whoever asked to close is told so.
    if (event.CanVeto())
        event.Veto();
}

void MyFrame::OnDropFiles(wxDropFilesEvent& event)
{
    if (event.GetNumberOfFiles() < 1)
        return;
    wxString path = event.GetFiles()[0];
    if (AskToSave())
        OpenDocument(path);
}

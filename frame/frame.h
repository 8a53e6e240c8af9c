#pragma once
#include <wx/fdrepdlg.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

class MyFrame : public wxFrame
{
public:
    MyFrame();
    ~MyFrame() override;

    bool Show(bool show = true) override;

    // Makes fileName and password the current document's and refreshes the title.
    void SetDocument(const wxString& fileName, const wxString& password);
    // Wraps (true) or not; re-creates the editor only when the state really changes.
    void SetWrap(bool wrap);

    // Document flows (document.cpp). Each returns true when done, or for AskToSave: the caller may go ahead.
    bool AskToSave();
    void NewDocument();
    bool Save();
    bool SaveAs();
    bool SaveDocument(const wxString& path, const wxString& password);
    void OpenWithDialog();
    bool OpenDocument(const wxString& path);
    bool LoadDocument(const wxString& path, const wxString& password);

    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);

    wxString m_fileName;
    wxString m_password;
    wxString m_fmtDateTime;
    wxString m_fmtStatusBar;
    wxTextCtrl* m_text;
    wxFindReplaceData* m_findData;
    wxFindReplaceDialog* m_findDialog;
    bool m_showStatusBar;

private:
    // A new editor control for the frame, with the drop target that sends dropped files to OnDropFiles.
    wxTextCtrl* CreateEditor(const wxString& text, long style);

    wxDECLARE_EVENT_TABLE();
};

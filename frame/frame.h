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

    wxString m_fileName;
    wxString m_password;
    wxString m_fmtDateTime;
    wxString m_fmtStatusBar;
    wxTextCtrl* m_text;
    wxFindReplaceData* m_findData;
    wxFindReplaceDialog* m_findDialog;
    bool m_showStatusBar;

private:
    wxDECLARE_EVENT_TABLE();
};

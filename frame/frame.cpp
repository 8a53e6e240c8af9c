#include "frame/frame.h"
#include "app/app.h"
#include "app/catalogue.h"
#include "app/icons.h"

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
wxEND_EVENT_TABLE()

namespace
{
wxString Text(const char* key)
{
    return wxGetApp().m_appRes->GetString(key);
}
}

MyFrame::MyFrame()
    : wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      m_text(nullptr), m_findData(nullptr), m_findDialog(nullptr), m_showStatusBar(false)
{
    DragAcceptFiles(true);
    SetMenuBar(wxXmlResource::Get()->LoadMenuBar(nullptr, "menubar"));
    SetIcons(LoadIconBundle("QUORVELLE_APP"));
    m_fmtDateTime = Text("fmt_datetime");
    m_fmtStatusBar = Text("fmt_statusbar");
    // Created at the client size: GTK complains about a scrolled text view allocated at 1x1.
    m_text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, GetClientSize(),
                            wxTE_MULTILINE | wxTE_NOHIDESEL, wxDefaultValidator, "text");
    m_findData = new wxFindReplaceData(wxFR_DOWN);
    SetDocument(wxString(), wxString());
}

MyFrame::~MyFrame()
{
    delete m_findData;
}

bool MyFrame::Show(bool show)
{
    bool result = wxFrame::Show(show);
    if (show)
    {
        wxSize client = GetClientSize();
        m_text->SetSize(-1, -1, client.x, client.y);
    }
    return result;
}

void MyFrame::SetDocument(const wxString& fileName, const wxString& password)
{
    m_fileName = fileName;
    m_password = password;
    wxString name = wxFileName(fileName).GetFullName();
    if (name.empty())
        name = Text("untitled");
    SetTitle(wxString::Format(Text("fmt_frame"), name, Text("appname")));
}

void MyFrame::SetWrap(bool wrap)
{
    long style = m_text->GetWindowStyleFlag();
    bool wraps = (style & wxHSCROLL) == 0;
    if (wrap == wraps)
        return;

    wxTextCtrl* old = m_text;
    wxTextCtrl* text = new wxTextCtrl(this, wxID_ANY, old->GetValue(), wxDefaultPosition, GetClientSize(),
                                      style ^ wxHSCROLL, wxDefaultValidator, "text");
    text->SetFont(old->GetFont());
    if (old->IsModified())
        text->MarkDirty();
    else
        text->DiscardEdits();
    delete old;
    m_text = text;

    wxSize client = GetClientSize();
    m_text->SetSize(-1, -1, client.x, client.y);
    m_text->Refresh(true);
    m_text->SetFocus();
}

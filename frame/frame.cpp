#include "frame/frame.h"
#include "app/app.h"
#include "app/catalogue.h"
#include "app/icons.h"
#include "sealed/sealed.h"

#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
    EVT_MENU(XRCID("mi_new"), MyFrame::OnNew)
    EVT_MENU(XRCID("mi_open"), MyFrame::OnOpen)
    EVT_MENU(XRCID("mi_save"), MyFrame::OnSave)
    EVT_MENU(XRCID("mi_save_as"), MyFrame::OnSaveAs)
    EVT_MENU(XRCID("mi_quit"), MyFrame::OnQuit)
    EVT_CLOSE(MyFrame::OnClose)
    EVT_DROP_FILES(MyFrame::OnDropFiles)
wxEND_EVENT_TABLE()

namespace
{
wxString Text(const char* key)
{
    return wxGetApp().m_appRes->GetString(key);
}

// Files dropped on the editor open as documents: without this the text control would insert their paths as
// text. Hands the paths to the frame as the drop event it handles for the rest of the window.
class DocumentDropTarget : public wxFileDropTarget
{
public:
    explicit DocumentDropTarget(MyFrame* frame) : m_frame(frame) {}

    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& paths) override
    {
        wxString* files = new wxString[paths.size()];
        for (size_t i = 0; i < paths.size(); ++i)
            files[i] = paths[i];
        wxDropFilesEvent event(wxEVT_DROP_FILES, static_cast<int>(paths.size()), files);
        event.SetEventObject(m_frame);
        // After the drop has finished: the guard and the password prompt are modal.
        m_frame->GetEventHandler()->QueueEvent(event.Clone());
        return true;
    }

private:
    MyFrame* m_frame;
};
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
    m_text = CreateEditor(wxString(), wxTE_MULTILINE | wxTE_NOHIDESEL);
    m_findData = new wxFindReplaceData(wxFR_DOWN);
    SetDocument(wxString(), wxString());
}

MyFrame::~MyFrame()
{
    delete m_findData;
    WipeString(m_password);
}

wxTextCtrl* MyFrame::CreateEditor(const wxString& text, long style)
{
    // Created at the client size: GTK complains about a scrolled text view allocated at 1x1.
    wxTextCtrl* editor =
        new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, GetClientSize(), style, wxDefaultValidator, "text");
    editor->SetDropTarget(new DocumentDropTarget(this));
    return editor;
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
    if (&password != &m_password)
    {
        WipeString(m_password);
        m_password = password;
    }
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
    wxTextCtrl* text = CreateEditor(old->GetValue(), style ^ wxHSCROLL);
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

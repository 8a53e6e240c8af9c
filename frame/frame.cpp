#include "core/file_names.h"
#include "frame/frame.h"
#include "frame/text_watcher.h"
#include "resources/catalogue.h"
#include "resources/icons.h"
#include "sealed/sealed.h"

#include <gtk/gtk.h>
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
    EVT_MENU(XRCID("mi_undo"), MyFrame::OnUndo)
    EVT_MENU(XRCID("mi_cut"), MyFrame::OnCut)
    EVT_MENU(XRCID("mi_copy"), MyFrame::OnCopy)
    EVT_MENU(XRCID("mi_paste"), MyFrame::OnPaste)
    EVT_MENU(XRCID("mi_delete"), MyFrame::OnDelete)
    EVT_MENU(XRCID("mi_find"), MyFrame::OnFind)
    EVT_MENU(XRCID("mi_find_next"), MyFrame::OnFindNext)
    EVT_MENU(XRCID("mi_replace"), MyFrame::OnReplace)
    EVT_MENU(XRCID("mi_jump"), MyFrame::OnJump)
    EVT_MENU(XRCID("mi_select_all"), MyFrame::OnSelectAll)
    EVT_MENU(XRCID("mi_insert_date"), MyFrame::OnInsertDate)
    EVT_MENU(XRCID("mi_wrap"), MyFrame::OnWrap)
    EVT_MENU(XRCID("mi_font"), MyFrame::OnFont)
    EVT_MENU(XRCID("mi_statusbar"), MyFrame::OnStatusBar)
    EVT_MENU(XRCID("mi_about"), MyFrame::OnAbout)
    EVT_UPDATE_UI(XRCID("mi_undo"), MyFrame::OnUpdateUndo)
    EVT_UPDATE_UI(XRCID("mi_cut"), MyFrame::OnUpdateCut)
    EVT_UPDATE_UI(XRCID("mi_copy"), MyFrame::OnUpdateCopy)
    EVT_UPDATE_UI(XRCID("mi_paste"), MyFrame::OnUpdatePaste)
    EVT_UPDATE_UI(XRCID("mi_delete"), MyFrame::OnUpdateDelete)
    EVT_UPDATE_UI(XRCID("mi_find"), MyFrame::OnUpdateFind)
    EVT_UPDATE_UI(XRCID("mi_find_next"), MyFrame::OnUpdateFind)
    EVT_UPDATE_UI(XRCID("mi_wrap"), MyFrame::OnUpdateWrap)
    EVT_UPDATE_UI(XRCID("mi_statusbar"), MyFrame::OnUpdateStatusBar)
    EVT_FIND(wxID_ANY, MyFrame::OnFindDialog)
    EVT_FIND_NEXT(wxID_ANY, MyFrame::OnFindDialog)
    EVT_FIND_REPLACE(wxID_ANY, MyFrame::OnReplaceDialog)
    EVT_FIND_REPLACE_ALL(wxID_ANY, MyFrame::OnReplaceAllDialog)
    EVT_FIND_CLOSE(wxID_ANY, MyFrame::OnFindClose)
    EVT_CLOSE(MyFrame::OnClose)
    EVT_TEXT(wxID_ANY, MyFrame::OnTextUpdated)
    EVT_DROP_FILES(MyFrame::OnDropFiles)
    // Keys of this platform that have no menu item: redo (Ctrl+Y, Ctrl+Shift+Z).
    EVT_MENU(wxID_REDO, MyFrame::OnRedo)
wxEND_EVENT_TABLE()

MyFrame::MyFrame()
    : wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      m_text(nullptr), m_findData(nullptr), m_findDialog(nullptr), m_showStatusBar(false)
{
    // The editor covers the whole client area: erasing it first would build a drawing context for every frame
    // the text view draws, a scroll's animation included.
    SetBackgroundStyle(wxBG_STYLE_SYSTEM);
    DragAcceptFiles(true);
    SetMenuBar(wxXmlResource::Get()->LoadMenuBar(nullptr, "menubar"));
    SetIcons(LoadIconBundle("QUORVELLE_APP"));
    m_fmtDateTime = CatalogueText("fmt_datetime");
    m_fmtStatusBar = CatalogueText("fmt_statusbar");
    // Tab is a character of the text here, not a move to another control.
    m_text = CreateEditor(wxTE_MULTILINE | wxTE_NOHIDESEL | wxTE_PROCESS_TAB);
    m_findData = new wxFindReplaceData(wxFR_DOWN);
    LoadSettings();
    SetDocument();

    wxAcceleratorEntry keys[] = {
        wxAcceleratorEntry(wxACCEL_CTRL, 'Q', XRCID("mi_quit")),
        wxAcceleratorEntry(wxACCEL_CTRL, 'Y', wxID_REDO),
        wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', wxID_REDO),
    };
    SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(keys), keys));
    // A change made elsewhere to the document's file is told once the person looks at the window.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        event.Skip();
        if (event.GetActive())
            CallAfter(&MyFrame::AskAboutChangeElsewhere);
    });
    m_endLater.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FinishEnding(); });
    // The session is held while, and only while, there are unsaved changes.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        m_session.Follow();
    });
}

MyFrame::~MyFrame()
{
    delete m_findData;
    if (m_text)
        m_text->PopEventHandler(true);
}

Editor* MyFrame::CreateEditor(long style)
{
    // Created at the client size: GTK complains about a scrolled text view allocated at 1x1.
    Editor* editor = new Editor(this, GetClientSize(), style);
    editor->PushEventHandler(new TextCtrlWatcher(this));
    // The read-out follows the caret wherever a command puts it, not only after keys and clicks.
    editor->SetCaretHandler([this, editor] {
        if (editor == m_text)
            UpdateStatusLine();
    });
    editor->SetFileDropHandler([this](const wxArrayString& paths, size_t elsewhere) { FilesDropped(paths, elsewhere); });
    editor->SetChangeHandler([this, editor] {
        if (editor == m_text)
            m_recovery.Changed();
    });
    editor->SetEditHandler([this, editor](long at, long removed, long inserted) {
        if (editor == m_text)
            m_recovery.Edited(at, removed, inserted);
    });
    return editor;
}

bool MyFrame::Show(bool show)
{
    // The toolkit would show a window it has not realized in two steps, laying it out first at a size of one
    // pixel, which GTK reports with criticals; realized here, it is laid out at its own size.
    if (show)
        gtk_widget_realize(GetHandle());
    bool result = wxFrame::Show(show);
    if (show)
    {
        // After the window is up: the first text comes no later for it.
        CallAfter([this] { m_session.Connect(); });
        wxSize client = GetClientSize();
        m_text->SetSize(-1, -1, client.x, client.y);
    }
    return result;
}

void MyFrame::SetDocument()
{
    m_watch.Watch(m_document.Path());
    m_askedAbout.reset();
    SetTitle(wxString::Format(CatalogueText("fmt_frame"), TitleName(FileName()), CatalogueText("appname")));
}

wxString MyFrame::TitleName(const wxString& path)
{
    wxString name = wxFileName(path).GetFullName();
    // Bytes of a name that are not UTF-8 show as replacement characters.
    for (auto c = name.begin(); c != name.end(); ++c)
        if ((*c).GetValue() >= 0x100000 && (*c).GetValue() < 0x100100)
            *c = wxUniChar(0xfffd);
    if (name.empty())
        name = CatalogueText("untitled");
    // A name that turns text around (U+202E) does so within itself, not over the program's name.
    return wxString::FromUTF8(IsolatedName(std::string(name.utf8_str())).c_str());
}

void MyFrame::SetWrap(bool wrap)
{
    if (wrap == m_text->Wraps())
        return;
    m_text->SetWrap(wrap);
    ShowStatusBar(m_showStatusBar);
}

void MyFrame::ReplaceEditor(Editor* text)
{
    Editor* old = m_text;
    text->SetFont(old->GetFont());
    old->PopEventHandler(true);
    delete old;
    m_text = text;

    wxSize client = GetClientSize();
    m_text->SetSize(-1, -1, client.x, client.y);
    m_text->Show();
    m_text->Refresh(true);
    m_text->SetFocus();
    ShowStatusBar(m_showStatusBar);
    UpdateStatusLine();
}

// The document's commands as the menus, the window's close and a drop give them: each asks the unsaved-change
// guard first.
#include "frame/frame.h"

#include <wx/app.h>
#include <wx/evtloop.h>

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
    if (m_opening && event.CanVeto())
    {
        event.Veto();
        m_afterOpening.push_back([this] { Close(); });
        return;
    }
    if (AskToSave())
    {
        SaveSettings();
        // GTK lays a large text out in the background at a higher priority than the toolkit's idle time, in
        // which a closed window is destroyed: emptied, the window goes at once instead of after all that.
        Hide();
        m_text->LoadUtf8(nullptr, 0);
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
    m_droppedMeanwhile = event.GetFiles()[0];
    OpenDropped();
}

void MyFrame::OpenDropped()
{
    // The latest file dropped waits for a dialog to be answered, or for an open under way to finish.
    if (m_droppedMeanwhile.empty() || m_modal.Any())
        return;
    if (m_opening)
    {
        m_afterOpening.push_back([this] { OpenDropped(); });
        return;
    }
    wxString path = m_droppedMeanwhile;
    m_droppedMeanwhile.clear();
    if (AskToSave())
        OpenDocument(path);
}

SessionEnd::Hooks MyFrame::SessionHooks()
{
    return {[this] { return m_text && m_text->IsModified(); }, [this] { CallAfter(&MyFrame::AskBeforeSessionEnds); },
            [this] { EndWithoutAsking(); }};
}

void MyFrame::AskBeforeSessionEnds()
{
    // A question already up, or an open under way, is answered first; the session stays held meanwhile.
    if (m_ending || m_opening || m_modal.Any() || !m_text->IsModified())
        return;
    Raise();
    if (AskToSave())
        m_session.Agree();
}

void MyFrame::EndWithoutAsking()
{
    if (m_ending)
        return;
    m_ending = true;
    m_modal.Refuse();
    CancelModalDialogs();
    FinishEnding();
}

void MyFrame::FinishEnding()
{
    // Each flow under way takes its cancelled question as "cancel" and returns to the main loop first.
    if (m_opening || m_modal.Any() || wxEventLoopBase::GetActive() != wxTheApp->GetMainLoop())
    {
        CallAfter(&MyFrame::FinishEnding);
        return;
    }
    SaveSettings();
    Hide();
    m_text->LoadUtf8(nullptr, 0);
    Destroy();
}

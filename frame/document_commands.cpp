// The document's commands as the menus, the window's close and a drop give them: each asks the unsaved-change
// guard first.
#include "dialogs/password_dialogs.h"
#include "frame/frame.h"
#include "resources/catalogue.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/msgdlg.h>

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
        // Saved, or let go: a clean end leaves no recovery copy.
        m_recovery.Drop();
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

void MyFrame::FilesDropped(const wxArrayString& paths, size_t elsewhere)
{
    // After the drop has finished: the guard and the password prompt are modal.
    if (paths.empty())
    {
        if (elsewhere > 0)
            CallAfter([] {
                wxMessageBox(CatalogueText("drop_not_local"), CatalogueText("open"), wxOK | wxICON_EXCLAMATION);
            });
        return;
    }
    m_droppedMeanwhile = paths[0];
    // Unless the file waits for a question already up, its prompt comes next.
    if (!m_modal.Any() && !m_opening && !m_keysForPrompt)
        m_keysForPrompt.emplace(HeldInput::kKeys, [] { return true; });
    CallAfter(&MyFrame::OpenDropped);
}

void MyFrame::OpenDropped()
{
    // The latest file dropped waits for a dialog to be answered, or for an open under way to finish.
    if (m_droppedMeanwhile.empty() || m_modal.Any())
    {
        EndKeysForPrompt();
        return;
    }
    if (m_opening)
    {
        EndKeysForPrompt();
        m_afterOpening.push_back([this] { OpenDropped(); });
        return;
    }
    wxString path = m_droppedMeanwhile;
    m_droppedMeanwhile.clear();
    if (AskToSave())
        OpenDocument(path);
    EndKeysForPrompt();
}

void MyFrame::PromptComing(wxDialog* dialog)
{
    if (!m_keysForPrompt)
        return;
    // Typed for a password prompt, the keys answer no other question.
    if (!dynamic_cast<PasswordDialog2*>(dialog))
    {
        EndKeysForPrompt();
        return;
    }
    // Once its window is on the screen, the prompt is the program's modal window and takes all its keys, and its
    // password field has the focus: the keys go there, in the order typed, before any typed later.
    auto mapped = +[](GtkWidget* widget, GdkEvent*, gpointer data) -> gboolean {
        auto* frame = static_cast<MyFrame*>(data);
        g_signal_handlers_disconnect_by_data(widget, data);
        if (frame->m_keysForPrompt)
        {
            frame->m_keysForPrompt->GiveTo(widget);
            frame->m_keysForPrompt.reset();
        }
        return FALSE;
    };
    g_signal_connect_after(dialog->GetHandle(), "map-event", G_CALLBACK(mapped), this);
}

void MyFrame::EndKeysForPrompt()
{
    if (!m_keysForPrompt)
        return;
    m_keysForPrompt->Discard();
    m_keysForPrompt.reset();
}

SessionEnd::Hooks MyFrame::SessionHooks()
{
    return {[this] { return m_text && m_text->IsModified(); }, [this] { CallAfter(&MyFrame::AskBeforeSessionEnds); },
            [this] { EndWithoutAsking(); },
            [this] {
                m_askThenEnd = true;
                CallAfter(&MyFrame::AskThenEnd);
            }};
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

void MyFrame::AskThenEnd()
{
    // A question already up, or an open under way, is answered first; the end of the last one comes back here.
    if (!m_askThenEnd || m_ending || m_opening || m_modal.Any())
        return;
    m_askThenEnd = false;
    Raise();
    // Saved, or let go: the program ends. Cancelled: the text stays for as long as the session lets it live.
    if (AskToSave())
        EndWithoutAsking();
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
    // Each flow under way takes its cancelled question as "cancel" and returns to the main loop first; a wait of
    // its own (for the window to be active, for a new view to be drawn) is ended. Looked at again a moment later:
    // posted at once, the look would keep the loop from ever getting to anything else.
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    const bool inMain = active == wxTheApp->GetMainLoop();
    if (m_opening || m_modal.Any() || !inMain)
    {
        if (active && !inMain && !m_modal.Any())
            active->ScheduleExit();
        m_endLater.StartOnce(10);
        return;
    }
    SaveSettings();
    Hide();
    m_text->LoadUtf8(nullptr, 0);
    Destroy();
}

/*
 * Owns an editor while it is filled and gives it up on commit; otherwise the destructor deletes
 * it. Begin comes first, then any number of Take calls, then Commit. Either wait runs a nested
 * event loop that ends at a draw of the view or at a timeout. After Commit or Abandon the pointer
 * is null, and only Abandon checks for that.
 */
#include "editor/editor_loader.h"
#include "editor/editor.h"
#include "editor/held_input.h"

#include <gtk/gtk.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

namespace
{
// The wait's own event loop, which ends once told to; told while a loop of its own runs inside it (a modal
// dialog shown meanwhile), it ends when that one has.
class Wait
{
public:
    explicit Wait(int milliseconds)
    {
        m_timeout.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { End(); });
        m_timeout.StartOnce(milliseconds);
    }
    const wxEventLoopBase* Loop() const { return &m_loop; }
    void Run()
    {
        // An End that came before the loop started has only set the flag, so the loop must not
        // start at all.
        if (!m_ended)
            m_loop.Run();
    }
    void End()
    {
        m_ended = true;
        if (!m_loop.IsRunning())
            return;
        if (wxEventLoopBase::GetActive() == &m_loop)
            m_loop.Exit();
        else
            m_timeout.StartOnce(10);
    }

private:
    wxGUIEventLoop m_loop;
    wxTimer m_timeout;
    bool m_ended = false;
};
}

EditorLoader::EditorLoader(Editor* fresh) : m_editor(fresh) {}

EditorLoader::~EditorLoader()
{
    Abandon();
}

void EditorLoader::FocusFirst(wxTopLevelWindow* window, int milliseconds)
{
    WaitUntilDrawn(window, milliseconds, true);
}

void EditorLoader::ShowSoFar(wxTopLevelWindow* window, int milliseconds)
{
    WaitUntilDrawn(window, milliseconds, false);
}

void EditorLoader::WaitUntilDrawn(wxTopLevelWindow* window, int milliseconds, bool focus)
{
    Wait wait(milliseconds);
    struct Watch
    {
        wxTopLevelWindow* window;
        Wait* wait;
        bool focus;
    } watch = {window, &wait, focus};
    auto drawn = +[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
        auto* w = static_cast<Watch*>(data);
        // With focus asked for, a draw in a window not yet active is passed over, and a later one
        // or the timeout ends the wait.
        if (!w->focus || w->window->IsActive())
            w->wait->End();
        return FALSE;
    };
    GtkWidget* view = m_editor->GetConnectWidget();
    gulong handler = g_signal_connect_after(view, "draw", G_CALLBACK(drawn), &watch);
    {
        // Input is held only while the wait's own loop runs: a dialog shown meanwhile can still be answered.
        const wxEventLoopBase* loop = wait.Loop();
        HeldInput held(HeldInput::kAllInput, [loop] { return wxEventLoopBase::GetActive() == loop; });
        if (focus)
            m_editor->SetFocus();
        else
            gtk_widget_queue_draw(view);
        wait.Run();
    }
    // The handler holds the address of watch, a local, so it must go before this returns.
    g_signal_handler_disconnect(view, handler);
}

void EditorLoader::Begin()
{
    m_editor->StartLoading();
}

bool EditorLoader::Take(const char* text, size_t bytes)
{
    m_editor->AppendLoaded(text, bytes);
    return true;
}

Editor* EditorLoader::Commit()
{
    m_editor->EndLoading();
    Editor* filled = m_editor;
    m_editor = nullptr;
    return filled;
}

void EditorLoader::Abandon()
{
    if (!m_editor)
        return;
    // The handler pushed on the editor goes first, since wxWidgets wants none left on a window
    // being destroyed.
    m_editor->PopEventHandler(true);
    delete m_editor;
    m_editor = nullptr;
}

#include "frame/editor_loader.h"
#include "frame/editor.h"

#include <gtk/gtk.h>
#include <vector>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

namespace
{
// Holds the person's keys, clicks, scrolls and touches back while it lives and loop is the one running, and
// hands them on, in their order, when it goes. Every other event is handled as it comes, and so is all input
// while a loop inside that one runs: a dialog shown meanwhile can be answered.
class HeldInput
{
public:
    explicit HeldInput(const wxEventLoopBase* loop) : m_loop(loop) { gdk_event_handler_set(Hold, this, nullptr); }
    ~HeldInput()
    {
        gdk_event_handler_set(Pass, nullptr, nullptr);
        for (GdkEvent* event : m_held)
        {
            gdk_event_put(event);
            gdk_event_free(event);
        }
    }
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

private:
    // What GTK does with every event by default.
    static void Pass(GdkEvent* event, gpointer) { gtk_main_do_event(event); }
    static void Hold(GdkEvent* event, gpointer data)
    {
        auto* self = static_cast<HeldInput*>(data);
        if (wxEventLoopBase::GetActive() != self->m_loop)
        {
            gtk_main_do_event(event);
            return;
        }
        switch (event->type)
        {
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE:
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_SCROLL:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL:
            self->m_held.push_back(gdk_event_copy(event));
            return;
        default:
            gtk_main_do_event(event);
        }
    }

    const wxEventLoopBase* m_loop;
    std::vector<GdkEvent*> m_held;
};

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
    Wait wait(milliseconds);
    struct Watch
    {
        wxTopLevelWindow* window;
        Wait* wait;
    } watch = {window, &wait};
    auto drawn = +[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
        auto* w = static_cast<Watch*>(data);
        if (w->window->IsActive())
            w->wait->End();
        return FALSE;
    };
    GtkWidget* view = m_editor->GetConnectWidget();
    gulong handler = g_signal_connect_after(view, "draw", G_CALLBACK(drawn), &watch);
    {
        HeldInput held(wait.Loop());
        m_editor->SetFocus();
        wait.Run();
    }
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
    m_editor->PopEventHandler(true);
    delete m_editor;
    m_editor = nullptr;
}

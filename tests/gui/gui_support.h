#pragma once
#include "app/app.h"
#include "resources/catalogue.h"
#include "frame/frame.h"
#include "tests/support/frame_access.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/fdrepdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

// How long a test waits for a state before it calls the program hung: long enough for a sanitizer build on a
// loaded machine, well inside ctest's own limit.
constexpr int kHangMs = 40000;

// Runs the event loop until cond holds, or the program is taken for hung; true when it held.
[[nodiscard]] inline bool WaitFor(const std::function<bool()>& cond, int ms = kHangMs)
{
    for (int waited = 0; waited < ms; waited += 10)
    {
        // Yield, not Dispatch: the latter leaves input from the display waiting.
        wxYield();
        wxTheApp->ProcessPendingEvents();
        if (cond())
            return true;
        wxMilliSleep(10);
    }
    return cond();
}

// Whether the display sends key presses to this top-level window. (The toolkit's own idea of the active window
// lags behind, or misses a focus change altogether, under this window manager.)
inline bool HasKeyboard(wxWindow* tlw)
{
    GdkWindow* own = gtk_widget_get_window(tlw->GetHandle());
    if (!own)
        return false;
    Display* display = GDK_WINDOW_XDISPLAY(own);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The focus may rest on a window inside ours (the input method's, for one).
    for (Window w = focus; w != 0 && w != PointerRoot;)
    {
        if (w == GDK_WINDOW_XID(own))
            return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        w = parent == root ? 0 : parent;
    }
    return false;
}

// Handles events until the display has had nothing new for this program over three round trips in a row: what
// was sent to the display (by the simulator's connection too) has then been delivered and handled.
inline void Settle()
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    for (int quiet = 0; quiet < 3;)
    {
        XSync(display, False);
        bool busy = gtk_events_pending() || wxTheApp->Pending();
        wxYield();
        wxTheApp->ProcessPendingEvents();
        quiet = busy ? 0 : quiet + 1;
    }
}

// Whether a timer is set that will change what the program shows or does: a button's pressed look, a scroll
// bar fading, a frame to draw. The toolkit's own housekeeping (its icon cache, tooltips under a resting pointer)
// does neither.
inline bool TimerSet(GMainContext* context)
{
    static const char* const housekeeping[] = {"[gtk+] blow_cache_cb", "[gtk+] tooltip_popup_timeout",
                                               "[gtk+] tooltip_browse_mode_expired"};
    // Source ids are handed out in order: a new one is the highest there is.
    guint last = g_idle_add([](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
    g_source_remove(last);
    for (guint id = 1; id < last; ++id)
    {
        GSource* source = g_main_context_find_source_by_id(context, id);
        if (!source || g_source_get_ready_time(source) < 0)
            continue;
        const char* name = g_source_get_name(source);
        if (!name || std::none_of(std::begin(housekeeping), std::end(housekeeping),
                                  [&](const char* h) { return strcmp(h, name) == 0; }))
            return true;
    }
    return false;
}

// Waits until nothing more is going to happen by itself: nothing is pending from the display or the toolkit, and
// no timer is set that would change anything. What a test checks afterwards is then final. The text cursor does
// not blink in the tests (gui_main.cpp), so a window at rest sets no such timer.
inline void Idle()
{
    GMainContext* context = g_main_context_default();
    for (int waited = 0; waited < kHangMs; waited += 10)
    {
        Settle();
        if (wxTheApp->ProcessIdle())
            continue;  // more idle work was asked for
        if (!TimerSet(context))
            return;
        wxMilliSleep(10);
    }
    ADD_FAILURE() << "the program never came to rest";
}

inline wxString Text(const char* key)
{
    return CatalogueText(key);
}

inline wxString U(const std::string& s)
{
    return wxString::FromUTF8(s.c_str());
}

// Whether the user asked for the status bar: it shows only while wrapping is off, so this looks with wrapping
// off, as a person would, and puts wrapping back.
inline bool StatusBarWishedIn(wxFrame* frame)
{
    auto wraps = [&] {
        Editor* editor = ShownEditor(frame);
        return editor && !editor->HasFlag(wxHSCROLL);
    };
    auto toggleWrap = [&] {
        wxCommandEvent event(wxEVT_MENU, wxXmlResource::GetXRCID("mi_wrap"));
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    };
    bool wrapped = wraps();
    if (wrapped)
        toggleWrap();
    bool shown = frame->GetStatusBar() != nullptr;
    if (wrapped)
        toggleWrap();
    return shown;
}

// The find or replace dialog open over frame, if any (one that closed is not).
inline wxFindReplaceDialog* FindDialogOf(wxWindow* frame)
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxFindReplaceDialog*>(window);
            dialog && dialog->GetParent() == frame && !wxTheApp->IsScheduledForDestruction(dialog))
            return dialog;
    return nullptr;
}

// A fresh, shown main window per test.
class FrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new MyFrame;
        m_frame->Show(true);
        ASSERT_TRUE(WaitFor([&] { return m_frame->IsShownOnScreen(); }));
        Idle();
    }
    // A menu command, as choosing the item sends it.
    void Menu(const char* item) { Command(wxXmlResource::GetXRCID(item)); }
    // A command by id, as a key with no menu item sends it (redo).
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }

    Editor* Ed() { return ShownEditor(m_frame); }
    // Text as if it had just been opened: nothing to undo, not modified.
    void Load(const std::string& utf8) { Ed()->LoadUtf8(utf8.data(), utf8.size()); }
    std::pair<long, long> Selection()
    {
        long from = 0, to = 0;
        Ed()->GetSelection(&from, &to);
        return {from, to};
    }
    wxFindReplaceDialog* FindDialog() { return FindDialogOf(m_frame); }
    bool StatusBarWished() { return StatusBarWishedIn(m_frame); }

    // The find dialog is modeless: tests fill in what it would hold and send the events it would send.
    void Options(const wxString& what, int flags, const wxString& with = wxString())
    {
        m_search = {what, with, flags};
    }
    void Send(wxEventType type) { Send(type, m_search); }
    // What the find dialog shows when it opens: the search the window keeps.
    struct Search
    {
        wxString what, with;
        int flags;
    };
    Search Shown()
    {
        bool open = FindDialog() != nullptr;
        if (!open)
            Menu("mi_replace");
        const wxFindReplaceData* data = FindDialog()->GetData();
        Search shown{data->GetFindString(), data->GetReplaceString(), data->GetFlags()};
        if (!open)
            Send(wxEVT_FIND_CLOSE, shown);  // closed as it was opened
        return shown;
    }
    void Send(wxEventType type, const Search& search)
    {
        wxFindDialogEvent event(type, wxID_ANY);
        event.SetEventObject(FindDialog());
        event.SetFindString(search.what);
        event.SetReplaceString(search.with);
        event.SetFlags(search.flags);
        m_frame->ProcessWindowEvent(event);
    }

    struct ItemState
    {
        bool enabled, checked;
        bool operator==(const ItemState& o) const { return enabled == o.enabled && checked == o.checked; }
    };
    // What the update rules say of a menu item now (an item without a rule stays enabled and unchecked).
    ItemState State(const char* item)
    {
        wxUpdateUIEvent event(wxXmlResource::GetXRCID(item));
        event.SetEventObject(m_frame);
        event.Enable(true);
        event.Check(false);
        m_frame->ProcessWindowEvent(event);
        return {event.GetEnabled(), event.GetChecked()};
    }

    // Gives the editor the keyboard focus, as a person's click would, and waits until the display sends keys to
    // it. The window manager is asked again while it is busy.
    void FocusEditor()
    {
        int tries = 0;
        EXPECT_TRUE(WaitFor(
            [&] {
                if (HasKeyboard(m_frame) && wxWindow::FindFocus() == Ed())
                    return true;
                if (tries++ % 30 == 0)
                {
                    m_frame->Raise();
                    Ed()->SetFocus();
                }
                return false;
            },
            10000));
    }
    // Keys as a person presses them, into the editor; returns once they have been handled.
    void Type(const char* text)
    {
        FocusEditor();
        Simulator().Text(text);
        Settle();
    }
    void Key(int key, int modifiers = wxMOD_NONE)
    {
        FocusEditor();
        Simulator().Char(key, modifiers);
        Settle();
    }

    void TearDown() override
    {
        // A frame that closed is already on its way out (or gone); the toolkit deletes it when idle.
        if (!m_frame)
            return;
        if (wxTheApp->IsScheduledForDestruction(m_frame))
            wxTheApp->ProcessIdle();
        else
            delete m_frame;
        Idle();
    }

    // One for the whole test: each opens a connection of its own to the display.
    wxUIActionSimulator& Simulator()
    {
        if (!m_simulator)
            m_simulator = std::make_unique<wxUIActionSimulator>();
        return *m_simulator;
    }

    MyFrame* m_frame = nullptr;
    std::unique_ptr<wxUIActionSimulator> m_simulator;
    Search m_search{wxString(), wxString(), wxFR_DOWN};
};

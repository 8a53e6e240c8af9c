#pragma once
// The end of the desktop's session, and the signals that end a program. While the document holds unsaved
// changes the program keeps the session manager from ending the session unasked (an inhibitor that names the
// reason); when the session is about to end, the person is asked first. A session that ends without asking first
// (a forced logout) is answered at once, and the person is asked then, for as long as the session lets the
// program live. Once the manager stops the program, or a SIGTERM, SIGHUP or SIGINT comes, it ends at once
// without asking: the text is wiped, never written anywhere.

#include <functional>
#include <gio/gio.h>
#include <string>

class SessionEnd
{
public:
    struct Hooks
    {
        // Whether the document holds changes that are not saved.
        std::function<bool()> unsaved;
        // The session is about to end: ask about unsaved changes (later, from the event loop), and call
        // Agree() once the person has let them go.
        std::function<void()> ask;
        // End now, without asking.
        std::function<void()> end;
        // The session ends without having asked: ask about the unsaved changes now (from the event loop), and end
        // once the person has saved them or let them go.
        std::function<void()> askThenEnd;
    };

    explicit SessionEnd(Hooks hooks);
    ~SessionEnd();
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // Registers with the session manager of the session bus, where there is one.
    void Connect();
    // Holds or lets go of the session as the unsaved state now is; cheap when nothing changed.
    void Follow();
    // The person has saved or let go of the changes: the session may end.
    void Agree();

private:
    Hooks m_hooks;
    GCancellable* m_cancel;
    GDBusConnection* m_bus = nullptr;
    std::string m_client;
    guint m_subscription = 0;
    guint m_signals[3] = {};
    bool m_wanted = false;    // the session is to be held
    bool m_asking = false;    // a call for an inhibitor is on its way
    guint32 m_cookie = 0;     // the inhibitor held, once the manager has answered
    bool m_agreed = false;

    void Registered(const char* client);
    void Respond();
    void Hold(bool hold);
    void Settle();
    static void OnRegistered(GObject* bus, GAsyncResult* result, gpointer self);
    static void OnInhibited(GObject* bus, GAsyncResult* result, gpointer self);
    static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                         GVariant*, gpointer self);
    static gboolean OnUnixSignal(gpointer self);
};

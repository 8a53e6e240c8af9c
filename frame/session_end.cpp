#include "frame/session_end.h"
#include "resources/catalogue.h"

#include <csignal>
#include <cstdlib>
#include <glib-unix.h>
#include <sys/stat.h>

namespace
{
const char kManager[] = "org.gnome.SessionManager";
const char kManagerPath[] = "/org/gnome/SessionManager";
const char kClientInterface[] = "org.gnome.SessionManager.ClientPrivate";
const char kAppId[] = "quorvelle";
// The session manager's flag for an inhibitor that holds back a logout.
const guint32 kInhibitLogout = 1;

// Whether a session bus can be reached without starting one: the program never launches a bus of its own.
bool SessionBusRunning()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    return runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A finished call's reply, or null when it failed or was cancelled (the object that made it may be gone).
GVariant* Reply(GObject* bus, GAsyncResult* result, bool& cancelled)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error)
        g_error_free(error);
    return reply;
}
}

SessionEnd::SessionEnd(Hooks hooks) : m_hooks(std::move(hooks)), m_cancel(g_cancellable_new())
{
    const int ending[] = {SIGTERM, SIGHUP, SIGINT};
    for (int i = 0; i < 3; ++i)
        m_signals[i] = g_unix_signal_add(ending[i], &SessionEnd::OnUnixSignal, this);
}

SessionEnd::~SessionEnd()
{
    for (guint source : m_signals)
        if (source)
            g_source_remove(source);
    g_cancellable_cancel(m_cancel);
    g_object_unref(m_cancel);
    if (m_bus)
    {
        if (m_subscription)
            g_dbus_connection_signal_unsubscribe(m_bus, m_subscription);
        if (m_cookie)
            g_dbus_connection_call(m_bus, kManager, kManagerPath, kManager, "Uninhibit",
                                   g_variant_new("(u)", m_cookie), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                                   nullptr, nullptr, nullptr);
        g_object_unref(m_bus);
    }
}

void SessionEnd::Connect()
{
    if (!SessionBusRunning() || m_bus)
        return;
    // A local socket: quick enough here, and no later answer can outlive the window.
    m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!m_bus)
        return;
    // Started by the session itself, the program hands back the identity it was started under.
    const char* startup = std::getenv("DESKTOP_AUTOSTART_ID");
    g_dbus_connection_call(m_bus, kManager, kManagerPath, kManager, "RegisterClient",
                           g_variant_new("(ss)", kAppId, startup ? startup : ""), G_VARIANT_TYPE("(o)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, m_cancel, &SessionEnd::OnRegistered, this);
    unsetenv("DESKTOP_AUTOSTART_ID");
}

void SessionEnd::OnRegistered(GObject* bus, GAsyncResult* result, gpointer self)
{
    bool cancelled;
    GVariant* reply = Reply(bus, result, cancelled);
    if (!reply)
        return;
    const char* client = nullptr;
    g_variant_get(reply, "(&o)", &client);
    static_cast<SessionEnd*>(self)->Registered(client);
    g_variant_unref(reply);
}

void SessionEnd::Registered(const char* client)
{
    m_client = client;
    m_subscription = g_dbus_connection_signal_subscribe(m_bus, kManager, kClientInterface, nullptr, client, nullptr,
                                                        G_DBUS_SIGNAL_FLAGS_NONE, &SessionEnd::OnSignal, this,
                                                        nullptr);
    Follow();
}

void SessionEnd::OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GVariant*,
                          gpointer self)
{
    auto* session = static_cast<SessionEnd*>(self);
    std::string signal = name;
    if (signal == "QueryEndSession")
    {
        // The inhibitor, not this answer, holds the session while the person is asked.
        session->Respond();
        if (session->m_hooks.unsaved() && !session->m_agreed)
            session->m_hooks.ask();
    }
    else if (signal == "CancelEndSession")
    {
        session->m_agreed = false;
        session->Follow();
    }
    else if (signal == "EndSession")
    {
        // Answered at once, so that nothing holds up the session's end; unsaved changes nobody was asked about
        // (a forced logout) are asked about while the program may still live.
        session->Respond();
        if (session->m_hooks.unsaved() && !session->m_agreed)
            session->m_hooks.askThenEnd();
        else
            session->m_hooks.end();
    }
    else if (signal == "Stop")
    {
        session->m_hooks.end();
    }
}

void SessionEnd::Respond()
{
    g_dbus_connection_call(m_bus, kManager, m_client.c_str(), kClientInterface, "EndSessionResponse",
                           g_variant_new("(bs)", TRUE, ""), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
                           nullptr, nullptr);
}

void SessionEnd::Agree()
{
    m_agreed = true;
    Follow();
}

void SessionEnd::Follow()
{
    if (m_client.empty())
        return;
    Hold(m_hooks.unsaved() && !m_agreed);
}

void SessionEnd::Hold(bool hold)
{
    if (hold == m_wanted)
        return;
    m_wanted = hold;
    Settle();
}

// Brings the inhibitor in line with what is wanted. One call for it is on its way at a time, and its answer
// settles again: changes saved and made again before a slow manager answered never leave two inhibitors.
void SessionEnd::Settle()
{
    if (m_asking)
        return;
    if (m_wanted && !m_cookie)
    {
        m_asking = true;
        wxString reason = CatalogueText("session_unsaved");
        g_dbus_connection_call(m_bus, kManager, kManagerPath, kManager, "Inhibit",
                               g_variant_new("(susu)", kAppId, 0u, reason.utf8_str().data(), kInhibitLogout),
                               G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, m_cancel,
                               &SessionEnd::OnInhibited, this);
    }
    else if (!m_wanted && m_cookie)
    {
        g_dbus_connection_call(m_bus, kManager, kManagerPath, kManager, "Uninhibit", g_variant_new("(u)", m_cookie),
                               nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
        m_cookie = 0;
    }
}

void SessionEnd::OnInhibited(GObject* bus, GAsyncResult* result, gpointer self)
{
    bool cancelled;
    GVariant* reply = Reply(bus, result, cancelled);
    if (cancelled)
        return;
    auto* session = static_cast<SessionEnd*>(self);
    session->m_asking = false;
    if (reply)
    {
        g_variant_get(reply, "(u)", &session->m_cookie);
        g_variant_unref(reply);
    }
    else if (session->m_wanted)
    {
        // Refused: asked again only for the next changes.
        return;
    }
    session->Settle();
}

gboolean SessionEnd::OnUnixSignal(gpointer self)
{
    auto* session = static_cast<SessionEnd*>(self);
    for (guint& source : session->m_signals)
    {
        g_source_remove(source);
        source = 0;
    }
    session->m_hooks.end();
    // Gone, each signal's handling goes back to the system's: a second one ends the program outright.
    return G_SOURCE_REMOVE;
}

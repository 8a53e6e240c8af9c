/*
 * Installs Hold as GDK's event handler, so each event is either handled at once or copied to the
 * end of m_held. The copies leave in the order they came: requeued by the destructor, handled in
 * another window by GiveTo, or dropped by Discard. All three call Stop first.
 */
#include "editor/held_input.h"

#include <gtk/gtk.h>
#include <openssl/crypto.h>

namespace
{
// What GTK does with every event by default.
void Pass(GdkEvent* event, gpointer)
{
    gtk_main_do_event(event);
}

bool IsKey(const GdkEvent* event)
{
    return event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE;
}

bool IsInput(const GdkEvent* event)
{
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
        return true;
    default:
        return false;
    }
}

// Keys held may be a password's: what they typed is wiped with them.
void Free(GdkEvent* event)
{
    if (IsKey(event))
    {
        if (event->key.string)
            OPENSSL_cleanse(event->key.string, static_cast<size_t>(event->key.length));
        event->key.keyval = 0;
        event->key.hardware_keycode = 0;
    }
    gdk_event_free(event);
}
}

HeldInput::HeldInput(Kinds kinds, std::function<bool()> holdNow) : m_kinds(kinds), m_holdNow(std::move(holdNow))
{
    gdk_event_handler_set(Hold, this, nullptr);
}

HeldInput::~HeldInput()
{
    Stop();
    for (GdkEvent* event : m_held)
    {
        // GDK queues its own copy, so this one is still freed.
        gdk_event_put(event);
        Free(event);
    }
}

void HeldInput::Hold(GdkEvent* event, void* data)
{
    auto* self = static_cast<HeldInput*>(data);
    bool wanted = self->m_kinds == kKeys ? IsKey(event) : IsInput(event);
    if (!wanted || !self->m_holdNow())
    {
        gtk_main_do_event(event);
        return;
    }
    self->m_held.push_back(gdk_event_copy(event));
}

void HeldInput::Stop()
{
    // A later call, such as the destructor's after GiveTo, must not replace a handler that another
    // HeldInput has installed since.
    if (!m_holding)
        return;
    m_holding = false;
    gdk_event_handler_set(Pass, nullptr, nullptr);
}

void HeldInput::Discard()
{
    Stop();
    for (GdkEvent* event : m_held)
        Free(event);
    m_held.clear();
}

void HeldInput::GiveTo(GtkWidget* toplevel)
{
    // Handling an event below can bring in new ones; were Hold still installed, it could grow
    // m_held during the loop.
    Stop();
    GdkWindow* window = gtk_widget_get_window(toplevel);
    for (GdkEvent* event : m_held)
    {
        // Clicks, and keys when toplevel has no window, are freed unhandled.
        if (window && IsKey(event))
        {
            // The key goes to the focused field of that window, as if typed there.
            if (event->key.window)
                g_object_unref(event->key.window);
            // The event owns a reference to its window, which gdk_event_free drops.
            event->key.window = GDK_WINDOW(g_object_ref(window));
            gtk_main_do_event(event);
        }
        Free(event);
    }
    m_held.clear();
}

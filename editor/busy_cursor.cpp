#include "editor/busy_cursor.h"

#include <gtk/gtk.h>
#include <wx/textctrl.h>

namespace
{
// The cursors of the theme, loaded once: loading one reads the theme's files.
GdkCursor* Cursor(GdkDisplay* display, bool wait)
{
    static GdkCursor* const waiting = gdk_cursor_new_from_name(display, "wait");
    static GdkCursor* const text = gdk_cursor_new_from_name(display, "text");
    return wait ? waiting : text;
}

void SetCursor(GdkWindow* window, GdkCursor* cursor)
{
    // The window may have gone meanwhile (the document's text is shown by a new control after an open).
    if (!window || gdk_window_is_destroyed(window))
        return;
    gdk_window_set_cursor(window, cursor);
    gdk_display_flush(gdk_window_get_display(window));
}
}

BusyCursor::BusyCursor(wxWindow* window, wxTextCtrl* text)
    : m_window(gtk_widget_get_window(window->GetHandle())),
      m_text(gtk_text_view_get_window(GTK_TEXT_VIEW(text->GetConnectWidget()), GTK_TEXT_WINDOW_TEXT))
{
    for (GdkWindow* w : {m_window, m_text})
        if (w)
            g_object_ref(w);
    GdkDisplay* display = gdk_display_get_default();
    SetCursor(m_window, Cursor(display, true));
    SetCursor(m_text, Cursor(display, true));
}

BusyCursor::~BusyCursor()
{
    SetCursor(m_text, Cursor(gdk_display_get_default(), false));
    SetCursor(m_window, nullptr);
    for (GdkWindow* w : {m_window, m_text})
        if (w)
            g_object_unref(w);
}

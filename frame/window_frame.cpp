#include "frame/window_frame.h"

#include <algorithm>
#include <cmath>
#include <gtk/gtk.h>
#include <wx/toplevel.h>

namespace
{
// The window manager's frame beyond the window's own area, as the manager tells it: in the display's pixels, left,
// right, top, bottom. At a window scale of 2 the toolkit's own answer rounds each side on its own, and differently
// before and after the frame is drawn, so a size restored from it would grow by a pixel; here one rule, the same
// at a close and at the next start, keeps sizes exact.
bool FrameSides(GdkWindow* own, long sides[4])
{
    GdkAtom type = nullptr;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    if (!gdk_property_get(own, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"),
                          gdk_atom_intern_static_string("CARDINAL"), 0, 4 * 4, FALSE, &type, &format, &length, &data))
        return false;
    // Thirty-two-bit values come as longs, whatever a long's size.
    const bool whole = format == 32 && length >= static_cast<gint>(4 * sizeof(long));
    if (whole)
        std::copy_n(reinterpret_cast<const long*>(data), 4, sides);
    g_free(data);
    return whole;
}

wxRect Outside(GdkWindow* own)
{
    long sides[4];
    if (!FrameSides(own, sides))
    {
        // No window manager's word on it (Wayland, or a manager that does not say): the toolkit's guess.
        GdkRectangle frame;
        gdk_window_get_frame_extents(own, &frame);
        return wxRect(frame.x, frame.y, frame.width, frame.height);
    }
    const long scale = gdk_window_get_scale_factor(own);
    int x = 0, y = 0;
    gdk_window_get_origin(own, &x, &y);
    // The corner to the nearest unit, and the frame's width and height always rounded up: what is stored then
    // brings the window back to the same place and size.
    const auto corner = [&](int origin, long side) {
        return static_cast<int>(std::lround(static_cast<double>(origin * scale - side) / static_cast<double>(scale)));
    };
    const auto across = [&](long a, long b) { return static_cast<int>((a + b + scale - 1) / scale); };
    return wxRect(corner(x, sides[0]), corner(y, sides[2]), gdk_window_get_width(own) + across(sides[0], sides[1]),
                  gdk_window_get_height(own) + across(sides[2], sides[3]));
}
}

wxRect FramedRect(wxTopLevelWindow* window)
{
    GdkWindow* own = gtk_widget_get_window(window->GetHandle());
    if (!own || !gdk_window_is_visible(own))
        return window->GetRect();
    return Outside(own);
}

namespace
{
struct Outer
{
    wxRect rect;
    bool place;

    static gboolean Mapped(GtkWidget* widget, GdkEvent*, Outer* outer)
    {
        GdkWindow* own = gtk_widget_get_window(widget);
        const wxRect frame = Outside(own);
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
        const wxRect& r = outer->rect;
        gtk_window_resize(GTK_WINDOW(widget), std::max(1, r.width - (frame.width - width)),
                          std::max(1, r.height - (frame.height - height)));
        if (outer->place)
            gtk_window_move(GTK_WINDOW(widget), r.x, r.y);
        g_signal_handlers_disconnect_by_data(widget, outer);
        return FALSE;
    }
    // The first time the window leaves the maximised state, it takes the outer rectangle wished for.
    static gboolean Restored(GtkWidget* widget, GdkEventWindowState* event, Outer* outer)
    {
        if (!(event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) || (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED))
            return FALSE;
        return Mapped(widget, nullptr, outer);
    }
    static void Free(gpointer outer, GClosure*) { delete static_cast<Outer*>(outer); }
};
}

void FrameWhenShown(wxTopLevelWindow* window, const wxRect& outer, bool place)
{
    g_signal_connect_data(window->GetHandle(), "map-event", G_CALLBACK(Outer::Mapped), new Outer{outer, place},
                          Outer::Free, GConnectFlags(0));
}

void FrameWhenRestored(wxTopLevelWindow* window, const wxRect& outer, bool place)
{
    g_signal_connect_data(window->GetHandle(), "window-state-event", G_CALLBACK(Outer::Restored),
                          new Outer{outer, place}, Outer::Free, GConnectFlags(0));
}

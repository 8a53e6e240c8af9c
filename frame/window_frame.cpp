#include "frame/window_frame.h"

#include <algorithm>
#include <gtk/gtk.h>
#include <wx/toplevel.h>

wxRect FramedRect(wxTopLevelWindow* window)
{
    GdkWindow* own = gtk_widget_get_window(window->GetHandle());
    if (!own || !gdk_window_is_visible(own))
        return window->GetRect();
    GdkRectangle frame;
    gdk_window_get_frame_extents(own, &frame);
    return wxRect(frame.x, frame.y, frame.width, frame.height);
}

namespace
{
struct Outer
{
    wxRect rect;
    bool place;

    static gboolean Mapped(GtkWidget* widget, GdkEvent*, Outer* outer)
    {
        GdkRectangle frame;
        gdk_window_get_frame_extents(gtk_widget_get_window(widget), &frame);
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
    static void Free(gpointer outer, GClosure*) { delete static_cast<Outer*>(outer); }
};
}

void FrameWhenShown(wxTopLevelWindow* window, const wxRect& outer, bool place)
{
    g_signal_connect_data(window->GetHandle(), "map-event", G_CALLBACK(Outer::Mapped), new Outer{outer, place},
                          Outer::Free, GConnectFlags(0));
}

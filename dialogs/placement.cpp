/*
 * Places a dialog in two passes: at once by the toolkit's sizes, then at its first map event by
 * the real frames. The second pass runs from a one-shot GTK handler and clamps to the screen only
 * if it had to move the dialog.
 */
#include "dialogs/placement.h"

#include <algorithm>
#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/window.h>

namespace
{
void Centre(wxWindow* dialog, const wxWindow* window)
{
    wxPoint pos = window->GetScreenPosition();
    wxSize size = window->GetSize();
    wxSize own = dialog->GetSize();
    dialog->Move(pos.x + size.x / 2 - own.x / 2, pos.y + size.y / 2 - own.y / 2);
}

struct Over
{
    wxWindow* dialog;
    GtkWidget* window;

    // Both frames as the window manager drew them: the dialog's centre on the window's.
    static gboolean Mapped(GtkWidget* widget, GdkEvent*, Over* over)
    {
        // Disconnected first, so that a later hide and show keeps the place the dialog then has.
        // GLib holds the running handler's closure until it returns, so over is still valid below.
        g_signal_handlers_disconnect_by_data(widget, over);
        GdkWindow* own = gtk_widget_get_window(widget);
        GdkWindow* under = gtk_widget_get_window(over->window);
        if (own && under && gdk_window_is_visible(under))
        {
            GdkRectangle mine, theirs;
            gdk_window_get_frame_extents(own, &mine);
            gdk_window_get_frame_extents(under, &theirs);
            const int x = theirs.x + theirs.width / 2 - mine.width / 2;
            const int y = theirs.y + theirs.height / 2 - mine.height / 2;
            if (x != mine.x || y != mine.y)
            {
                gtk_window_move(GTK_WINDOW(widget), x, y);
                KeepOnScreen(over->dialog);
            }
        }
        return FALSE;
    }
    // Runs when the closure goes, so the record is also freed if the dialog is destroyed unshown.
    static void Free(gpointer over, GClosure*) { delete static_cast<Over*>(over); }
};
}

void CentreOver(wxWindow* dialog, const wxWindow* window)
{
    Centre(dialog, window);
    GtkWidget* own = dialog->GetHandle();
    GtkWidget* under = window ? gtk_widget_get_toplevel(window->GetHandle()) : nullptr;
    if (own && under && GTK_IS_WINDOW(own))
        g_signal_connect_data(own, "map-event", G_CALLBACK(Over::Mapped), new Over{dialog, under}, Over::Free,
                              GConnectFlags(0));
}

void KeepOnScreen(wxWindow* dialog)
{
    wxRect screen = wxDisplay(dialog).GetClientArea();
    wxRect rect = dialog->GetRect();
    // On a screen from 0 to 1919, a 400 wide dialog at 1700 moves to 1520. One 2000 wide gets -80,
    // which the outer max raises to 0, keeping its left edge visible.
    int x = std::max(screen.x, std::min(rect.x, screen.GetRight() + 1 - rect.width));
    int y = std::max(screen.y, std::min(rect.y, screen.GetBottom() + 1 - rect.height));
    if (x != rect.x || y != rect.y)
        dialog->Move(x, y);
}

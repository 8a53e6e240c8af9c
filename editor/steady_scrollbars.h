#pragma once
// The text's scrollbars change colour at once instead of fading, when the window comes back from behind a
// dialog (the password prompt, Find, Go to line...). The theme fades them over a third of a second, and while a
// fade runs every redraw waits for the next frame: the first keys typed after a dialog closed came up to a frame
// late. A user's own style sheet still decides over this.

#include <gtk/gtk.h>

void KeepScrollbarsSteady(GtkWidget* scrolled);

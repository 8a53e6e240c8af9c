#pragma once
// Dialogs laid out for one size of text keep their sizes when the desktop's text is larger (a text scale, a large
// font): labels given a fixed width cut their words, and the toolkit's fields stay as high as at the smallest
// text, clipping what is typed into them.

#include <gtk/gtk.h>
#include <wx/toplevel.h>

// The least size GTK itself would give widget for its content, whatever size the program asked of it.
wxSize NaturalSize(GtkWidget* widget);

// Grows each label of dialog to its whole text, unwrapped, and each single-line field to the height its text
// needs, then fits the dialog around them. Nothing shrinks.
void ShowWholeText(wxTopLevelWindow* dialog);

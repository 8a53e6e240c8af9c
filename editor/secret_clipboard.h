#pragma once
// What the editor puts on the clipboard: the selected text, marked with the hint that password managers set, so
// that clipboard managers which keep a history pass it over, and never offered for storing when the program
// quits, so that it goes with the program. Copy and paste between programs while it runs work as always.

#include <gtk/gtk.h>

// The clipboard hint a secret carries, and its value.
extern const char* const kSecretHintTarget;
extern const char* const kSecretHintValue;

// Takes over the text view's copy and cut (the keys, the context menu and the toolkit's Copy and Cut), and its
// primary selection, which carries the hint too and leaves the view's selection alone when another takes it; a
// drag of its text carries the hint as well. Every single-line field of the program copies and cuts the same way.
void KeepClipboardSecret(GtkTextView* view);

// Whether the clipboard holds text now. The clipboard is asked only when its owner changes: asking it on every
// menu update would send a request each time.
bool ClipboardHasText();

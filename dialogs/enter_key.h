#pragma once
// Return in a dialog's text field presses the dialog's default button at once. GTK would press it as an
// animation, holding the button down for a quarter of a second before its click counts.

#include <wx/toplevel.h>

// For every single-line text field of dialog (made so far): Return clicks the default button, when there is
// one and it is enabled; otherwise the key does what it did.
void EnterActsAtOnce(wxTopLevelWindow* dialog);

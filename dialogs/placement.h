#pragma once
// Where a dialog goes on the screen: over the window it belongs to, and whole on the screen.

class wxWindow;

// Moves dialog so that it sits centred over window (halves truncated), whatever the screen. Until a dialog is on the
// screen, the toolkit guesses the size of the window manager's frame around it, the first time without one: once
// the dialog is shown, it is centred again by the frames' real sizes, so that every prompt sits where the first did.
void CentreOver(wxWindow* dialog, const wxWindow* window);

// Moves dialog as little as needed to keep it whole on the screen it is on: a prompt as wide as the screen,
// centred over a window near the edge, would hide the start of what it says.
void KeepOnScreen(wxWindow* dialog);

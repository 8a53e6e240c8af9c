#pragma once
// The window manager's frame around a top-level window. The toolkit here cannot know how wide the frame is
// before the window is on screen, so the outer size and position it reports and sets are guesses until then;
// these take them from the frame itself.

#include <wx/gdicmn.h>

class wxTopLevelWindow;

// The outer rectangle of the window, frame included (the toolkit's own idea of it while the window is hidden).
wxRect FramedRect(wxTopLevelWindow* window);

// Gives the window this outer size, and with place this position too, as soon as it is on screen.
void FrameWhenShown(wxTopLevelWindow* window, const wxRect& outer, bool place);

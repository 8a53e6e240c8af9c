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

// The same for a window shown maximised, the first time it leaves that state: as a person's own windows do,
// un-maximised, it comes back to the size and place it had before.
void FrameWhenRestored(wxTopLevelWindow* window, const wxRect& outer, bool place);

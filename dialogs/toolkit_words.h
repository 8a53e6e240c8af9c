#pragma once
// The toolkit's own words in the desktop's language, for the one window this program shows that the toolkit
// draws and words itself: the find dialog. Message boxes and the file and font choosers are GTK's, in GTK's
// own translation. The toolkit's catalogue is large (three quarters of a megabyte once read, and several
// milliseconds to find and read), so it is read when the find dialog is first made, not at start.

// Reads the toolkit's catalogue into the current translations, once; later calls do nothing.
void UseToolkitWords();

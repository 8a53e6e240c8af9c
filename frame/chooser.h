#pragma once
// Where the file choosers start and what they list.

#include <wx/string.h>

// The catalogue's filters, with "every file" meaning every file on this platform too.
wxString ChooserFilters();

// The folder a chooser starts in: the one last chosen in this window, else the person's documents folder as the
// desktop names it, else their home; never the folder the program happened to be started from.
wxString ChooserFolder(const wxString& lastChosen);

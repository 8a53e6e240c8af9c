#pragma once
// Where the file choosers start and what they list.

#include <string>
#include <wx/string.h>

// A path as the file system takes it: the bytes of its name, those that are not UTF-8 included.
std::string PathBytes(const wxString& path);

// The catalogue's filters, with "every file" meaning every file on this platform too.
wxString ChooserFilters();

// The folder a chooser starts in: the one last chosen in this window, else the person's documents folder as the
// desktop names it, else their home; never the folder the program happened to be started from.
wxString ChooserFolder(const wxString& lastChosen);

class wxFileDialog;

// Points the chooser at folder, with name selected (open) or in the name field (save). Names whose bytes are
// not UTF-8 go to GTK as bytes, and the name field shows them as they can be shown: the toolkit would hand GTK
// those bytes where it wants UTF-8, and GTK would refuse them as invalid names.
void ChooserStartAt(wxFileDialog& files, const wxString& folder, const wxString& name);

// The path chosen, with the bytes of names that are not UTF-8 kept.
wxString ChosenPath(const wxFileDialog& files);

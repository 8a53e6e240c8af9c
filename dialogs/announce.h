#pragma once
// What a screen reader says when a dialog opens. The toolkit's dialogs are plain windows to assistive technology
// (read as a "frame", of which only the focused field is spoken); told that the window is a dialog, a screen
// reader reads it whole, beginning with its description.

#include <wx/string.h>
#include <wx/toplevel.h>

// Exposes dialog with the role "dialog" and, when given, description: what the dialog is about, in words (never
// a secret: assistive technology passes it on to whoever listens on the desktop's accessibility bus).
void AnnounceAsDialog(wxTopLevelWindow* dialog, const wxString& description = wxString());

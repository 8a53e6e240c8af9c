#pragma once
#include <wx/iconbndl.h>
#include <wx/string.h>

// The icons compiled into the executable, found by name ("QUORVELLE_APP" or "100", "QUORVELLE_TXTS" or "101")
// with every size the build carries. An unknown name gives an empty bundle.
wxIconBundle LoadIconBundle(const wxString& name);

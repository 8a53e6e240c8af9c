#include "frame/chooser.h"

#include "app/app.h"
#include "core/file_names.h"

#include <wx/filefn.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

wxString ChooserFilters()
{
    return wxString::FromUTF8(ChooserWildcard(std::string(CatalogueText("wildcard").utf8_str())).c_str());
}

wxString ChooserFolder(const wxString& lastChosen)
{
    if (!lastChosen.empty())
        return lastChosen;
    // Read each time: the desktop may name or make the folder while the program runs.
    wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    return wxDirExists(documents) ? documents : wxGetHomeDir();
}

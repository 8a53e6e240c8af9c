#include "resources/catalogue.h"
#include "resources/embedded.h"

#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

void InitXmlResource()
{
    const EmbeddedFile* doc = FindEmbeddedFile("resource.xrc");
    if (!doc)
        return;
    // Read straight from the program's own bytes: nothing on disk, nothing in a file system others may read.
    wxMemoryInputStream in(doc->data, doc->size);
    auto* xml = new wxXmlDocument(in);  // the resource owns it from here on
    if (!xml->IsOk())
    {
        delete xml;
        return;
    }
    wxXmlResource::Get()->LoadDocument(xml, "resource.xrc");
}

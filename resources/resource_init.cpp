/*
 * Makes the embedded resource.xrc readable under a memory: location and loads it into the global
 * XML resource object.
 */
#include "resources/catalogue.h"
#include "resources/embedded.h"

#include <memory>
#include <wx/filesys.h>
#include <wx/fs_mem.h>

void InitXmlResource()
{
    // Installs the memory file system handler unless someone already has.
    wxMemoryFSHandler::AddFile("XRC_resource/dummy_file", "dummy one");
    wxFileSystem fs;
    // Opening succeeds only if a handler for memory: is already installed; AddFile stores the file
    // even without one.
    std::unique_ptr<wxFSFile> probe(fs.OpenFile("memory:XRC_resource/dummy_file"));
    wxMemoryFSHandler::RemoveFile("XRC_resource/dummy_file");
    if (!probe)
        wxFileSystem::AddHandler(new wxMemoryFSHandler);

    const EmbeddedFile* doc = FindEmbeddedFile("resource.xrc");
    if (!doc)
        return;
    wxMemoryFSHandler::AddFileWithMimeType("XRC_resource/resource.cpp$._resource.xrc", doc->data, doc->size,
                                           "text/xml");
    // This location must repeat the name registered above.
    wxXmlResource::Get()->Load("memory:XRC_resource/resource.cpp$._resource.xrc");
}

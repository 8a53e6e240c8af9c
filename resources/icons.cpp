/*
 * Turns an icon name into a bundle of images decoded from PNG files embedded in the executable.
 * The name picks a file stem from a table, stem and size make a file name, and whatever is found
 * and decodes joins the bundle.
 */
#include "resources/icons.h"
#include "resources/embedded.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/mstream.h>

namespace
{
struct IconName
{
    const char* name;
    const char* fileStem;
};

// The numeric names 100 and 101 hold the same two icons again.
const IconName kIcons[] = {
    {"QUORVELLE_APP", "quorvelle_app"},
    {"QUORVELLE_TXTS", "quorvelle_txts"},
    {"100", "quorvelle_app"},
    {"101", "quorvelle_txts"},
};

const int kSizes[] = {16, 32, 48, 256};
}

wxIconBundle LoadIconBundle(const wxString& name)
{
    wxIconBundle bundle;
    for (const IconName& icon : kIcons)
    {
        if (name != icon.name)
            continue;
        // Decoding below needs the PNG handler, so it is registered on the first match unless one
        // is there already.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        for (int size : kSizes)
        {
            // For "100" and size 16 this gives quorvelle_app_16.png.
            wxString file = wxString::Format("%s_%d.png", icon.fileStem, size);
            const EmbeddedFile* png = FindEmbeddedFile(file.utf8_str());
            if (!png)
                continue;
            wxMemoryInputStream in(png->data, png->size);
            wxImage image(in, wxBITMAP_TYPE_PNG);
            if (!image.IsOk())
                continue;
            wxIcon ic;
            ic.CopyFromBitmap(wxBitmap(image));
            bundle.AddIcon(ic);
        }
    }
    return bundle;
}

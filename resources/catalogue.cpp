/*
 * Turns an XRC resource of keyed texts into a catalogue object and serves lookups from the one in
 * use. The handler builds the object from its item nodes, whether the XML comes from a string, the
 * embedded file or an already filled wxXmlResource. Loading only returns a catalogue;
 * CatalogueText finds nothing until one is handed to UseCatalogue.
 */
#include "resources/catalogue.h"

#include "resources/embedded.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

wxIMPLEMENT_DYNAMIC_CLASS(AppRes, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(AppResHandler, wxXmlResourceHandler);

wxString AppRes::GetString(const wxString& key) const
{
    auto it = m_strings.find(key);
    return it == m_strings.end() ? wxString() : it->second;
}

bool AppResHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, "AppRes");
}

wxObject* AppResHandler::DoCreateResource()
{
    AppRes* res = new AppRes;
    for (wxXmlNode* node = GetParamNode("item"); node; node = node->GetNext())
    {
        if (node->GetName() != "item")
            continue;
        wxString key = node->GetAttribute("key", wxString());
        wxString text = GetNodeContent(node);
        // Line breaks first, so "\\n" ends as a backslash followed by a line break.
        text.Replace("\\n", "\n");
        text.Replace("\\t", "\t");
        text.Replace("\\\\", "\\");
        // An item whose key came earlier replaces that text.
        res->m_strings[key] = text;
    }
    return res;
}

std::unique_ptr<AppRes> CatalogueFrom(const wxString& xrc)
{
    wxXmlResource res(wxXRC_NO_SUBCLASSING);
    res.AddHandler(new AppResHandler);
    // The stream reads this buffer in place, so the buffer has to outlive the parsing.
    wxScopedCharBuffer utf8 = xrc.utf8_str();
    wxMemoryInputStream in(utf8.data(), utf8.length());
    auto doc = std::make_unique<wxXmlDocument>(in, "UTF-8");
    // LoadDocument takes ownership, hence the release; a document that failed to parse never gets
    // that far and is freed here.
    if (!doc->IsOk() || !res.LoadDocument(doc.release(), "catalogue"))
        return nullptr;
    wxObject* obj = res.LoadObject(nullptr, "appres", "AppRes");
    AppRes* catalogue = wxDynamicCast(obj, AppRes);
    if (!catalogue)
        delete obj;
    return std::unique_ptr<AppRes>(catalogue);
}

std::unique_ptr<AppRes> EmbeddedCatalogue()
{
    const EmbeddedFile* f = FindEmbeddedFile("resource.xrc");
    return f ? CatalogueFrom(wxString::FromUTF8(reinterpret_cast<const char*>(f->data), f->size)) : nullptr;
}

namespace
{
std::unique_ptr<AppRes>& InUse()
{
    static std::unique_ptr<AppRes> catalogue;
    return catalogue;
}
}

// The handler must already be registered with res and the document loaded: neither is done here.
// Failure is shown to the user, unlike in CatalogueFrom, which just returns null.
std::unique_ptr<AppRes> LoadCatalogue(wxXmlResource& res)
{
    std::unique_ptr<wxObject> obj;
    {
        // The loader would log its own complaint as a second message box; the one below says it all.
        wxLogNull quiet;
        obj.reset(res.LoadObject(nullptr, "appres", "AppRes"));
    }
    // The type is checked before the release, so an object of another class is still freed by obj.
    if (dynamic_cast<AppRes*>(obj.get()))
        return std::unique_ptr<AppRes>(static_cast<AppRes*>(obj.release()));
    // The catalogue is where every text lives, so this one message has to be spelled here.
    wxMessageBox("内蔵リソースから文字列カタログを読み込めませんでした。プログラムを開始できません。\n"
                 "The embedded string catalogue could not be loaded; the program cannot start.",
                 wxTheApp ? wxTheApp->GetAppName() : wxString(), wxOK | wxICON_ERROR);
    return nullptr;
}

void UseCatalogue(std::unique_ptr<AppRes> catalogue)
{
    InUse() = std::move(catalogue);
}

wxString CatalogueText(const char* key)
{
    // Before a catalogue is set, and for an unknown key, the result is an empty string.
    return InUse() ? InUse()->GetString(key) : wxString();
}

/*
 * Builds a table of strings from an XRC node of class AppRes: the handler walks the item elements,
 * turns backslash escapes into the characters they stand for and files each text under its key.
 */
#include "app/catalogue.h"

#include <wx/xml/xml.h>

wxIMPLEMENT_DYNAMIC_CLASS(AppRes, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(AppResHandler, wxXmlResourceHandler);

wxString AppRes::GetString(const wxString& key) const
{
    // Looking up through find leaves the table unchanged, and an unknown key gives an empty
    // string.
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
        // A repeated key keeps the last text.
        res->m_strings[key] = text;
    }
    return res;
}

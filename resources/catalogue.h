#pragma once
#include <memory>
#include <wx/hashmap.h>
#include <wx/object.h>
#include <wx/string.h>
#include <wx/xrc/xmlres.h>

// The string catalogue: every message, caption and format string of the program, by key.
class AppRes : public wxObject
{
public:
    AppRes() = default;
    ~AppRes() override = default;

    // The text stored under key; an empty text when there is none.
    wxString GetString(const wxString& key) const;

    wxStringToStringHashMap m_strings;

private:
    wxDECLARE_DYNAMIC_CLASS(AppRes);
};

// Builds an AppRes from an XRC object of class "AppRes" whose children are <item key="...">text</item>.
class AppResHandler : public wxXmlResourceHandler
{
public:
    AppResHandler() = default;
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(AppResHandler);
};

// Loads the embedded resource document into wxXmlResource::Get().
void InitXmlResource();

// The catalogue object "appres" of an XRC document, read without a display (the toolkit's base alone); null when
// the document holds none.
std::unique_ptr<AppRes> CatalogueFrom(const wxString& xrc);

// The catalogue the build embedded.
std::unique_ptr<AppRes> EmbeddedCatalogue();

// The catalogue object "appres" of res; null, with the user told once, when res has none.
std::unique_ptr<AppRes> LoadCatalogue(wxXmlResource& res);

// Makes catalogue the one CatalogueText reads (null lets the one in use go).
void UseCatalogue(std::unique_ptr<AppRes> catalogue);

// The text under key of the catalogue in use (an empty text for a key it lacks, or with none in use).
wxString CatalogueText(const char* key);

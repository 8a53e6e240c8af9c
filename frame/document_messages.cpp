#include "frame/document_messages.h"
#include "resources/catalogue.h"

#include <wx/msgdlg.h>

void ShowError(const char* message, const char* caption)
{
    wxMessageBox(CatalogueText(message), CatalogueText(caption), wxOK | wxICON_EXCLAMATION);
}

void ShowOpenFailure(const DocumentResult& result, const wxString& path, int tries)
{
    wxString message;
    switch (result.cause)
    {
    case DocumentResult::kNotAFile:
        message = wxString::Format(CatalogueText("fmt_not_a_file"), path);
        break;
    case DocumentResult::kNotSealed:
        message = wxString::Format(CatalogueText("fmt_not_sealed"), path);
        break;
    case DocumentResult::kWrongPassword:
        message = tries >= kTries ? wxString::Format(CatalogueText("fmt_wrong_password_last"), path, tries)
                                  : wxString::Format(CatalogueText("fmt_wrong_password"), path);
        break;
    case DocumentResult::kNotText:
        message = wxString::Format(CatalogueText("fmt_not_text"), path);
        break;
    case DocumentResult::kFormUnclear:
        message = wxString::Format(CatalogueText("fmt_form_unclear"), path);
        break;
    default:
        break;
    }
    if (message.empty())  // a file that is not there (any more) or cannot be read has no message of its own
        message = CatalogueText("open_error");
    wxMessageBox(message, CatalogueText("open"), wxOK | wxICON_EXCLAMATION);
}

void ShowSaveFailure(const DocumentResult& result, const char* caption)
{
    const char* message = "save_error";
    switch (result.SaveHindrance())
    {
    case DocumentResult::kDiskFull:
        message = "save_error_full";
        break;
    case DocumentResult::kNoPermission:
        message = "save_error_denied";
        break;
    case DocumentResult::kCannotReplace:
        message = "save_error_replace";
        break;
    case DocumentResult::kUnknown:
        break;
    }
    ShowError(message, caption);
}

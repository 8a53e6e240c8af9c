/*
 * Turns results into message boxes. The open and save functions each map a cause to a catalogue
 * entry and fall back to a general message when the cause has none of its own. Captions arrive as
 * catalogue keys, except where the function fixes its own, and each box is modal, so the caller
 * goes on only after it is answered.
 */
#include "frame/document_messages.h"
#include "resources/catalogue.h"

#include <string>
#include <wx/msgdlg.h>

namespace
{
// What openssl enc is told to read and write a file in the form it was made in.
const char* CliOption(KeyForm form)
{
    switch (form)
    {
    case KeyForm::kSha256:
        return "-md sha256";
    case KeyForm::kPbkdf2:
        return "-pbkdf2";
    case KeyForm::kMd5:
        break;
    }
    // Reached by kMd5 through its break, and by a value outside the cases, so the function returns
    // an option for whatever it is given.
    return "-md md5";
}
}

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
        // With kTries at 3, tries 1 and 2 give the plain message and 3 gives the last one, which
        // also states the count. The default of 0 gives the plain one.
        message = tries >= kTries ? wxString::Format(CatalogueText("fmt_wrong_password_last"), path, tries)
                                  : wxString::Format(CatalogueText("fmt_wrong_password"), path);
        break;
    case DocumentResult::kNotText:
        // The longer message needs a name for the encoding; when EncodingName gives null, the
        // plain one is used. The longer one also carries the option for the form the file was
        // sealed in.
        if (const char* name = EncodingName(result.encoding))
            message = wxString::Format(CatalogueText("fmt_not_text_encoding"), path, name, CliOption(result.form),
                                       IconvName(result.encoding));
        else
            message = wxString::Format(CatalogueText("fmt_not_text"), path);
        break;
    case DocumentResult::kFormUnclear:
        message = wxString::Format(CatalogueText("fmt_form_unclear"), path);
        break;
    default:
        // Leaves message empty, which the check below turns into the general text.
        break;
    }
    if (message.empty())  // a file that is not there (any more) or cannot be read has no message of its own
        message = CatalogueText("open_error");
    wxMessageBox(message, CatalogueText("open"), wxOK | wxICON_EXCLAMATION);
}

void ShowSaveFailure(const DocumentResult& result, const char* caption)
{
    // Stays in force for kUnknown, so there is a message whatever the cause.
    const char* message = "save_error";
    switch (result.SaveHindrance())
    {
    case DocumentResult::kDiskFull:
        message = "save_error_full";
        break;
    case DocumentResult::kNoPermission:
        message = "save_error_denied";
        break;
    case DocumentResult::kReadOnlyFileSystem:
        message = "save_error_read_only";
        break;
    case DocumentResult::kRefused:
        message = "save_error_refused";
        break;
    case DocumentResult::kCannotReplace:
        message = "save_error_replace";
        break;
    case DocumentResult::kFolderMoved:
        message = "save_error_folder_moved";
        break;
    case DocumentResult::kUnknown:
        break;
    }
    ShowError(message, caption);
}

void ShowDamage(const Damage& damage, const wxString& path)
{
    // Both numbers are passed as strings, so the catalogue's format has to take them as text, not
    // as integers.
    wxMessageBox(wxString::Format(CatalogueText("fmt_damaged"), path, std::to_string(damage.bytes),
                                  std::to_string(damage.firstLine)),
                 CatalogueText("open"), wxOK | wxICON_EXCLAMATION);
}

/*
 * Fills the loaded labels with the version, build label and notice, then gathers the text of the
 * labels for the screen reader. The labels must be set first, as the announcement is read back
 * from them.
 */
#include "dialogs/about_dialog.h"
#include "dialogs/announce.h"
#include "dialogs/whole_text.h"
#include "resources/version.h"

const char* const AboutDialog::kBuildLabel = "2323:2324M";
const char* const AboutDialog::kNotice =
    "Copyright (C) 2026 The Quorvelle developers\n"
    "\n"
    "This product includes software developed by the OpenSSL Project\n"
    "for use in the OpenSSL Toolkit (http://www.openssl.org/).";

wxString GetVersionString()
{
    return QUORVELLE_VERSION;
}

AboutDialog::AboutDialog()
{
    // The label from the resource is itself the format, taking the version and then the build
    // label.
    fmt_version->SetLabel(wxString::Format(fmt_version->GetLabel(), GetVersionString(), kBuildLabel));
    static_copyright->SetLabel(kNotice);
    // Read out whole (name, version, notice): nothing in it takes the focus but its button.
    wxString whole;
    for (wxWindow* child : GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            whole += (whole.empty() ? "" : "\n") + text->GetLabel();
    AnnounceAsDialog(this, whole);
    ShowWholeText(this);
}

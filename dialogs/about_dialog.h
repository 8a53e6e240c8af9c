#pragma once
#include "dialogs/dialog_bases.h"

// The program's version, as the build names it: "1.0.0.110".
wxString GetVersionString();

// The version line with the build label, and the notice.
class AboutDialog : public about_dialog
{
public:
    AboutDialog();

    static const char* const kBuildLabel;
    static const char* const kNotice;
};

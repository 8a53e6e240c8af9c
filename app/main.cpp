// The program's entry point: the toolkit's, except that the command line is decoded here. File names are bytes
// on this platform, UTF-8 as the file system keeps them, whatever the locale says; the toolkit would decode
// them by the locale and drop what that cannot express.
#include "app/app.h"
#include "app/desktop.h"

#include <wx/init.h>

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char** argv)
{
    // Before any secret exists.
    KeepSecretsInProcess();
    wxConvFileName = &wxConvUTF8;
    MyApp::Arguments() = DecodeArguments(argc, argv);
    int toolkitArgc = 1;  // the program takes no options, so the toolkit needs none of the rest
    return wxEntry(toolkitArgc, argv);
}

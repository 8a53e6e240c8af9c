// The program's entry point: the toolkit's, except that the command line is read here. Options are answered
// before any display is needed; file names are bytes on this platform, UTF-8 as the file system keeps them,
// whatever the locale says, and the toolkit would decode them by the locale and drop what that cannot express.
#include "app/app.h"
#include "app/desktop.h"
#include "core/command_line.h"
#include "dialogs/about_dialog.h"

#include <cstdio>
#include <string>
#include <vector>
#include <wx/init.h>

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char** argv)
{
    CommandLine line = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    switch (line.action)
    {
    case CommandLine::kHelp:
        fputs(HelpText().c_str(), stdout);
        return 0;
    case CommandLine::kVersion:
        fputs(VersionText(GetVersionString().ToStdString()).c_str(), stdout);
        return 0;
    case CommandLine::kMisused:
        fputs(UsageError(line.wrong).c_str(), stderr);
        return 2;
    case CommandLine::kRun:
        break;
    }
    // Before any secret exists.
    KeepSecretsInProcess();
    if (!DisplayAvailable())
    {
        fputs("quorvelle: cannot open a window: no display (is DISPLAY set?)\n", stderr);
        return 1;
    }
    UseFileNameBytes();
    std::vector<char*> kept = {argv[0]};
    if (!line.file.empty())
        kept.push_back(const_cast<char*>(line.file.c_str()));
    MyApp::Arguments() = DecodeArguments(static_cast<int>(kept.size()), kept.data());
    int toolkitArgc = 1;  // the toolkit gets no options of its own
    int status = wxEntry(toolkitArgc, argv);
    // -1: the toolkit could not start (a display that does not answer), or the window could not be built.
    return status == -1 ? 1 : status;
}

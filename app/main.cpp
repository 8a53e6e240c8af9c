// The program's entry point: the toolkit's, except that the command line is read here. Options are answered
// before any display is needed; file names are bytes on this platform, UTF-8 as the file system keeps them,
// whatever the locale says, and the toolkit would decode them by the locale and drop what that cannot express.
#include "app/app.h"
#include "app/desktop.h"
#include "core/command_line.h"
#include "core/settings_keys.h"
#include "resources/catalogue.h"
#include "resources/version.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <wx/init.h>
#include <wx/log.h>

wxIMPLEMENT_APP_NO_MAIN(MyApp);

namespace
{
// The command line answers in the locale's language: under a Japanese one in the catalogue's words, as the
// windows speak; under any other in English, which every terminal shows. Needs no display.
std::string Said(const char* key, const std::string& english, const std::string* argument = nullptr)
{
    if (!JapaneseMessages(getenv("LC_ALL"), getenv("LC_MESSAGES"), getenv("LANG")))
        return english;
    std::unique_ptr<AppRes> catalogue = EmbeddedCatalogue();
    wxString text = catalogue ? catalogue->GetString(key) : wxString();
    if (text.empty())
        return english;
    if (argument)
    {
        wxString shown = wxString::FromUTF8(argument->c_str());
        if (shown.empty() != argument->empty())
            return english;  // not UTF-8: the English text shows its bytes as they are
        text = wxString::Format(text, shown);
    }
    return text.utf8_string();
}
}

int main(int argc, char** argv)
{
    CommandLine line = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    switch (line.action)
    {
    case CommandLine::kHelp:
    {
        const std::string store = settings::StorePath(kProgram);
        fputs(Said("fmt_cli_help", HelpText(store), &store).c_str(), stdout);
        return 0;
    }
    case CommandLine::kVersion:
    {
        const std::string version = QUORVELLE_VERSION;
        fputs(Said("fmt_cli_version", VersionText(version), &version).c_str(), stdout);
        return 0;
    }
    case CommandLine::kMisused:
        fputs(Said("fmt_cli_unknown_option", UsageError(line.wrong), &line.wrong).c_str(), stderr);
        return 2;
    case CommandLine::kRun:
        break;
    }
    // Before any secret exists.
    KeepSecretsInProcess();
    UseFileNameBytes();
    std::vector<char*> kept = {argv[0]};
    if (!line.file.empty())
        kept.push_back(const_cast<char*>(line.file.c_str()));
    MyApp::Arguments() = DecodeArguments(static_cast<int>(kept.size()), kept.data());
    int toolkitArgc = 1;  // the toolkit gets no options of its own
    // The toolkit chooses the display, as every program of the desktop does (a Wayland session may name none
    // in the environment and still have its default one); when none opens, its own complaint gives way to ours.
    wxLog::EnableLogging(false);
    DrawWithoutOpenGL();
    FontListReadAhead fonts;
    int status = wxEntry(toolkitArgc, argv);
    if (status == -1 && !MyApp::Started())
    {
        fputs(Said("cli_no_display", NoDisplayText()).c_str(), stderr);
        return 1;
    }
    // -1: the window could not be built, and the person was told.
    return status == -1 ? 1 : status;
}

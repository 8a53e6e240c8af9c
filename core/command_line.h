#pragma once
// What the command line asks for, read the way GNU programs read theirs: --help and --version, "--" ending the
// options, and the first other argument naming the file to open. Needs no display, so it runs before the toolkit.

#include <string>
#include <vector>

// The program's name, as the user types it.
extern const char kProgram[];

struct CommandLine
{
    enum Action
    {
        kRun,      // start the editor, with file if it is not empty
        kHelp,     // print HelpText and exit 0
        kVersion,  // print VersionText and exit 0
        kMisused   // print UsageError to standard error and exit 2
    };
    Action action = kRun;
    std::string file;
    std::string wrong;  // the option that was not understood
};

// args as main received them, program name first.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Whether the command line answers in Japanese: the locale for messages (LC_ALL, else LC_MESSAGES, else LANG, as
// the C library reads them) is a Japanese one in UTF-8. Any other, or none, gets the English texts below.
bool JapaneseMessages(const char* lcAll, const char* lcMessages, const char* lang);

// storePath: where the settings are kept, named in the help.
std::string HelpText(const std::string& storePath);
std::string VersionText(const std::string& version);
std::string UsageError(const std::string& wrong);
std::string NoDisplayText();

/*
 * Turns the program's arguments into a single action with at most one file name, and builds the
 * texts that answer them. Nothing here prints, exits or reads the environment: the caller passes
 * in the locale values and paths, acts on the CommandLine it gets back and writes out the strings.
 * The functions share no state but the constant program name.
 */
#include "core/command_line.h"

#include <algorithm>
#include <cctype>

const char kProgram[] = "quorvelle";

namespace
{

bool IsOption(const std::string& arg)
{
    // A lone "-" is a name, as for most programs that take files.
    return arg.size() > 1 && arg[0] == '-';
}
}

// An empty value counts as unset, and the first one set decides alone: "C" in lcAll gives English
// even if lang is "ja_JP.UTF-8".
bool JapaneseMessages(const char* lcAll, const char* lcMessages, const char* lang)
{
    const char* chosen = nullptr;
    for (const char* value : {lcAll, lcMessages, lang})
        if (value && *value)
        {
            chosen = value;
            break;
        }
    if (!chosen)
        return false;
    std::string locale(chosen);
    // "ja_JP.UTF-8@x" splits into language "ja" and codeset "UTF-8". With no '@' the count is
    // larger than what is left, and substr stops at the end.
    std::string language = locale.substr(0, locale.find_first_of("_.@"));
    size_t dot = locale.find('.');
    std::string codeset = dot == std::string::npos ? "" : locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
    // Codeset names vary in case, so they are compared in lower case. The unsigned char matters,
    // as tolower is undefined for negative values other than EOF.
    std::transform(codeset.begin(), codeset.end(), codeset.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "ja_JP" without a codeset fails here, as does "ja_JP.eucJP": the answers would be UTF-8.
    return language == "ja" && (codeset == "utf-8" || codeset == "utf8");
}

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    // Cleared by the first "--", after which even "--help" is a file name, and so is a second
    // "--".
    bool options = true;
    for (size_t i = 1; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        if (options && arg == "--")
        {
            options = false;
            continue;
        }
        if (options && IsOption(arg))
        {
            // The first option decides: "--help --bogus" helps, "--bogus --help" complains.
            if (line.action != CommandLine::kRun)
                continue;
            if (arg == "--help")
                line.action = CommandLine::kHelp;
            else if (arg == "--version")
                line.action = CommandLine::kVersion;
            else
            {
                line.action = CommandLine::kMisused;
                // Kept as typed, for UsageError to quote.
                line.wrong = arg;
            }
            continue;
        }
        // Only the first file is opened; one window holds one document.
        if (line.file.empty() && !arg.empty())
            line.file = arg;
    }
    return line;
}

std::string HelpText(const std::string& storePath)
{
    return std::string("Usage: ") + kProgram + " [OPTION]... [FILE]\n" +
           "Edit a plain-text document kept sealed with a password.\n"
           "\n"
           "FILE, if given, is opened at start; the password is asked for in a window.\n"
           "A sealed file is what 'openssl enc -aes-256-cbc -md md5' writes; files sealed\n"
           "without '-md md5', with '-pbkdf2' or with '-a' open too, and keep their form.\n"
           "\n"
           "      --help     display this help and exit\n"
           "      --version  output version information and exit\n"
           "      --         take what follows as a file name, even if it begins with '-'\n"
           "\n"
           "Environment: QUORVELLE_DUMPABLE=1 allows core dumps and debuggers.\n"
           "Settings are kept in " +
           storePath + "\n" + "Full documentation: man " + kProgram + "\n";
}

std::string VersionText(const std::string& version)
{
    return std::string(kProgram) + " " + version + "\n" +
           "Copyright (C) 2026 The Quorvelle developers\n"
           "License MIT: <https://opensource.org/licenses/MIT>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string UsageError(const std::string& wrong)
{
    return std::string(kProgram) + ": unrecognized option '" + wrong + "'\n" + "Try '" + kProgram +
           " --help' for more information.\n";
}

std::string NoDisplayText()
{
    return std::string(kProgram) +
           ": cannot open a window: no display could be opened (check DISPLAY and WAYLAND_DISPLAY)\n";
}

/*
 * Holds the command-line parsing, the texts printed in answer and the choice of message language
 * to tables of inputs and expected results. The functions under test take what they need as
 * arguments, the locale variables included, so no case touches the process's environment.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

// Options are read left to right, even after a file name, and the first one that settles the
// action ends the reading: "--help" before "--bogus" gives help, the reverse is misuse. After "--"
// everything is a file name, a lone "-" is one too, and an empty argument is passed over.
TEST(CommandLine, OptionsAndTheFileAreReadTheGnuWay)
{
    struct Case
    {
        std::vector<std::string> args;  // after the program's name
        CommandLine::Action action;
        const char* file;
        const char* wrong;
    } cases[] = {
        {{}, CommandLine::kRun, "", ""},
        {{"note.txts"}, CommandLine::kRun, "note.txts", ""},
        {{"a.txts", "b.txts"}, CommandLine::kRun, "a.txts", ""},  // one window, one document
        {{"--help"}, CommandLine::kHelp, "", ""},
        {{"--version"}, CommandLine::kVersion, "", ""},
        {{"note.txts", "--version"}, CommandLine::kVersion, "note.txts", ""},
        {{"--help", "--bogus"}, CommandLine::kHelp, "", ""},
        {{"--bogus", "--help"}, CommandLine::kMisused, "", "--bogus"},
        {{"-x"}, CommandLine::kMisused, "", "-x"},
        {{"--", "-odd name.txts"}, CommandLine::kRun, "-odd name.txts", ""},
        {{"--", "--help"}, CommandLine::kRun, "--help", ""},
        {{"-"}, CommandLine::kRun, "-", ""},
        {{"", "note.txts"}, CommandLine::kRun, "note.txts", ""},
        {{"\xe7\xa7\x98\xe5\xaf\x86.txts"}, CommandLine::kRun, "\xe7\xa7\x98\xe5\xaf\x86.txts", ""},
    };
    for (const Case& c : cases)
    {
        // The program's name has to come first: with no further arguments the expected file is
        // empty, so the parser must skip that element.
        std::vector<std::string> args = {"quorvelle"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CommandLine line = ParseCommandLine(args);
        std::string shown = testing::PrintToString(c.args);
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.file, c.file) << shown;
        EXPECT_EQ(line.wrong, c.wrong) << shown;
    }
}

TEST(CommandLine, TheTextsFollowGnuConventions)
{
    // Only the opening is compared, newline included: 9 + 1 + 9 + 1 = 20 characters, so the rest
    // may change freely.
    EXPECT_EQ(VersionText("1.0.0.110").substr(0, 20), "quorvelle 1.0.0.110\n");
    EXPECT_EQ(HelpText("/h/.config/quorvelle.conf").substr(0, 35), "Usage: quorvelle [OPTION]... [FILE]");
    EXPECT_EQ(UsageError("--bogus"),
              "quorvelle: unrecognized option '--bogus'\nTry 'quorvelle --help' for more information.\n");
}

// The first variable that is set and not empty decides alone, in the order LC_ALL, LC_MESSAGES,
// LANG. Its language must be exactly "ja", so "jam_XX" fails, and its codeset must be named as
// UTF-8.
TEST(CommandLine, AnswersInJapaneseUnderAJapaneseUtf8LocaleOnly)
{
    struct Case
    {
        const char *lcAll, *lcMessages, *lang;
        bool japanese;
    } cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", true},
        {nullptr, nullptr, "ja_JP.utf8", true},
        {nullptr, nullptr, "ja_JP.UTF-8@cjknarrow", true},
        {nullptr, nullptr, "ja.UTF-8", true},
        {nullptr, nullptr, "ja_JP", false},  // EUC-JP: UTF-8 would show as garbage
        {nullptr, nullptr, "ja_JP.eucJP", false},
        {nullptr, nullptr, "C.UTF-8", false},
        {nullptr, nullptr, "jam_XX.UTF-8", false},
        {nullptr, nullptr, nullptr, false},
        {"C.UTF-8", nullptr, "ja_JP.UTF-8", false},  // LC_ALL decides over everything
        {"", "ja_JP.UTF-8", "en_US.UTF-8", true},    // an empty variable counts as unset
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", false},
    };
    // A null prints as "-" and an empty value as nothing, which tells the two apart in a failure.
    for (const Case& c : cases)
        EXPECT_EQ(JapaneseMessages(c.lcAll, c.lcMessages, c.lang), c.japanese)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
}

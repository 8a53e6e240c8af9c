#include "app/app.h"
#include "app/desktop.h"

#include <functional>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// This process runs in the C locale, which cannot express Japanese: file names are UTF-8 all the same.
TEST(Arguments, FileNamesDecodeAsUtf8WhateverTheLocale)
{
    char program[] = "quorvelle";
    char japanese[] = "/tmp/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txts";
    char ascii[] = "/tmp/plain name.txts";
    char latin1[] = "/tmp/caf\xe9.txts";  // not UTF-8, and not expressible in this locale either
    char* argv[] = {program, japanese, ascii, latin1};
    wxArrayString args = DecodeArguments(4, argv);
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0], "quorvelle");
    EXPECT_EQ(args[1], wxString::FromUTF8("/tmp/日本語.txts"));
    EXPECT_EQ(args[2], "/tmp/plain name.txts");
    // Kept, so that it still leads to its file.
    EXPECT_EQ(std::string(args[3].fn_str()), latin1);
}

namespace
{
// Runs body in a child process; its exit status.
int InChild(const std::function<int()>& body)
{
    pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}

TEST(Process, NoCoreAndNotDumpableUnlessDebugging)
{
    auto state = [] {
        struct rlimit core;
        getrlimit(RLIMIT_CORE, &core);
        return (prctl(PR_GET_DUMPABLE) ? 1 : 0) + (core.rlim_cur ? 2 : 0);
    };
    EXPECT_EQ(InChild([&] {
                  struct rlimit any = {RLIM_INFINITY, RLIM_INFINITY};
                  setrlimit(RLIMIT_CORE, &any);
                  unsetenv("QUORVELLE_DUMPABLE");
                  KeepSecretsInProcess();
                  return state();
              }),
              0);
    EXPECT_EQ(InChild([&] {
                  struct rlimit any = {RLIM_INFINITY, RLIM_INFINITY};
                  setrlimit(RLIMIT_CORE, &any);
                  setenv("QUORVELLE_DUMPABLE", "1", 1);
                  KeepSecretsInProcess();
                  return state();
              }),
              3);
}

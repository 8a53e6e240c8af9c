#include "app/app.h"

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
    EXPECT_EQ(args[3], "");
}

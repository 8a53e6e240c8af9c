/*
 * Compares three functions on file names with literal results: the extension a typed name gains,
 * the wildcard list a file chooser gets, and the direction marks put around a name.
 */
#include "core/file_names.h"

#include <gtest/gtest.h>

TEST(FileNames, TheSealedFilterAddsTheExtensionToANameWithoutOne)
{
    // Only a dot past the first character of the last path part counts: ".hidden" gains ".txts",
    // while "memo." stays as typed.
    struct Case
    {
        const char* typed;
        bool sealedFilter;
        const char* written;
    } cases[] = {
        {"/home/u/memo", true, "/home/u/memo.txts"},
        {"/home/u/memo", false, "/home/u/memo"},
        {"/home/u/memo.txts", true, "/home/u/memo.txts"},
        {"/home/u/memo.txt", true, "/home/u/memo.txt"},
        {"/home/u/memo.", true, "/home/u/memo."},
        {"/home/u/秘密のメモ", true, "/home/u/秘密のメモ.txts"},
        {"/home/u/.hidden", true, "/home/u/.hidden.txts"},
        {"/home/u.d/memo", true, "/home/u.d/memo.txts"},  // a dot in a folder is no extension
        {"memo", true, "memo.txts"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SavedName(c.typed, c.sealedFilter), c.written) << c.typed;
}

TEST(FileNames, EveryFileMeansEveryFile)
{
    // As a glob, "*.*" would pass over names without a dot, such as "memo".
    EXPECT_EQ(ChooserWildcard("クオルヴェルテキスト (*.txts)|*.txts|すべてのファイル|*.*"),
              "クオルヴェルテキスト (*.txts)|*.txts|すべてのファイル|*");
    EXPECT_EQ(ChooserWildcard("A (*.*)|*.a;*.*|B|*.b"), "A (*.*)|*.a;*|B|*.b");  // descriptions stay
    EXPECT_EQ(ChooserWildcard(""), "");
}

TEST(FileNames, ANameThatTurnsTextAroundIsIsolated)
{
    const std::string isolate = "\u2068", end = "\u2069";
    for (const char* name : {"memo.txts", "日本語のメモ.txts", "", "café.txts"})
        EXPECT_EQ(IsolatedName(name), name) << name;
    // An invisible mark is enough: U+200F alone gets wrapped, as Hebrew and Arabic letters do.
    for (const char* name : {"\u202etxt.exe", "report\u202e.txts", "שלום.txts", "ملاحظة.txts", "a\u2067b", "\u200f"})
        EXPECT_EQ(IsolatedName(name), isolate + name + end) << name;
}

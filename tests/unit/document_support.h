#pragma once
// The document's tests' own helpers: files sealed and read by the CLI, and opens and saves as the window makes them.
#include "document/disk_document.h"
#include "sealed_support.h"
#include "tests/support/pieces.h"

#include <gtest/gtest.h>
#include <string>

using Cause = DocumentResult::Cause;

inline std::string CliSealed(const TempDir& dir, const std::string& name, const Bytes& plain, const std::string& password)
{
    WriteBytes(dir.Path(name + ".in"), plain);
    EXPECT_TRUE(OpensslEnc(false, password, dir.Path(name + ".in"), dir.Path(name)));
    return dir.Path(name);
}

inline std::string CliText(const TempDir& dir, const std::string& path, const std::string& password)
{
    if (!OpensslEnc(true, password, path, dir.Path("cli.out")))
        return "<refused>";
    Bytes b = ReadBytes(dir.Path("cli.out"));
    return std::string(b.begin(), b.end());
}

// Examines and opens path as the window does; the text read (only what a successful open gave).
inline DocumentResult Open(DiskDocument& document, const std::string& path, const std::string& password,
                    std::string* text = nullptr)
{
    DocumentFile file;
    DocumentResult examined = file.Examine(path);
    if (!examined.Done())
        return examined;
    std::string read;
    DocumentResult opened = document.Open(
        file, Secret(password.data(), password.size()),
        [&](const char* p, size_t n) {
            read.append(p, n);
            return true;
        },
        [&] { read.clear(); });
    if (opened.Done() && text)
        *text = read;
    return opened;
}

// A save under a new name, following a link there as told.
inline DocumentResult Save(DiskDocument& document, const std::string& path, const std::string& text,
                    const std::string& password, bool followLinks = true)
{
    DiskDocument::SavePlan plan = DiskDocument::PlanSaveAs(path);
    plan.followLinks = followLinks;
    plan.folder = std::make_shared<const HeldFolder>(path, followLinks);
    return document.Save(plan, Secret(password.data(), password.size()), OnePiece(text.data(), text.size()));
}

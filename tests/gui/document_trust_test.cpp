// Documents among other writers, odd files and failing disks.
#include "document_fixture.h"

// Each failing step is the document unit's to test; the window's part is the message, which says why where the
// person can do something about it, and a document still modified, named and under its password.
TEST_F(DocumentTest, AFailingDiskBringsTheSaveErrorAndKeepsTheDocumentModified)
{
    using Ops = replace_testing::FileOps;
    const struct
    {
        Ops ops;
        const char* message;
    } cases[] = {
        {Ops{nullptr, nullptr, nullptr, ShortWrite, nullptr, nullptr, nullptr}, "save_error_full"},
        {Ops{NoUnnamedFiles, FailCreate, nullptr, nullptr, nullptr, nullptr, nullptr}, "save_error_denied"},
        {Ops{nullptr, nullptr, nullptr, nullptr, nullptr, FailRename, nullptr}, "save_error_replace"},
        {Ops{nullptr, nullptr, nullptr, nullptr, FailSync, nullptr, nullptr}, "save_error"},
    };
    wxString path = ModifiedNamedDocument();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        Ed()->AppendText("x");
        const State before = Now();
        const Bytes old = ReadBytes(path.utf8_string());
        {
            FileOpsGuard failing(c.ops);
            wxTEST_DIALOG(Menu("mi_save"), ExpectMessage(Text(c.message), Text("save"), kError, wxID_OK));
        }
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(ReadBytes(path.utf8_string()), old);
        EXPECT_EQ(Entries(m_dir.path()), (std::vector<std::string>{"doc.txts", "doc.txts.plain"}));
    }
    // Once the disk is well again, the same document saves under the same password.
    EXPECT_TRUE(SavesUnder(path, "pw"));
    EXPECT_FALSE(Ed()->IsModified());
}

TEST_F(DocumentTest, ASaveOverAFileSomeoneElseChangedAsksFirst)
{
    wxString path = ModifiedNamedDocument();
    // Another program (or another window) writes the file, even under another password.
    ASSERT_TRUE(WriteSealedFile(path.utf8_string(), "theirs", "other"));
    Bytes theirs = ReadBytes(path.utf8_string());
    wxTEST_DIALOG(EXPECT_FALSE(m_frame->Save()), ChangedOnDisk(path, wxID_NO));
    EXPECT_EQ(ReadBytes(path.utf8_string()), theirs);
    EXPECT_TRUE(Ed()->IsModified());

    wxTEST_DIALOG(EXPECT_TRUE(m_frame->Save()), ChangedOnDisk(path, wxID_YES));
    EXPECT_EQ(CliText(path, "pw"), "edited");
    // Now the file is the one written here: no question.
    Ed()->SetValue("again");
    EXPECT_TRUE(m_frame->Save());
    EXPECT_EQ(CliText(path, "pw"), "again");
}

// A file made read-only, or one with other names, is replaced only on a clear yes.
TEST_F(DocumentTest, AProtectedFileIsReplacedOnlyOnAClearYes)
{
    wxString path = ModifiedNamedDocument();
    auto ask = [&](const char* format, const char* caption, int answer) {
        return ExpectMessage(wxString::Format(Text(format), path), Text(caption),
                             wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, answer);
    };
    ASSERT_EQ(chmod(path.utf8_str(), 0400), 0);
    Bytes old = ReadBytes(path.utf8_string());
    wxTEST_DIALOG(EXPECT_FALSE(m_frame->Save()), ask("fmt_read_only", "save", wxID_NO));
    EXPECT_EQ(ReadBytes(path.utf8_string()), old);
    EXPECT_TRUE(Ed()->IsModified());
    wxTEST_DIALOG(EXPECT_TRUE(m_frame->Save()), ask("fmt_read_only", "save", wxID_YES));
    EXPECT_EQ(CliText(path, "pw"), "edited");

    ASSERT_EQ(chmod(path.utf8_str(), 0600), 0);
    ASSERT_EQ(link(path.utf8_str(), m_dir.Path("second name").c_str()), 0);
    Ed()->SetValue("linked");
    wxTEST_DIALOG(EXPECT_FALSE(m_frame->Save()), ask("fmt_hard_links", "save", wxID_NO));
    EXPECT_EQ(CliText(U(m_dir.Path("second name")), "pw"), "edited");
    // Under a new name, after the overwrite question.
    wxTEST_DIALOG(EXPECT_TRUE(m_frame->SaveAs()), ExpectFile(Text("save_as"), path), Overwrite(path, wxID_YES),
                  ask("fmt_hard_links", "save_as", wxID_YES), ExpectSavePassword(path, "pw", "pw"));
    EXPECT_EQ(CliText(path, "pw"), "linked");
    EXPECT_EQ(CliText(U(m_dir.Path("second name")), "pw"), "edited");
}

TEST_F(DocumentTest, ALinkSwappedInSinceOpeningIsNeverFollowed)
{
    wxString path = ModifiedNamedDocument();
    std::string secret = m_dir.Path("private.key");
    WriteBytes(secret, FromString("the user's own private file"));
    ASSERT_EQ(rename(path.utf8_str(), m_dir.Path("was.txts").c_str()), 0);
    ASSERT_EQ(symlink(secret.c_str(), path.utf8_str()), 0);

    wxTEST_DIALOG(EXPECT_FALSE(m_frame->Save()), ChangedOnDisk(path, wxID_NO));
    wxTEST_DIALOG(EXPECT_TRUE(m_frame->Save()), ChangedOnDisk(path, wxID_YES));
    EXPECT_EQ(ReadBytes(secret), FromString("the user's own private file"));
    struct stat st;
    ASSERT_EQ(lstat(path.utf8_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(CliText(path, "pw"), "edited");
}

// A link another program puts at the chosen name while the password is asked for is replaced, never followed; a
// link the person chose is followed as the kernel would follow it.
TEST_F(DocumentTest, SaveAsWritesWhereThePersonChose)
{
    std::string secret = m_dir.Path("private.key");
    WriteBytes(secret, FromString("the user's own private file"));
    wxString path = U(m_dir.Path("plan.txts"));
    Ed()->SetValue("plan");
    auto plant = [&] { ASSERT_EQ(symlink(secret.c_str(), path.utf8_str()), 0); };
    wxTEST_DIALOG(EXPECT_TRUE(m_frame->SaveAs()), ExpectFile(Text("save_as"), path),
                  ExpectSavePassword(path, "pw", "pw", wxID_OK, plant));
    EXPECT_EQ(ReadBytes(secret), FromString("the user's own private file"));
    struct stat st;
    ASSERT_EQ(lstat(path.utf8_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(CliText(path, "pw"), "plan");

    // The person's own link, chosen as the name: its target is what gets written.
    wxString link = U(m_dir.Path("link.txts"));
    std::string target = m_dir.Path("target.txts");
    ASSERT_EQ(symlink(target.c_str(), link.utf8_str()), 0);
    wxTEST_DIALOG(EXPECT_TRUE(m_frame->SaveAs()), ExpectFile(Text("save_as"), link), Overwrite(link, wxID_YES),
                  ExpectSavePassword(link, "pw", "pw"));
    ASSERT_EQ(lstat(link.utf8_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(CliText(U(target), "pw"), "plan");
}

TEST_F(DocumentTest, WhatCannotBeADocumentIsTurnedAwayBeforeThePrompt)
{
    ModifiedNamedDocument();
    State before = Now();
    ASSERT_EQ(mkfifo(m_dir.Path("pipe.txts").c_str(), 0600), 0);
    std::string large = m_dir.Path("large.txts");
    WriteBytes(large, FromString("Salted__12345678"));
    ASSERT_EQ(truncate(large.c_str(), 95'400'000), 0);
    std::string limit = m_dir.Path("limit.txts");
    WriteBytes(limit, FromString("Salted__12345678"));
    ASSERT_EQ(truncate(limit.c_str(), kLargestSealedFile), 0);
    std::string plain = m_dir.Path("plain.txt");
    WriteBytes(plain, FromString("a plain text, never sealed: no password can open it"));

    // Dropped or chosen, a pipe is said to be no file at once (nobody ever writes to it: no hang).
    wxTEST_DIALOG(EXPECT_EQ(m_frame->OpenDocument(U(m_dir.Path("pipe.txts"))), MyFrame::Opened::kNo),
                  OpenFailure("fmt_not_a_file", U(m_dir.Path("pipe.txts"))));
    wxTEST_DIALOG(EXPECT_EQ(m_frame->OpenDocument(U(m_dir.path())), MyFrame::Opened::kNo), OpenFailure("fmt_not_a_file", U(m_dir.path())));
    wxTEST_DIALOG(EXPECT_EQ(m_frame->OpenDocument("/dev/zero"), MyFrame::Opened::kNo), OpenFailure("fmt_not_a_file", "/dev/zero"));
    // Not sealed: said so before a password is asked, since none can help.
    wxTEST_DIALOG(EXPECT_EQ(m_frame->OpenDocument(U(plain)), MyFrame::Opened::kNo), OpenFailure("fmt_not_sealed", U(plain)));
    // Gone: no cause of its own.
    wxTEST_DIALOG(EXPECT_EQ(m_frame->OpenDocument(U(m_dir.Path("gone.txts"))), MyFrame::Opened::kNo),
                  ExpectMessage(Text("open_error"), Text("open"), kError, wxID_OK));
    // Larger than opens quickly: a question first (its size in it, default no), and on yes the prompt.
    auto askLarge = [&](int answer) {
        return ExpectMessage(wxString::Format(Text("fmt_ask_large"), U(large), "95.4 MB", "67.1 MB"), Text("open"),
                             wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, answer);
    };
    wxTEST_DIALOG(EXPECT_EQ(m_frame->OpenDocument(U(large)), MyFrame::Opened::kNo), askLarge(wxID_NO));
    wxTEST_DIALOG(EXPECT_EQ(m_frame->OpenDocument(U(large)), MyFrame::Opened::kNo), askLarge(wxID_YES),
                  ExpectOpenPassword(U(large), "pw"), OpenFailure("fmt_wrong_password", U(large)),
                  ExpectOpenPassword(U(large), "", wxID_CANCEL));
    // At the limit, the prompt comes (and the damaged file fails as any other would, asking again).
    wxTEST_DIALOG(EXPECT_EQ(m_frame->OpenDocument(U(limit)), MyFrame::Opened::kNo), ExpectOpenPassword(U(limit), "pw"),
                  OpenFailure("fmt_wrong_password", U(limit)), ExpectOpenPassword(U(limit), "", wxID_CANCEL));
    EXPECT_EQ(Now(), before);
}

// Between the file and the editor the text goes in pieces, and back the same way: whatever the bytes, they are
// the same after an open and a save, checked against the CLI both ways.
TEST_F(DocumentTest, TheTextPassesBetweenFileAndEditorByteForByte)
{
    std::string acrossPieces;
    // Characters of 1 to 4 bytes, so that every internal piece boundary cuts through some character.
    while (acrossPieces.size() < (3u << 16) + 7)
        acrossPieces += "a日é😀";
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"line breaks kept as they are", "CRLF\r\nlone CR\rLF\n\r\n"},
        {"byte order mark kept", "\xef\xbb\xbf" "BOM first"},
        {"four-byte characters", "😀𠮷🎌"},
        {"pieces cut through characters", acrossPieces},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxString path = MakeFile("bytes.txts", c.text, "pw");
        ASSERT_TRUE(FrameAccess::Open(*m_frame, path, "pw"));
        GtkText shown = Ed()->GetUtf8();
        EXPECT_EQ(std::string(shown.data(), shown.size()), c.text);
        EXPECT_FALSE(Ed()->IsModified());
        EXPECT_FALSE(Ed()->CanUndo());
        ASSERT_TRUE(FrameAccess::Save(*m_frame, path, "pw"));
        EXPECT_EQ(CliText(path, "pw"), c.text);
    }
}

// A text past the size that opens quickly still saves, after the person has been told; Cancel there saves nothing.
TEST_F(DocumentTest, ATextPastTheLimitSavesAfterAWord)
{
    wxString path = ModifiedNamedDocument();
    std::string line(63, 'x');
    line += '\n';
    std::string text;
    text.reserve(static_cast<size_t>(kLargestText) + 64);
    while (text.size() <= static_cast<size_t>(kLargestText))
        text += line;
    Ed()->LoadUtf8(text.data(), text.size());
    Ed()->MarkDirty();
    ASSERT_TRUE(Ed()->LongerThan(kLargestText));
    ASSERT_FALSE(Ed()->LongerThan(static_cast<long long>(text.size())));
    const ExpectMessage said(wxString::Format(Text("fmt_save_large"), "67.1 MB"), Text("save"),
                             wxOK | wxCANCEL | wxICON_INFORMATION, wxID_CANCEL);
    Bytes old = ReadBytes(path.utf8_string());
    wxTEST_DIALOG(EXPECT_FALSE(m_frame->Save()), said);
    EXPECT_EQ(ReadBytes(path.utf8_string()), old);
    wxTEST_DIALOG(EXPECT_TRUE(m_frame->Save()),
                  ExpectMessage(wxString::Format(Text("fmt_save_large"), "67.1 MB"), Text("save"),
                                wxOK | wxCANCEL | wxICON_INFORMATION, wxID_OK));
    EXPECT_GT(ReadBytes(path.utf8_string()).size(), static_cast<size_t>(kLargestSealedFile));
    // The file it made opens again, after the question.
    Menu("mi_new");
    wxTEST_DIALOG(EXPECT_EQ(m_frame->OpenDocument(path), MyFrame::Opened::kYes),
                  ExpectMessage(wxString::Format(Text("fmt_ask_large"), path, "67.1 MB", "67.1 MB"), Text("open"),
                                wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, wxID_YES),
                  ExpectOpenPassword(path, "pw"));
    EXPECT_TRUE(Ed()->LongerThan(kLargestText));
}

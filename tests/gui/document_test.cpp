/*
 * Drives the frame as a person would, through its menu items, dropped paths, closing and the
 * command line, and checks the document that results. Code that brings up dialogs runs inside
 * wxTEST_DIALOG, which takes the expected dialogs in order and fails on a missing or an extra one,
 * so a list of expectations also proves that nothing else was asked. Results are checked on two
 * sides: Now() against a Doc of text, path and modified flag for the window, and CliText under a
 * given password for the file on disk. Tests that start from ModifiedNamedDocument have "edited"
 * in the editor while the file still holds "saved" under "pw".
 */
#include "document_fixture.h"

namespace
{
// Texts behind the wrong passwords below are long enough that a wrong key shows as no text at all.
const char kText[] = "the text, long enough that a wrong key shows in its first 64 bytes";
const char kFromTheCommandLine[] = "from the command line, long enough that a wrong key shows in its first 64 bytes";
}

// New has to drop the search state along with the text and name, or the last document's search
// words would show up in the next one.
TEST_F(DocumentTest, NewClearsTextNameAndSearch)
{
    wxString path = ModifiedNamedDocument();
    // Both flags differ from the wxFR_DOWN expected after New, so the later check can tell a reset
    // from flags that were merely left alone.
    Options("needle", wxFR_MATCHCASE | wxFR_WHOLEWORD, "thread");
    Menu("mi_replace");
    Send(wxEVT_FIND_REPLACE_ALL);
    Send(wxEVT_FIND_CLOSE);
    // Makes sure there is something to clear; without it the checks after New could pass on a
    // search that was never stored.
    ASSERT_EQ(Shown().what, "needle");
    wxTEST_DIALOG(Menu("mi_new"), ExpectMessage(AskText(path), Text("appname"), kQuestion, wxID_NO));
    EXPECT_EQ(Now(), Doc("", "", false));
    EXPECT_EQ(m_frame->GetTitle(), U("無題 - クオルヴェル"));
    Search shown = Shown();
    EXPECT_EQ(shown.what, "");
    EXPECT_EQ(shown.with, "");
    EXPECT_EQ(shown.flags, wxFR_DOWN);

    // Unmodified: no question at all.
    Ed()->ChangeValue("not modified");
    // Clears the modified flag while the text stays, which shows that the guard goes by the flag
    // and not by whether the editor is empty.
    Ed()->DiscardEdits();
    Menu("mi_new");
    EXPECT_EQ(Now(), Doc("", "", false));
}

// Yes saves first, No goes on without saving, Cancel stops: in front of New, Open, drop and close.
TEST_F(DocumentTest, GuardAnswersInFrontOfEveryDiscardingAction)
{
    enum Action { NewAction, OpenAction, DropAction, CloseAction };
    for (Action action : {NewAction, OpenAction, DropAction, CloseAction})
    {
        // Four actions with three answers make twelve rounds, and SCOPED_TRACE names the round in
        // a failure.
        for (int answer : {wxID_YES, wxID_NO, wxID_CANCEL})
        {
            SCOPED_TRACE("action " + std::to_string(action) + ", answer " + std::to_string(answer));
            // Run by hand to give each round a new frame and folder: an accepted close leaves the
            // frame scheduled for destruction, and a Yes rewrites the file. The last round's frame
            // is left for the TearDown that the test framework calls itself.
            TearDown();
            SetUp();
            wxString path = ModifiedNamedDocument();
            wxString other = MakeFile("other.txts", "other", "pw2");
            State before = Now();
            ExpectMessage ask(AskText(path), Text("appname"), kQuestion, answer);
            bool goesOn = answer != wxID_CANCEL;
            // What follows the guard is cancelled, so only the guard's own effect shows.
            ExpectFile openFile(Text("open"), other, wxID_CANCEL);
            ExpectOpenPassword prompt(other, "", wxID_CANCEL);
            bool closed = false;
            if (action == NewAction)
            {
                wxTEST_DIALOG(Menu("mi_new"), ask);
            }
            else if (action == OpenAction && goesOn)
            {
                wxTEST_DIALOG(Menu("mi_open"), ask, openFile);
            }
            else if (action == OpenAction)
            {
                wxTEST_DIALOG(Menu("mi_open"), ask);
            }
            else if (action == DropAction && goesOn)
            {
                // A drop already names its file, so what follows the guard is the password prompt
                // and not the chooser.
                wxTEST_DIALOG(Drop({other}), ask, prompt);
            }
            else if (action == DropAction)
            {
                wxTEST_DIALOG(Drop({other}), ask);
            }
            else
            {
                // Close(false) lets the frame veto the close, which is how Cancel can keep it
                // open.
                wxTEST_DIALOG(closed = m_frame->Close(false), ask);
            }
            // Only Yes writes the file. After No or Cancel the disk must still hold "saved", even
            // though the editor says "edited".
            EXPECT_EQ(CliText(path, "pw"), answer == wxID_YES ? "edited" : "saved");
            // Cancel leaves everything as it was. With New, both Yes and No end in an empty
            // document. With Open and drop the next dialog is cancelled, so the old document
            // stays: unmodified after Yes, because it was just saved, and still modified after No,
            // because No by itself discards nothing.
            State expected = before;
            if (goesOn && action == NewAction)
                expected = Doc("", "", false);
            else if (goesOn && action != CloseAction)
                expected = Doc("edited", path, answer != wxID_YES);
            // Skipped only for a close that went through, where the frame is on its way out and
            // its document no longer matters.
            if (action != CloseAction || !goesOn)
            {
                EXPECT_EQ(Now(), expected);
            }
            if (action == CloseAction)
            {
                EXPECT_EQ(closed, goesOn);
                EXPECT_EQ(wxTheApp->IsScheduledForDestruction(m_frame), goesOn);
            }
        }
    }
}

// Yes on a document without a name has to go through the save chooser. Cancelling there means
// nothing was saved, so the guard must stop the action just as its own Cancel would.
TEST_F(DocumentTest, GuardOnUntitledAsksWithUntitledAndCancelInSaveDialogStops)
{
    Ed()->SetValue("draft");
    // The guard asks only about a modified document, so the flag is set explicitly.
    Ed()->MarkDirty();
    State before = Now();
    wxTEST_DIALOG(Menu("mi_new"), ExpectMessage(AskText(U("無題")), Text("appname"), kQuestion, wxID_YES),
                  ExpectFile(Text("save_as"), "", wxID_CANCEL));
    EXPECT_EQ(Now(), before);
    // Starts as the opposite of the expected result, so the false checked below can only come from
    // Close.
    bool closed = true;
    wxTEST_DIALOG(closed = m_frame->Close(false),
                  ExpectMessage(AskText(U("無題")), Text("appname"), kQuestion, wxID_YES),
                  ExpectFile(Text("save_as"), "", wxID_CANCEL));
    EXPECT_FALSE(closed);
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(m_frame));
    EXPECT_EQ(Now(), before);
}

TEST_F(DocumentTest, QuitAsksLikeClosing)
{
    Ed()->SetValue("draft");
    Ed()->MarkDirty();
    wxTEST_DIALOG(Menu("mi_quit"), ExpectMessage(AskText(U("無題")), Text("appname"), kQuestion, wxID_CANCEL));
    // wxWidgets destroys top-level windows later, not inside the close, so the frame can still be
    // asked about here and its pending destruction is the sign that quitting went through.
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(m_frame));
    wxTEST_DIALOG(Menu("mi_quit"), ExpectMessage(AskText(U("無題")), Text("appname"), kQuestion, wxID_NO));
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(m_frame));
}

TEST_F(DocumentTest, SaveOnNamedDocumentRewritesWithoutPromptAndFreshSalt)
{
    wxString path = MakeFile("doc.txts", "本文\nline two", "秘密");
    ASSERT_TRUE(FrameAccess::Open(*m_frame, path, "秘密"));
    Bytes before = ReadBytes(path.utf8_string());
    Menu("mi_save");
    Bytes after = ReadBytes(path.utf8_string());
    // Text and password are unchanged, so equal bytes would mean that the salt was reused or that
    // nothing was written.
    EXPECT_NE(before, after);
    EXPECT_EQ(CliText(path, "秘密"), "本文\nline two");
    EXPECT_EQ(Now(), Doc(U("本文\nline two"), path, false));
}

TEST_F(DocumentTest, SaveAsAlwaysAsksTwiceAndAdoptsTheNewPassword)
{
    wxString path = U(m_dir.Path("新しい ファイル.txts"));
    Ed()->SetValue(U("一行目\n二行目\n"));
    // With no name yet, Save has to behave as Save As: chooser first, then the password twice.
    wxTEST_DIALOG(Menu("mi_save"), ExpectFile(Text("save_as"), path), ExpectSavePassword(path, "first", "first"));
    EXPECT_EQ(CliText(path, "first"), "一行目\n二行目\n");
    EXPECT_EQ(Now(), Doc(U("一行目\n二行目\n"), path, false));
    EXPECT_EQ(m_frame->GetTitle(), U("新しい ファイル.txts - クオルヴェル"));

    // The same file again still asks, and the new password replaces the remembered one.
    wxTEST_DIALOG(Menu("mi_save_as"), ExpectFile(Text("save_as"), path), Overwrite(path, wxID_YES),
                  ExpectSavePassword(path, "second", "second"));
    EXPECT_EQ(CliText(path, "second"), "一行目\n二行目\n");
    // A different text, so that the plain save checked next has something new to write under the
    // adopted password.
    Ed()->SetValue("third");
    EXPECT_TRUE(SavesUnder(path, "second"));
}

TEST_F(DocumentTest, MismatchAsksAgainWithEmptyFieldsAndTouchesNothing)
{
    // The two mismatches differ in one character each: "abc" and "abd" in the last letter, "Abc"
    // and "abc" only in case, so the comparison must be exact. The name is not asked for again,
    // only the password.
    wxString path = U(m_dir.Path("doc.txts"));
    Ed()->SetValue("text");
    Ed()->MarkDirty();
    // The prompt after a mismatch is a fresh one: ExpectSavePassword checks that its fields are empty.
    wxTEST_DIALOG(EXPECT_TRUE(m_frame->SaveAs()), ExpectFile(Text("save_as"), path),
                  ExpectSavePassword(path, "abc", "abd"),
                  ExpectMessage(Text("confirm_error"), Text("save_as"), kError, wxID_OK),
                  ExpectSavePassword(path, "Abc", "abc"),
                  ExpectMessage(Text("confirm_error"), Text("save_as"), kError, wxID_OK),
                  ExpectSavePassword(path, "x", "x"));
    EXPECT_EQ(CliText(path, "x"), "text");
    EXPECT_EQ(Now(), Doc("text", path, false));
}

// Sealed under no password, the file opens for anyone: the save asks first, and No goes back to the prompt.
TEST_F(DocumentTest, AnEmptyPasswordIsUsedOnlyOnAClearYes)
{
    wxString path = U(m_dir.Path("doc.txts"));
    Ed()->SetValue("text");
    // No is the default button, so a hasty Enter does not accept the empty password.
    const long kAsk = wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION;
    wxTEST_DIALOG(EXPECT_TRUE(m_frame->SaveAs()), ExpectFile(Text("save_as"), path),
                  ExpectSavePassword(path, "", ""),
                  ExpectMessage(Text("ask_empty_password"), Text("save_as"), kAsk, wxID_NO),
                  ExpectSavePassword(path, "pw", "pw"));
    EXPECT_EQ(CliText(path, "pw"), "text");

    // The first save created the file, so this time the overwrite question comes before the
    // password prompt.
    wxTEST_DIALOG(EXPECT_TRUE(m_frame->SaveAs()), ExpectFile(Text("save_as"), path), Overwrite(path, wxID_YES),
                  ExpectSavePassword(path, "", ""),
                  ExpectMessage(Text("ask_empty_password"), Text("save_as"), kAsk, wxID_YES));
    EXPECT_EQ(CliText(path, ""), "text");
}

TEST_F(DocumentTest, CancelledPasswordPromptReturnsToTheFileDialog)
{
    wxString first = U(m_dir.Path("first.txts")), second = U(m_dir.Path("second.txts"));
    Ed()->SetValue("text");
    Ed()->MarkDirty();
    wxTEST_DIALOG(EXPECT_TRUE(m_frame->SaveAs()), ExpectFile(Text("save_as"), first),
                  ExpectSavePassword(first, "", "", wxID_CANCEL), ExpectFile(Text("save_as"), second),
                  ExpectSavePassword(second, "pw", "pw"));
    EXPECT_EQ(CliText(second, "pw"), "text");
    // The name given up at the prompt must not leave a file behind, not even an empty one.
    EXPECT_FALSE(wxFileExists(first));

    State before = Now();
    // Cancelling the prompt leads back to the chooser, so it takes a second Cancel, in the
    // chooser, to leave Save As.
    wxTEST_DIALOG(EXPECT_FALSE(m_frame->SaveAs()), ExpectFile(Text("save_as"), first),
                  ExpectSavePassword(first, "", "", wxID_CANCEL), ExpectFile(Text("save_as"), "", wxID_CANCEL));
    EXPECT_EQ(Now(), before);
}

TEST_F(DocumentTest, FailedSavesKeepTheDocumentModifiedNamedAndTheOldFile)
{
    // Under a new name, into a folder that does not exist.
    Ed()->SetValue("text");
    Ed()->MarkDirty();
    wxString nowhere = U(m_dir.Path("missing/doc.txts"));
    wxTEST_DIALOG(EXPECT_FALSE(m_frame->SaveAs()), ExpectFile(Text("save_as"), nowhere),
                  ExpectSavePassword(nowhere, "pw", "pw"),
                  ExpectMessage(Text("save_error"), Text("save_as"), kError, wxID_OK));
    // The failed name is not adopted: the document is still untitled, and still modified, so the
    // guard will ask about it later.
    EXPECT_EQ(Now(), Doc("text", "", true));

    // A plain save whose folder can no longer take the file.
    wxString path = ModifiedNamedDocument();
    State before = Now();
    Bytes old = ReadBytes(path.utf8_string());
    // Without write permission on the folder no file in it can be created or replaced, whatever
    // the mode of the document's own file.
    chmod(m_dir.path().c_str(), 0555);
    if (geteuid() == 0)
    {
        // Root writes anywhere: take the file's place with a folder instead.
        chmod(m_dir.path().c_str(), 0755);
        wxString moved = path + ".moved";
        wxRenameFile(path, moved);
        wxMkdir(path);
        // A folder where the file was is no longer the file: asked first, then refused.
        wxTEST_DIALOG(Menu("mi_save"), ChangedOnDisk(path, wxID_YES),
                      ExpectMessage(Text("save_error"), Text("save"), kError, wxID_OK));
        // The folder makes way for the original file before the checks below, which read that
        // path.
        wxRmdir(path);
        wxRenameFile(moved, path);
    }
    else
    {
        wxTEST_DIALOG(Menu("mi_save"), ExpectMessage(Text("save_error"), Text("save"), kError, wxID_OK));
        // Write permission comes back whatever the save did, since the files in the folder could
        // not be removed without it.
        chmod(m_dir.path().c_str(), 0755);
    }
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(ReadBytes(path.utf8_string()), old);
}

// The plain saves in between ask nothing, so they can only succeed with the password remembered
// from the open. The non-ASCII name, text and password must survive the way from the dialogs to
// the file and back.
TEST_F(DocumentTest, OpenFromMenuAdoptsTextNameAndPassword)
{
    wxString path = MakeFile("メモ.txts", "日本語\nsecond\n", "pässwörd");
    wxTEST_DIALOG(Menu("mi_open"), ExpectFile(Text("open"), path), ExpectOpenPassword(path, U("pässwörd")));
    EXPECT_EQ(Now(), Doc(U("日本語\nsecond\n"), path, false));
    EXPECT_EQ(m_frame->GetTitle(), U("メモ.txts - クオルヴェル"));
    EXPECT_TRUE(SavesUnder(path, "pässwörd"));

    wxString empty = MakeFile("empty-password.txts", "no password", "");
    wxTEST_DIALOG(Menu("mi_open"), ExpectFile(Text("open"), empty), ExpectOpenPassword(empty, ""));
    EXPECT_EQ(Now(), Doc("no password", empty, false));
    EXPECT_TRUE(SavesUnder(empty, ""));

    // An empty text is a valid document: opening it must count as a success and replace the one
    // before.
    wxString nothing = MakeFile("nothing.txts", "", "pw");
    wxTEST_DIALOG(Menu("mi_open"), ExpectFile(Text("open"), nothing), ExpectOpenPassword(nothing, "pw"));
    EXPECT_EQ(Now(), Doc("", nothing, false));
}

// The old document may be replaced only once the new one has been read. Both opens answer No to
// the guard and then fail, so the unsaved "edited" must still be there, with its name and its
// modified flag.
TEST_F(DocumentTest, FailedOpenShowsOneErrorAndKeepsThePreviousDocument)
{
    wxString path = ModifiedNamedDocument();
    wxString other = MakeFile("other.txts", "other text, long enough that a wrong key shows in its first 64 bytes", "right");
    WriteBytes(m_dir.Path("plain.txt"), FromString("never sealed"));
    State before = Now();
    wxString plain = U(m_dir.Path("plain.txt"));
    // Answering No to the guard discards nothing by itself. A wrong password asks again; Cancel there ends the
    // open, with no chooser again.
    wxTEST_DIALOG(Menu("mi_open"), ExpectMessage(AskText(path), Text("appname"), kQuestion, wxID_NO),
                  ExpectFile(Text("open"), other), ExpectOpenPassword(other, "wrong"),
                  OpenFailure("fmt_wrong_password", other), ExpectOpenPassword(other, "", wxID_CANCEL));
    EXPECT_EQ(Now(), before);
    Idle();  // nothing else may come up afterwards, a log window included
    // Not sealed: said before any prompt.
    wxTEST_DIALOG(Menu("mi_open"), ExpectMessage(AskText(path), Text("appname"), kQuestion, wxID_NO),
                  ExpectFile(Text("open"), plain), OpenFailure("fmt_not_sealed", plain));
    EXPECT_EQ(Now(), before);
    Idle();
}

TEST_F(DocumentTest, AWrongPasswordThenTheRightOneOpensWithoutTheChooser)
{
    wxString file = MakeFile("秘密.txts", kText, "right");
    wxTEST_DIALOG(Menu("mi_open"), ExpectFile(Text("open"), file), ExpectOpenPassword(file, "wrong"),
                  OpenFailure("fmt_wrong_password", file), ExpectOpenPassword(file, "also wrong"),
                  OpenFailure("fmt_wrong_password", file), ExpectOpenPassword(file, "right"));
    EXPECT_EQ(Now(), Doc(kText, file, false));
    // Dropped, the same.
    Menu("mi_new");
    // The retry belongs to the password prompt and not to the chooser, so a dropped file gets it
    // too.
    wxTEST_DIALOG(Drop({file}), ExpectOpenPassword(file, "wrong"), OpenFailure("fmt_wrong_password", file),
                  ExpectOpenPassword(file, "right"));
    EXPECT_EQ(Now(), Doc(kText, file, false));
}

// A file no password opens (made in a form this program does not read) does not bring the prompt back for ever.
TEST_F(DocumentTest, ThePromptStopsAfterThreeWrongPasswords)
{
    wxString file = MakeFile("秘密.txts", kText, "right");
    State before = Now();
    // The third failure has a message of its own, with the count 3 in it, and no prompt may
    // follow. The right password is never typed, so the document from before must remain.
    wxTEST_DIALOG(Drop({file}), ExpectOpenPassword(file, "one"), OpenFailure("fmt_wrong_password", file),
                  ExpectOpenPassword(file, "two"), OpenFailure("fmt_wrong_password", file),
                  ExpectOpenPassword(file, "three"),
                  ExpectMessage(wxString::Format(Text("fmt_wrong_password_last"), file, 3), Text("open"), kError,
                                wxID_OK));
    EXPECT_EQ(Now(), before);
}

// Cancel at the first prompt goes back to the chooser, unlike Cancel after a wrong password, which
// ends the open.
TEST_F(DocumentTest, CancelledOpenPromptReturnsToTheFileDialog)
{
    wxString a = MakeFile("a.txts", "A", "pw"), b = MakeFile("b.txts", "B", "pw");
    wxTEST_DIALOG(Menu("mi_open"), ExpectFile(Text("open"), a), ExpectOpenPassword(a, "", wxID_CANCEL),
                  ExpectFile(Text("open"), b), ExpectOpenPassword(b, "pw"));
    EXPECT_EQ(Now(), Doc("B", b, false));
    wxTEST_DIALOG(Menu("mi_open"), ExpectFile(Text("open"), a), ExpectOpenPassword(a, "", wxID_CANCEL),
                  ExpectFile(Text("open"), "", wxID_CANCEL));
    EXPECT_EQ(Now(), Doc("B", b, false));
}

TEST_F(DocumentTest, DropOpensTheFirstPathOnly)
{
    wxString a = MakeFile("a.txts", "A", "pw"), b = MakeFile("b.txts", "B", "pw");
    wxTEST_DIALOG(Drop({a, b}), ExpectOpenPassword(a, "pw"));
    EXPECT_EQ(Now(), Doc("A", a, false));
    // A drop without paths must be ignored and not reach for a first element that is not there.
    Drop({});
    EXPECT_EQ(Now(), Doc("A", a, false));
    // No chooser came before this prompt, so Cancel has nothing to go back to and simply ends the
    // open.
    wxTEST_DIALOG(Drop({b}), ExpectOpenPassword(b, "", wxID_CANCEL));
    EXPECT_EQ(Now(), Doc("A", a, false));
}

TEST_F(DocumentTest, CommandLineOpensOnlyAnExistingFirstArgument)
{
    wxString good = MakeFile("good.txts", kFromTheCommandLine, "pw");
    wxString other = MakeFile("other.txts", "other", "pw");
    WriteBytes(m_dir.Path("plain.txt"), FromString("never sealed"));
    // Builds the list as a program receives it, with the program's name at index 0, so the first
    // real argument is at index 1.
    auto args = [](std::initializer_list<wxString> list) {
        wxArrayString a;
        a.push_back("quorvelle");
        for (const wxString& s : list)
            a.push_back(s);
        return a;
    };
    const State untitled = Doc("", "", false);

    // No argument, a folder, a missing file and an empty argument are all passed over without a
    // dialog, and the window stays untitled.
    MyApp::OpenFromCommandLine(m_frame, args({}));
    MyApp::OpenFromCommandLine(m_frame, args({U(m_dir.path())}));
    MyApp::OpenFromCommandLine(m_frame, args({U(m_dir.Path("missing.txts"))}));
    MyApp::OpenFromCommandLine(m_frame, args({""}));
    EXPECT_EQ(Now(), untitled);

    // An existing file that is not sealed does bring an error, and the good file after it is not
    // tried in its place.
    wxTEST_DIALOG(MyApp::OpenFromCommandLine(m_frame, args({U(m_dir.Path("plain.txt")), good})),
                  OpenFailure("fmt_not_sealed", U(m_dir.Path("plain.txt"))));
    // Neither Cancel, after a wrong password or at once, brings up a chooser, since none was used
    // to get here.
    wxTEST_DIALOG(MyApp::OpenFromCommandLine(m_frame, args({good})), ExpectOpenPassword(good, "wrong"),
                  OpenFailure("fmt_wrong_password", good), ExpectOpenPassword(good, "", wxID_CANCEL));
    wxTEST_DIALOG(MyApp::OpenFromCommandLine(m_frame, args({good})), ExpectOpenPassword(good, "", wxID_CANCEL));
    EXPECT_EQ(Now(), untitled);

    // Only the first file is opened: a prompt for the second one would be an unexpected dialog and
    // fail the test.
    wxTEST_DIALOG(MyApp::OpenFromCommandLine(m_frame, args({good, other})), ExpectOpenPassword(good, "pw"));
    EXPECT_EQ(Now(), Doc(kFromTheCommandLine, good, false));
    EXPECT_TRUE(SavesUnder(good, "pw"));
}

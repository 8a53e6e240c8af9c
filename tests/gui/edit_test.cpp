/*
 * Exercises the editor inside a real main window: keys and menu commands go in, and the text,
 * caret, selection, history and modified state are read back. Several tests are chains in which
 * each step starts from what the previous one left, so moving or dropping a step changes the
 * numbers expected after it. Work that other parts of the desktop take part in, such as the
 * clipboard or the destruction of a window, is waited for with WaitFor rather than checked at
 * once. Where a dialog is due, the action is wrapped in wxTEST_DIALOG together with the answer to
 * give.
 */
#include "dialog_expect.h"
#include "gui_support.h"

#include <wx/clipbrd.h>
#include <wx/datetime.h>
#include <wx/regex.h>

namespace
{
class EditTest : public FrameTest
{
protected:
    // Puts text (or, with an empty text, only a picture) on the clipboard and waits until the editor knows.
    void SetClipboard(const wxString& text)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which then runs on with
        // the old clipboard.
        ASSERT_TRUE(wxTheClipboard->Open());
        // A picture, not an empty clipboard, stands for "nothing to paste": the clipboard has
        // content, but none that the text editor can take. The clipboard owns the data object
        // after SetData, so nothing is deleted here.
        if (text.empty())
            wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(4, 4)));
        else
            wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
        ASSERT_TRUE(WaitFor([&] { return Ed()->CanPaste() == !text.empty(); }));
    }
};

// Tests that type, or use the clipboard, run alone on the display.
class KeyboardTest : public EditTest
{
};

// The order must match the order of want[] in the test below, which pairs the two arrays by index.
const char* const kRuled[] = {"mi_undo", "mi_cut", "mi_copy", "mi_paste", "mi_delete", "mi_find", "mi_find_next",
                              "mi_wrap", "mi_statusbar"};
}

// One row per state of the editor: what each item with an update rule shows, as (enabled, checked).
TEST_F(KeyboardTest, UpdateRulesFollowTheEditorAndClipboard)
{
    using S = ItemState;
    const S off{false, false}, on{true, false};
    // The rows are cumulative: each setup acts on the state left by the row before. The edit turns
    // "abc" into "xabc", the selection is made in that text, and "emptied" still has "pasted" on
    // the clipboard, so paste stays enabled there although the document is empty. The status bar
    // item becomes available only once wrapping is off.
    struct Row
    {
        const char* name;
        std::function<void()> setup;
        S undo, cut, copy, paste, del, find, findNext, wrap, statusBar;
    } rows[] = {
        {"empty", [&] { SetClipboard(""); }, off, off, off, off, off, off, off, S{true, true}, off},
        {"opened text", [&] { Load("abc"); }, off, off, off, off, off, on, on, S{true, true}, off},
        {"an edit", [&] { Ed()->WriteText("x"); }, on, off, off, off, off, on, on, S{true, true}, off},
        {"a selection", [&] { Ed()->SetSelection(0, 2); }, on, on, on, off, on, on, on, S{true, true}, off},
        {"clipboard text", [&] { SetClipboard("pasted"); }, on, on, on, on, on, on, on, S{true, true}, off},
        {"wrapping off", [&] { m_frame->SetWrap(false); }, on, on, on, on, on, on, on, S{true, false}, on},
        {"emptied", [&] { Load(""); }, off, off, off, on, off, off, off, S{true, false}, on},
    };
    for (const Row& row : rows)
    {
        row.setup();
        // Lists the row's fields in the order of kRuled; a new ruled item needs a name there, a
        // field in Row and an entry here.
        const S want[] = {row.undo, row.cut, row.copy, row.paste, row.del, row.find, row.findNext, row.wrap,
                          row.statusBar};
        for (size_t i = 0; i < WXSIZEOF(kRuled); ++i)
        {
            S got = State(kRuled[i]);
            EXPECT_EQ(got.enabled, want[i].enabled) << row.name << ": " << kRuled[i];
            EXPECT_EQ(got.checked, want[i].checked) << row.name << ": " << kRuled[i];
        }
        // Items without a rule stay enabled, an empty document included.
        for (const char* item : {"mi_new", "mi_open", "mi_save", "mi_save_as", "mi_quit", "mi_replace", "mi_jump",
                                 "mi_select_all", "mi_insert_date", "mi_font", "mi_about"})
            EXPECT_TRUE(State(item).enabled) << row.name << ": " << item;
    }
}

TEST_F(KeyboardTest, TypingUndoesInRunsAndRedoesWithEitherKey)
{
    Type("abc");
    Key(WXK_RETURN);
    Type("def");
    ASSERT_EQ(Ed()->GetValue(), "abc\ndef");
    EXPECT_TRUE(Ed()->IsModified());

    // The line break belongs to the run it ends. The first undo therefore takes away "def" alone,
    // and the second takes "abc" and the break together, which empties the history.
    Key('Z', wxMOD_CONTROL);
    EXPECT_EQ(Ed()->GetValue(), "abc\n");
    EXPECT_EQ(Ed()->GetInsertionPoint(), 4);
    Key('Z', wxMOD_CONTROL);
    EXPECT_EQ(Ed()->GetValue(), "");
    EXPECT_FALSE(State("mi_undo").enabled);

    Key('Y', wxMOD_CONTROL);
    EXPECT_EQ(Ed()->GetValue(), "abc\n");
    EXPECT_EQ(Ed()->GetInsertionPoint(), 4);
    Key('Z', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ(Ed()->GetValue(), "abc\ndef");
    // Redo puts the caret after the restored text: three letters, the break and three letters make
    // 7.
    EXPECT_EQ(Ed()->GetInsertionPoint(), 7);

    // A caret moved away and back starts a new run; backspacing is a run of its own.
    Key(WXK_LEFT);
    Key(WXK_RIGHT);
    Type("gh");
    Key(WXK_BACK);
    EXPECT_EQ(Ed()->GetValue(), "abc\ndefg");
    // The first undo brings back only the "h" that backspace removed, with the caret at 7 + 2 = 9;
    // the second removes "gh" as one run and leaves the earlier "def" alone.
    Menu("mi_undo");
    EXPECT_EQ(Ed()->GetValue(), "abc\ndefgh");
    EXPECT_EQ(Ed()->GetInsertionPoint(), 9);
    Menu("mi_undo");
    EXPECT_EQ(Ed()->GetValue(), "abc\ndef");
}

TEST_F(KeyboardTest, TabTypesATabAndKeepsTheFocus)
{
    Type("a");
    Key(WXK_TAB);
    Type("b");
    EXPECT_EQ(Ed()->GetValue(), "a\tb");
    EXPECT_EQ(wxWindow::FindFocus(), Ed());
    // Switching the wrapping changes the window style, and the flag that gives Tab to the editor
    // instead of to focus navigation has to survive that.
    m_frame->SetWrap(false);
    EXPECT_TRUE(Ed()->HasFlag(wxTE_PROCESS_TAB));
}

TEST_F(KeyboardTest, TheSelectionIsThePrimaryWithTheHintAndStaysWhenAnotherTakesIt)
{
    Load("keep this selected");
    Ed()->SetSelection(5, 9);
    GtkClipboard* primary = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
    // Waiting for the text runs the main loop, so the editor can answer the request from within
    // the same process. The returned string belongs to the caller, hence g_free.
    gchar* offered = gtk_clipboard_wait_for_text(primary);
    EXPECT_STREQ(offered, "this");
    g_free(offered);
    GtkSelectionData* hint =
        gtk_clipboard_wait_for_contents(primary, gdk_atom_intern_static_string("x-kde-passwordManagerHint"));
    // Has to stop the test on null, because the calls below read from the returned data.
    ASSERT_NE(hint, nullptr);
    // Built from pointer and length, so that the comparison covers exactly the bytes that were
    // offered.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(gtk_selection_data_get_data(hint)),
                          static_cast<size_t>(gtk_selection_data_get_length(hint))),
              "secret");
    gtk_selection_data_free(hint);

    // A message box's label or a dialog's field that selects its text takes the primary selection.
    gtk_clipboard_set_text(primary, "another's", -1);
    // Lets the editor learn that it has lost the primary selection before its own highlighted
    // range is checked.
    Settle();
    EXPECT_EQ(Selection(), std::make_pair(5L, 9L));
    // Selecting again offers it again.
    Ed()->SetSelection(0, 4);
    offered = gtk_clipboard_wait_for_text(primary);
    EXPECT_STREQ(offered, "keep");
    g_free(offered);
}

TEST_F(KeyboardTest, CutCopyPasteAndDeleteAreStepsOfTheirOwn)
{
    Load("hello world");
    // Both commands must leave the document unmodified as well as unchanged, or the undo count
    // further down would no longer come out.
    Menu("mi_cut");  // nothing selected: nothing happens
    Menu("mi_delete");
    EXPECT_EQ(Ed()->GetValue(), "hello world");
    EXPECT_FALSE(Ed()->IsModified());

    Ed()->SetSelection(0, 6);
    Menu("mi_cut");
    EXPECT_EQ(Ed()->GetValue(), "world");
    EXPECT_TRUE(Ed()->IsModified());
    // Pasting before the editor knows of the cut text could find the command disabled.
    ASSERT_TRUE(WaitFor([&] { return Ed()->CanPaste(); }));
    Ed()->SetInsertionPointEnd();
    Menu("mi_paste");
    EXPECT_TRUE(WaitFor([&] { return Ed()->GetValue() == "worldhello "; }));

    // Characters 1 to 3 of "worldhello " are "or"; the copy puts them on the clipboard and the
    // delete leaves "wldhello ".
    Ed()->SetSelection(1, 3);
    Menu("mi_copy");
    Menu("mi_delete");
    EXPECT_EQ(Ed()->GetValue(), "wldhello ");
    EXPECT_EQ(Selection(), std::make_pair(1L, 1L));

    // Each undo puts the caret back where it stood before the change.
    Menu("mi_undo");
    EXPECT_EQ(Ed()->GetValue(), "worldhello ");
    // The caret stood at the end of each selection, or at the paste position: 3 before the delete,
    // 5 before the paste, 6 before the cut. Copy adds no step, so three undos use up the history.
    EXPECT_EQ(Ed()->GetInsertionPoint(), 3);
    Menu("mi_undo");
    EXPECT_EQ(Ed()->GetValue(), "world");
    EXPECT_EQ(Ed()->GetInsertionPoint(), 5);
    Menu("mi_undo");
    EXPECT_EQ(Ed()->GetValue(), "hello world");
    EXPECT_EQ(Ed()->GetInsertionPoint(), 6);
    EXPECT_FALSE(Ed()->CanUndo());

    // What was copied is on the clipboard for the next paste.
    Ed()->SetInsertionPoint(0);
    Menu("mi_paste");
    EXPECT_TRUE(WaitFor([&] { return Ed()->GetValue() == "orhello world"; }));
}

TEST_F(EditTest, SelectAllSelectsTheWholeTextOrNothing)
{
    Menu("mi_select_all");
    EXPECT_EQ(Selection(), std::make_pair(0L, 0L));
    Load("二行の\nテキスト");
    Menu("mi_select_all");
    // Positions count characters, not bytes: 3 + 1 for the line break + 4 = 8.
    EXPECT_EQ(Selection(), std::make_pair(0L, 8L));
    EXPECT_FALSE(Ed()->IsModified());
}

TEST_F(EditTest, DateStampGoesInAtTheCaretAsOneChange)
{
    // The format of the catalogue, in every locale: two-digit time, then the date with slashes.
    EXPECT_EQ(wxDateTime(5, wxDateTime::Mar, 2013, 14, 7).Format(Text("fmt_datetime")), "14:07 2013/03/05");

    wxRegEx stampForm("^[0-2][0-9]:[0-5][0-9] [0-9]{4}/[01][0-9]/[0-3][0-9]$");
    Menu("mi_insert_date");
    wxString stamp = Ed()->GetValue();
    EXPECT_TRUE(stampForm.Matches(stamp)) << stamp;
    EXPECT_TRUE(Ed()->IsModified());
    // The stamp is 16 characters long: 5 for the time, a space and 10 for the date.
    EXPECT_EQ(Ed()->GetInsertionPoint(), 16);

    Load("before [sel] after");
    Ed()->SetSelection(7, 12);
    Menu("mi_insert_date");
    wxString now = Ed()->GetValue();
    // Replacing the 5 characters of "[sel]" leaves 7 before and 6 after, so 13 plus the stamp's
    // 16.
    EXPECT_TRUE(now.StartsWith("before ") && now.EndsWith(" after") && now.length() == 13 + 16) << now;
    EXPECT_TRUE(stampForm.Matches(now.Mid(7, 16))) << now;
    EXPECT_TRUE(Ed()->IsModified());
    // Removing the selection and inserting the stamp must be a single step: one undo restores the
    // text and leaves nothing more to undo.
    Menu("mi_undo");
    EXPECT_EQ(Ed()->GetValue(), "before [sel] after");
    EXPECT_FALSE(Ed()->CanUndo());
}

TEST_F(KeyboardTest, OpeningAndNewStartTheHistoryAfresh)
{
    Type("typed");
    ASSERT_TRUE(Ed()->CanUndo());
    // Clears only the modified state. The history outlives it, so it is New that has to empty it.
    Ed()->DiscardEdits();  // as after a save: New asks nothing
    Menu("mi_new");
    EXPECT_FALSE(Ed()->CanUndo());
    EXPECT_EQ(Ed()->History().Bytes(), 0u);

    // One mebibyte of loaded text must not be held in the history as a change.
    std::string big(1 << 20, 'x');
    Load(big);
    EXPECT_FALSE(Ed()->CanUndo());
    EXPECT_EQ(Ed()->History().Bytes(), 0u);
}

TEST_F(KeyboardTest, TheModifiedStateFollowsTheHistoryToTheSavedText)
{
    Load("saved");
    Key(WXK_END);
    Type("!");
    EXPECT_TRUE(Ed()->IsModified());
    Menu("mi_undo");
    EXPECT_FALSE(Ed()->IsModified());
    Command(wxID_REDO);
    EXPECT_TRUE(Ed()->IsModified());
    // "!" and "?" are typed one after the other, yet the saved point between them keeps them
    // apart: undoing "?" stops at "saved!", which now counts as unmodified, and one more undo to
    // "saved" counts as modified.
    Ed()->DiscardEdits();  // saved here: the saved point moves
    Type("?");
    Menu("mi_undo");
    EXPECT_FALSE(Ed()->IsModified());
    EXPECT_EQ(Ed()->GetValue(), "saved!");
    Menu("mi_undo");
    EXPECT_TRUE(Ed()->IsModified());
    // Back at the saved text, New asks nothing (an unexpected box would fail the test).
    Command(wxID_REDO);
    Menu("mi_new");
    EXPECT_EQ(Ed()->GetValue(), "");
}

TEST_F(EditTest, GoToLineOffersTheCaretLineAndClampsWhatNamesNoLine)
{
    Load("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten");
    // Input that is not a whole number, such as "3a" or nothing, goes to the first line, as do
    // zero and negative numbers. Numbers past the end go to the last line, index 9, even when they
    // exceed 32 bits.
    struct Case
    {
        const char* input;
        long line;  // 0-based line whose start takes the caret
    } cases[] = {
        {"3", 2}, {"+3", 2}, {" 3", 2}, {"3 ", 2}, {"3a", 0}, {"", 0},
        {"0", 0}, {"-1", 0}, {"10", 9}, {"11", 9}, {"99999999999", 9},
        // As a Japanese input method commits them.
        {"３", 2}, {"＋３", 2}, {"\u3000３", 2}, {"３\u3000", 2}, {"１０", 9}, {"３ａ", 0},
    };
    for (const Case& c : cases)
    {
        Ed()->SetSelection(14, 16);  // inside line 4
        wxTEST_DIALOG(Menu("mi_jump"), ExpectJump("4", wxString::FromUTF8(c.input), Ed()));
        // Both ends are equal, so the old selection must be gone: "3" leaves the caret at 8, the
        // start of "three".
        EXPECT_EQ(Selection(), std::make_pair(Ed()->XYToPosition(0, c.line), Ed()->XYToPosition(0, c.line)))
            << c.input;
    }
    Ed()->SetSelection(14, 16);
    wxTEST_DIALOG(Menu("mi_jump"), ExpectJump("4", "1", Ed(), wxID_CANCEL));
    EXPECT_EQ(Selection(), std::make_pair(14L, 16L));
}

TEST_F(KeyboardTest, ReadOutFollowsKeysAndClicks)
{
    m_frame->SetWrap(false);
    m_frame->ShowStatusBar(true);
    auto readOut = [&] { return m_frame->GetStatusBar()->GetStatusText(1); };
    auto at = [&](int line, int column) { return wxString::Format(Text("fmt_statusbar"), line, column); };
    Type("ab");
    Key(WXK_RETURN);
    Type("cde");
    // Lines and columns are counted from 1, so the caret after the three letters "cde" is at
    // column 4.
    EXPECT_EQ(readOut(), at(2, 4));
    Key(WXK_LEFT);
    EXPECT_EQ(readOut(), at(2, 3));
    Key(WXK_UP);
    EXPECT_EQ(readOut(), at(1, 3));

    // A click at the very start of the text.
    wxPoint start = Ed()->ClientToScreen(Ed()->PositionToCoords(0)) + wxPoint(1, 4);
    Simulator().MouseMove(start);
    Simulator().MouseClick();
    Settle();
    EXPECT_EQ(Ed()->GetInsertionPoint(), 0);
    EXPECT_EQ(readOut(), at(1, 1));
}

TEST_F(KeyboardTest, CtrlQQuitsThroughTheGuard)
{
    Type("unsaved");
    wxTEST_DIALOG(Key('Q', wxMOD_CONTROL), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    EXPECT_TRUE(m_frame->IsShown());

    bool gone = false;
    m_frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        // Destroy events of child windows can travel up to the frame too, so only the frame's own
        // counts, and once seen it stays seen.
        gone = gone || event.GetEventObject() == m_frame;
        event.Skip();
    });
    // With nothing unsaved the guard has no question to ask, so the second Ctrl+Q needs no
    // expected dialog.
    Ed()->DiscardEdits();
    Key('Q', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return gone; }));
    // The window no longer exists, so the pointer must not be used again.
    if (gone)
        m_frame = nullptr;
}

// The text's length in bytes, which decides whether a save warns that the file will be slow to open, follows
// every kind of change without reading the text again.
TEST_F(EditTest, TheTextsLengthFollowsEveryChange)
{
    // Steps run in order on one document, and each compares the running count with the size of the
    // real text. The first gives 4 + 9 + 1 = 14 bytes, the typed emoji and accented letter add 4 +
    // 2 to make 20, and removing characters 1 to 5 takes 1 + 1 + 4 + 2 away, leaving 12.
    struct Step
    {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"opened", [&] { Load("abc\n日本語\n"); }},
        {"typed", [&] { Ed()->SetInsertionPoint(3), Ed()->WriteText("😀é"); }},
        {"deleted", [&] { Ed()->Remove(1, 5); }},
        {"undone", [&] { Menu("mi_undo"); }},
        {"redone", [&] { Command(wxID_REDO); }},
        {"replaced all", [&] { m_frame->ReplaceAll("日本", "にっぽん"); }},
        {"all selected and deleted", [&] { Menu("mi_select_all"), Menu("mi_delete"); }},
        {"undone again", [&] { Menu("mi_undo"); }},
        {"a new document", [&] { Ed()->DiscardEdits(), m_frame->NewDocument(); }},
        {"opened in pieces", [&] {
             // Pieces are appended between the start and end calls, with lengths in bytes: 6 + 7 +
             // 9 = 22.
             Ed()->StartLoading();
             for (const char* piece : {"first ", "ü and ", "日本語"})
                 Ed()->AppendLoaded(piece, strlen(piece));
             Ed()->EndLoading();
         }},
    };
    for (const Step& step : steps)
    {
        step.act();
        Idle();
        EXPECT_EQ(Ed()->Utf8Length(), static_cast<long long>(Ed()->GetUtf8().size())) << step.name;
    }
}

#include "dialog_expect.h"
#include "gui_support.h"

namespace
{
// The find dialog is modeless: these tests fill in the search data and send the events it would send.
class SearchTest : public FrameTest
{
protected:
    wxString NotFound(const wxString& what) { return wxString::Format(Text("fmt_not_found"), what); }
};
}

TEST_F(SearchTest, ANotFoundLongPatternIsRepeatedShortened)
{
    Load(std::string(3000, 'x') + "\n");
    // Ten thousand characters, as pasted into the field: the box names its start and end, not all of it.
    const wxString what = "begin" + wxString('y', 9990) + "close";
    Options(what, wxFR_DOWN);
    const wxString shown = "begin" + wxString('y', 25) + wxString::FromUTF8("\xe2\x80\xa6") + wxString('y', 24) + "close";
    wxTEST_DIALOG(Send(wxEVT_FIND_NEXT), ExpectMessage(NotFound(shown), Text("appname"), kNotice, wxID_OK));
    EXPECT_EQ(Selection(), std::make_pair(0L, 0L));
}

TEST_F(SearchTest, SuccessiveSearchesStepThroughMatchesAndStopAtTheEnd)
{
    using Sel = std::pair<long, long>;
    struct Case
    {
        const char* name;
        const char* text;
        const char* what;
        int flags;
        long caret;
        std::vector<Sel> found;  // then the not-found notice, with the selection left on the last match
    } cases[] = {
        {"overlap forward", "aaa", "aa", wxFR_DOWN, 0, {{0, 2}}},
        {"overlap backward", "aaa", "aa", 0, 3, {{1, 3}}},
        {"case ignored", "ABC aBc abc", "abc", wxFR_DOWN, 0, {{0, 3}, {4, 7}, {8, 11}}},
        {"case matched", "ABC aBc abc", "abc", wxFR_DOWN | wxFR_MATCHCASE, 0, {{8, 11}}},
        {"letters beyond ASCII", "Äpfel äpfel ÄPFEL", "äPFEL", wxFR_DOWN, 0, {{0, 5}, {6, 11}, {12, 17}}},
        {"backward from the end", "one two one two", "one", 0, 15, {{8, 11}, {0, 3}}},
        {"later lines, exactly", "first line\nsecond 日本語 line\r\nthird 日本語", "日本語", wxFR_DOWN, 0,
         {{18, 21}, {34, 37}}},
        {"no wrap-around", "needle then hay", "needle", wxFR_DOWN, 3, {}},
        {"never across a line", "ab\ncd", "b\nc", wxFR_DOWN, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Load(c.text);
        Ed()->SetInsertionPoint(c.caret);
        Options(U(c.what), c.flags);
        for (const Sel& sel : c.found)
        {
            Send(wxEVT_FIND_NEXT);
            EXPECT_EQ(Selection(), sel);
            EXPECT_EQ(Ed()->GetStringSelection().length(), U(c.what).length());
        }
        Sel last = Selection();
        wxTEST_DIALOG(Send(wxEVT_FIND_NEXT), ExpectMessage(NotFound(U(c.what)), Text("appname"), kNotice, wxID_OK));
        EXPECT_EQ(Selection(), last);
    }
}

// The text is read in pieces; a match across the seam of two pieces is found from either side.
TEST_F(SearchTest, MatchesAcrossTheReadingSeamsOfALargeText)
{
    const long seam = 1 << 18;
    std::string text(static_cast<size_t>(seam * 2 + 100), 'x');
    text.replace(static_cast<size_t>(seam - 3), 6, "needle");
    text.replace(static_cast<size_t>(2 * seam - 2), 6, "needle");
    Load(text);
    Options("NEEDLE", wxFR_DOWN);
    Send(wxEVT_FIND_NEXT);
    EXPECT_EQ(Selection(), std::make_pair(seam - 3, seam + 3));
    Send(wxEVT_FIND_NEXT);
    EXPECT_EQ(Selection(), std::make_pair(2 * seam - 2, 2 * seam + 4));
    Options("needle", 0);
    Ed()->SetInsertionPointEnd();
    Send(wxEVT_FIND_NEXT);
    EXPECT_EQ(Selection(), std::make_pair(2 * seam - 2, 2 * seam + 4));
    Send(wxEVT_FIND_NEXT);
    EXPECT_EQ(Selection(), std::make_pair(seam - 3, seam + 3));
}

// What a search read is remembered: each change of the text (typed, undone, replaced, loaded) is seen by the
// next search all the same.
TEST_F(SearchTest, TheNextSearchSeesEveryChangeOfTheText)
{
    Load("one two three");
    Options("zebra", wxFR_DOWN);
    wxTEST_DIALOG(Send(wxEVT_FIND_NEXT), ExpectMessage(NotFound("zebra"), Text("appname"), kNotice, wxID_OK));
    Ed()->SetInsertionPointEnd();
    Ed()->WriteText(" zebra");
    Ed()->SetInsertionPoint(0);
    Send(wxEVT_FIND_NEXT);
    EXPECT_EQ(Selection(), std::make_pair(14L, 19L));
    Menu("mi_undo");
    Ed()->SetInsertionPoint(0);
    wxTEST_DIALOG(Send(wxEVT_FIND_NEXT), ExpectMessage(NotFound("zebra"), Text("appname"), kNotice, wxID_OK));
    Command(wxID_REDO);
    Ed()->SetInsertionPoint(0);
    Send(wxEVT_FIND_NEXT);
    EXPECT_EQ(Selection(), std::make_pair(14L, 19L));
    // Earlier in the text than anything found so far, and after a Replace All.
    Options("zebra", wxFR_DOWN, "zebra zebra");
    Send(wxEVT_FIND_REPLACE_ALL);
    Ed()->SetInsertionPoint(15);
    Send(wxEVT_FIND_NEXT);
    EXPECT_EQ(Selection(), std::make_pair(20L, 25L));
    Load("zebra");
    Send(wxEVT_FIND_NEXT);
    EXPECT_EQ(Selection(), std::make_pair(0L, 5L));
}

TEST_F(SearchTest, FindNextSearchesOnlyWithAStringAndNoDialog)
{
    Load("text to search");
    // Nothing searched yet: F3 opens the find dialog.
    Menu("mi_find_next");
    ASSERT_NE(FindDialog(), nullptr);
    wxFindReplaceDialog* first = FindDialog();
    EXPECT_EQ(first->GetTitle(), Text("find"));

    // With a dialog open, F3, Find and Replace all focus it; none searches or opens another.
    Options("search", wxFR_DOWN);
    for (const char* item : {"mi_find_next", "mi_find", "mi_replace"})
    {
        Menu(item);
        EXPECT_EQ(FindDialog(), first) << item;
        EXPECT_EQ(Selection(), std::make_pair(0L, 0L)) << item;
    }

    // Closed, F3 repeats the last search.
    Send(wxEVT_FIND_CLOSE);
    EXPECT_EQ(FindDialog(), nullptr);
    Menu("mi_find_next");
    EXPECT_EQ(FindDialog(), nullptr);
    EXPECT_EQ(Selection(), std::make_pair(8L, 14L));

    // Replace opens the replace dialog once nothing else is open; New forgets the search.
    Menu("mi_replace");
    ASSERT_NE(FindDialog(), nullptr);
    EXPECT_EQ(FindDialog()->GetTitle(), Text("replace"));
    EXPECT_TRUE(FindDialog()->HasFlag(wxFR_REPLACEDIALOG));
    Send(wxEVT_FIND_CLOSE);
    Menu("mi_new");
    Menu("mi_find_next");
    EXPECT_NE(FindDialog(), nullptr);
}

TEST_F(SearchTest, ReplaceTakesWhatTheSearchFindsThenSearchesOn)
{
    // With case ignored, every match the search selects is replaced; with case matched, only exact ones are found.
    struct Case
    {
        int flags;
        std::vector<const char*> texts;  // after each Replace, until nothing more is found
    } cases[] = {
        {wxFR_DOWN, {"ABC aBc abc", "x aBc abc", "x x abc", "x x x"}},
        {wxFR_DOWN | wxFR_MATCHCASE, {"ABC aBc abc", "ABC aBc x"}},
    };
    for (const Case& c : cases)
    {
        Load("ABC aBc abc");
        Options("abc", c.flags, "x");
        Send(wxEVT_FIND_REPLACE);  // nothing selected: only finds
        EXPECT_FALSE(Ed()->IsModified());
        for (size_t i = 1; i < c.texts.size(); ++i)
        {
            if (i + 1 == c.texts.size())
            {
                wxTEST_DIALOG(Send(wxEVT_FIND_REPLACE), ExpectMessage(NotFound("abc"), Text("appname"), kNotice, wxID_OK));
            }
            else
            {
                Send(wxEVT_FIND_REPLACE);
            }
            EXPECT_EQ(Ed()->GetValue(), U(c.texts[i])) << c.flags;
        }
        EXPECT_TRUE(Ed()->IsModified());
        // Each replacement is one step to undo, back to the text as it was opened.
        for (size_t i = c.texts.size() - 1; i > 0; --i)
        {
            Menu("mi_undo");
            EXPECT_EQ(Ed()->GetValue(), U(c.texts[i - 1])) << c.flags;
        }
        EXPECT_FALSE(Ed()->IsModified());
    }
    // A letter beyond ASCII folds as the search folds it.
    Load("ÄRGER über");
    Options(U("ärger"), wxFR_DOWN, "x");
    Send(wxEVT_FIND_REPLACE);
    wxTEST_DIALOG(Send(wxEVT_FIND_REPLACE), ExpectMessage(NotFound(U("ärger")), Text("appname"), kNotice, wxID_OK));
    EXPECT_EQ(Ed()->GetValue(), U("x über"));
}

TEST_F(SearchTest, ReplaceAllRewritesLeftToRightAsOneStep)
{
    struct Case
    {
        const char* text;
        const char* what;
        const char* with;
        int flags;  // direction plays no part
        const char* result;  // null: nothing replaced
    } cases[] = {
        {"aaaaa", "aa", "b", wxFR_MATCHCASE, "bba"},
        {"aa", "a", "aa", 0, "aaaa"},
        {"Word word WORD", "word", "語", wxFR_MATCHCASE, "Word 語 WORD"},
        {"Word word WORD", "word", "語", wxFR_DOWN, "語 語 語"},
        {"Ωμέγα ωΜΈΓΑ", "ωμέγα", "o", 0, "o o"},
        {"no match here", "ZZZ", "y", 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Load(c.text);
        Ed()->SetSelection(2, 4);
        Options(U(c.what), c.flags, U(c.with));
        Send(wxEVT_FIND_REPLACE_ALL);
        if (!c.result)
        {
            EXPECT_EQ(Ed()->GetValue(), U(c.text));
            EXPECT_FALSE(Ed()->IsModified());
            EXPECT_EQ(Selection(), std::make_pair(2L, 4L));
            continue;
        }
        EXPECT_EQ(Ed()->GetValue(), U(c.result));
        EXPECT_TRUE(Ed()->IsModified());
        EXPECT_EQ(Selection(), std::make_pair(0L, 0L));
        Menu("mi_undo");
        EXPECT_EQ(Ed()->GetValue(), U(c.text));
        EXPECT_FALSE(Ed()->CanUndo());
        Command(wxID_REDO);
        EXPECT_EQ(Ed()->GetValue(), U(c.result));
    }

    // Matches far apart are rewritten stretch by stretch, still as one step.
    const std::string far(5000, 'x'), near(10, 'y');
    const std::string text = "Ab" + far + "aB" + near + "ab\nä" + far + "AB";
    Load(text);
    Options("ab", wxFR_DOWN, U("日本語"));
    Send(wxEVT_FIND_REPLACE_ALL);
    EXPECT_EQ(Ed()->GetValue(), U("日本語" + far + "日本語" + near + "日本語\nä" + far + "日本語"));
    Menu("mi_undo");
    EXPECT_EQ(Ed()->GetValue(), U(text));
    EXPECT_FALSE(Ed()->CanUndo());
}

TEST_F(SearchTest, ReturnInTheDialogsFieldsSearchesAtOnce)
{
    // Return presses the default button (Find next) without the quarter second GTK holds a pressed button.
    for (const char* command : {"mi_find", "mi_replace"})
    {
        Load("one two one two");
        Menu(command);
        ASSERT_NE(FindDialog(), nullptr);
        std::vector<wxTextCtrl*> fields;
        for (wxWindow* child : FindDialog()->GetChildren())
            if (auto* field = dynamic_cast<wxTextCtrl*>(child))
                fields.push_back(field);
        ASSERT_EQ(fields.size(), std::string(command) == "mi_find" ? 1u : 2u);
        fields[0]->SetValue("two");
        Settle();  // the dialog enables its buttons once it has text
        // Each Return finds the next match (Find next stays the default in the replace dialog too).
        const long matches[] = {4, 12};
        for (size_t i = 0; i < fields.size(); ++i)
        {
            g_signal_emit_by_name(fields[i]->GetHandle(), "activate");
            EXPECT_EQ(Selection(), std::make_pair(matches[i], matches[i] + 3)) << command;
        }
        Idle();  // a pressed button's timer would have searched again by now
        const long last = matches[fields.size() - 1];
        EXPECT_EQ(Selection(), std::make_pair(last, last + 3)) << command;  // no second search
        FindDialog()->Close();
        Settle();
    }
}

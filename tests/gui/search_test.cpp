#include "dialog_expect.h"
#include "gui_support.h"

namespace
{
const long kNotice = wxOK | wxICON_INFORMATION;

// The find dialog is modeless: these tests fill in the search data and send the events it would send.
class SearchTest : public FrameTest
{
protected:
    void Load(const std::string& utf8) { Ed()->LoadUtf8(utf8.data(), utf8.size()); }

    std::pair<long, long> Selection()
    {
        long from = 0, to = 0;
        Ed()->GetSelection(&from, &to);
        return {from, to};
    }
    wxString NotFound(const wxString& what) { return wxString::Format(Text("fmt_not_found"), what); }
};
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

TEST_F(SearchTest, ReplaceComparesTheSelectionExactlyThenSearchesOn)
{
    Load("ABC abc abc");
    Options("abc", wxFR_DOWN, "x");
    Send(wxEVT_FIND_REPLACE);  // nothing selected: only finds
    EXPECT_EQ(Selection(), std::make_pair(0L, 3L));
    EXPECT_FALSE(Ed()->IsModified());
    Send(wxEVT_FIND_REPLACE);  // "ABC" is not "abc": passed over
    EXPECT_EQ(Ed()->GetValue(), "ABC abc abc");
    EXPECT_EQ(Selection(), std::make_pair(4L, 7L));
    Send(wxEVT_FIND_REPLACE);
    EXPECT_EQ(Ed()->GetValue(), "ABC x abc");
    EXPECT_EQ(Selection(), std::make_pair(6L, 9L));
    EXPECT_TRUE(Ed()->IsModified());
    wxTEST_DIALOG(Send(wxEVT_FIND_REPLACE), ExpectMessage(NotFound("abc"), Text("appname"), kNotice, wxID_OK));
    EXPECT_EQ(Ed()->GetValue(), "ABC x x");

    // Each replacement is one step to undo.
    Menu("mi_undo");
    EXPECT_EQ(Ed()->GetValue(), "ABC x abc");
    Menu("mi_undo");
    EXPECT_EQ(Ed()->GetValue(), "ABC abc abc");
}

TEST_F(SearchTest, ReplaceAllRewritesLeftToRightAsOneStep)
{
    struct Case
    {
        const char* text;
        const char* what;
        const char* with;
        const char* result;  // null: nothing replaced
    } cases[] = {
        {"aaaaa", "aa", "b", "bba"},
        {"aa", "a", "aa", "aaaa"},
        {"Word word WORD", "word", "語", "Word 語 WORD"},  // case compared exactly whatever the option
        {"no match here", "zzz", "y", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        Load(c.text);
        Ed()->SetSelection(2, 4);
        Options(U(c.what), wxFR_MATCHCASE, U(c.with));  // upward, match case: neither plays a part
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
        wxCommandEvent redo(wxEVT_MENU, wxID_REDO);
        m_frame->ProcessWindowEvent(redo);
        EXPECT_EQ(Ed()->GetValue(), U(c.result));
    }
}

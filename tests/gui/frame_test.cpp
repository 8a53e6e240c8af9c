/*
 * Checks the main window around the editor: its state at start, the menu bar built from the
 * resources, the wrap switch, the layout, and the way it ends with a dialog answered unseen. The
 * FrameTest cases work on the fixture's window, while the plain tests load icons or a catalogue by
 * themselves, or create and dispose of their own window. Layout and destruction take effect
 * through the event loop, so those checks wait for a condition. Expected menu labels are written
 * out in full, so a change to the menu resources has to be repeated here.
 */
#include "resources/icons.h"
#include "gui_support.h"

#include <set>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>


TEST_F(FrameTest, StartsUntitledEmptyWrappingWithoutStatusBar)
{
    EXPECT_EQ(m_frame->GetTitle(), U("無題 - クオルヴェル"));
    ASSERT_NE(Ed(), nullptr);
    EXPECT_TRUE(Ed()->IsEmpty());
    EXPECT_FALSE(Ed()->IsModified());
    EXPECT_TRUE(Ed()->IsEditable());
    EXPECT_TRUE(Ed()->IsMultiLine());
    // No horizontal scrolling in the style is how wrapping shows itself in the editor.
    EXPECT_EQ(Ed()->GetWindowStyleFlag() & wxHSCROLL, 0);
    EXPECT_EQ(m_frame->GetStatusBar(), nullptr);
    EXPECT_FALSE(StatusBarWished());
    EXPECT_EQ(FindDialog(), nullptr);
    // Compared as a whole, so searching starts downwards with neither match case nor whole word
    // set.
    EXPECT_EQ(Shown().flags, wxFR_DOWN);
    EXPECT_EQ(m_frame->GetIcons().GetIconCount(), 4u);
    EXPECT_TRUE(m_frame->GetIcons().GetIcon(256).IsOk());
}

TEST_F(FrameTest, MenuBarIsTheResourcesWithLabelsAndAccelerators)
{
    struct Item
    {
        const char* name;  // null for a separator
        const char* label;
        bool checkable;
    };
    // Within this test the name hides the fixture's Menu function, so commands cannot be run here
    // by that name.
    struct Menu
    {
        const char* label;
        std::vector<Item> items;
    };
    // Order matters for menus, items and separators alike, because the loop below walks this table
    // and the real menu bar side by side.
    const Menu menus[] = {
        {"ファイル(&F)",
         {{"mi_new", "新規(&N)\tCtrl+N", false},
          {"mi_open", "開く(&O)...\tCtrl+O", false},
          {"mi_save", "上書き保存(&S)\tCtrl+S", false},
          {"mi_save_as", "名前を付けて保存(&A)...", false},
          {nullptr, "", false},
          {"mi_quit", "終了(&X)", false}}},
        {"編集(&E)",
         {{"mi_undo", "元に戻す(&U)\tCtrl+Z", false},
          {nullptr, "", false},
          {"mi_cut", "切り取り(&T)\tCtrl+X", false},
          {"mi_copy", "コピー(&C)\tCtrl+C", false},
          {"mi_paste", "貼り付け(&P)\tCtrl+V", false},
          {"mi_delete", "削除(&L)", false},
          {nullptr, "", false},
          {"mi_find", "検索(&F)...\tCtrl+F", false},
          {"mi_find_next", "次を検索(&N)\tF3", false},
          {"mi_replace", "置換(&R)...\tCtrl+H", false},
          {"mi_jump", "行へ移動(&G)...\tCtrl+G", false},
          {nullptr, "", false},
          {"mi_select_all", "すべて選択(&A)\tCtrl+A", false},
          {"mi_insert_date", "日付と時刻(&D)\tF5", false}}},
        {"書式(&O)", {{"mi_wrap", "右端で折り返す(&W)", true}, {"mi_font", "フォント(&F)...", false}}},
        {"表示(&V)", {{"mi_statusbar", "ステータスバー(&S)", true}}},
        {"ヘルプ(&H)", {{"mi_about", "バージョン情報(&A)", false}}},
    };

    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // Must stop the test on a mismatch, since the loop indexes both the bar and the table up to 5;
    // the item count is asserted below for the same reason.
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    for (size_t m = 0; m < 5; ++m)
    {
        // Every item of a menu has a letter of its own, so Alt+letter chooses it.
        std::set<wxChar> letters;
        EXPECT_EQ(bar->GetMenuLabel(m), U(menus[m].label));
        const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
        ASSERT_EQ(items.size(), menus[m].items.size()) << menus[m].label;
        size_t i = 0;
        for (wxMenuItem* item : items)
        {
            const Item& want = menus[m].items[i++];
            if (!want.name)
            {
                EXPECT_TRUE(item->IsSeparator());
                continue;
            }
            // Resource names are turned into numeric ids at run time, so the comparison goes
            // through the same lookup.
            EXPECT_EQ(item->GetId(), wxXmlResource::GetXRCID(want.name)) << want.name;
            EXPECT_EQ(item->GetItemLabel(), U(want.label)) << want.name;
            EXPECT_EQ(item->IsCheckable(), want.checkable) << want.name;
            EXPECT_TRUE(item->IsEnabled()) << want.name;
            wxString label = item->GetItemLabel();
            int amp = label.Find('&');
            // Find gives -1 when there is no "&", and the next line would then take the first
            // character of the label for the letter.
            ASSERT_NE(amp, wxNOT_FOUND) << want.name;
            // The character after "&" is the item's letter, N in "新規(&N)". Inserting reports false
            // when the set already holds it, so two items of one menu sharing a letter fail here;
            // the set is new for each menu, so different menus may reuse letters.
            EXPECT_TRUE(letters.insert(label[amp + 1]).second) << want.name;
        }
    }

    // The accelerators come from the labels alone.
    const std::pair<const char*, const char*> accels[] = {
        {"mi_new", "Ctrl+N"},  {"mi_open", "Ctrl+O"},      {"mi_save", "Ctrl+S"},     {"mi_undo", "Ctrl+Z"},
        {"mi_cut", "Ctrl+X"},  {"mi_copy", "Ctrl+C"},      {"mi_paste", "Ctrl+V"},    {"mi_find", "Ctrl+F"},
        {"mi_find_next", "F3"}, {"mi_replace", "Ctrl+H"},  {"mi_jump", "Ctrl+G"},     {"mi_select_all", "Ctrl+A"},
        {"mi_insert_date", "F5"},
    };
    for (const auto& [name, accel] : accels)
    {
        wxMenuItem* item = bar->FindItem(wxXmlResource::GetXRCID(name));
        ASSERT_NE(item, nullptr) << name;
        // GetAccel builds a new entry that the caller owns, hence the delete at the end of the
        // loop.
        wxAcceleratorEntry* entry = item->GetAccel();
        ASSERT_NE(entry, nullptr) << name;
        // The raw string is not translated, so the comparison holds in every locale.
        EXPECT_EQ(entry->ToRawString(), accel) << name;
        delete entry;
    }
    for (const char* name : {"mi_save_as", "mi_quit", "mi_delete", "mi_wrap", "mi_font", "mi_statusbar", "mi_about"})
    {
        wxMenuItem* item = bar->FindItem(wxXmlResource::GetXRCID(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->GetAccel(), nullptr) << name;
    }
}

TEST_F(FrameTest, SwitchingWrapInPlaceKeepsTextCaretSelectionHistoryAndTheTopLine)
{
    // Long lines wrap into several, so the switch moves everything below the first.
    wxString text;
    for (int i = 0; i < 400; ++i)
        text += wxString::Format(U("%d 行目 は長い行です、") + wxString('w', 300) + "\n", i + 1);
    Ed()->SetValue(text);
    // An unusual size and weight, so that a switch falling back to a default font would be
    // noticed.
    Ed()->SetFont(wxFont(wxFontInfo(17).Family(wxFONTFAMILY_TELETYPE).Bold()));
    Settle();
    // Lines count from 0 here, so 199 is the line that begins with "200".
    long line200 = Ed()->XYToPosition(0, 199);
    Ed()->SetSelection(line200, line200 + 2);
    // Deletes the "20" of "200", leaving one change in the history that must survive every switch.
    Menu("mi_delete");  // a change to undo afterwards
    // The range is given from its far end to its near end, so the caret is at line200 + 1; a
    // switch that set the selection anew in forward order would move it to line200 + 6.
    Ed()->SetSelection(line200 + 6, line200 + 1);  // backwards: the caret at the start
    GtkTextView* view = GTK_TEXT_VIEW(Ed()->GetConnectWidget());
    // The visible rectangle is in buffer coordinates, so its corner leads straight to the text
    // line shown at the top, whatever the wrapping.
    auto topLine = [&] {
        GdkRectangle visible;
        gtk_text_view_get_visible_rect(view, &visible);
        GtkTextIter top;
        gtk_text_view_get_iter_at_location(view, &top, visible.x, visible.y);
        return gtk_text_iter_get_line(&top);
    };
    // True only when the whole height of the caret lies within the view.
    auto caretShows = [&] {
        GdkRectangle visible, caret;
        gtk_text_view_get_visible_rect(view, &visible);
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_mark(Ed()->Buffer(), &at, gtk_text_buffer_get_insert(Ed()->Buffer()));
        gtk_text_view_get_iter_location(view, &at, &caret);
        return caret.y >= visible.y && caret.y + caret.height <= visible.y + visible.height;
    };
    ASSERT_TRUE(WaitFor(caretShows));
    Idle();  // every line above the view has its real height, not an estimate
    const int top = topLine();
    // Ensures that many wrapped lines lie above the view; near the top of the text, the switch
    // would hardly move anything and the check would prove little.
    ASSERT_GT(top, 100);
    const wxString changed = Ed()->GetValue();

    // Wrapping is on at the start, so each of the three requests is a real change. That is what
    // lets the style check expect the scroll flag to flip every time.
    for (bool wrap : {false, true, false})
    {
        Editor* before = Ed();
        long style = before->GetWindowStyleFlag();
        m_frame->SetWrap(wrap);
        // Lines above the view may still be getting their real heights: the top stays within a line or two.
        EXPECT_TRUE(WaitFor([&] { return abs(topLine() - top) <= 2; })) << topLine() << " " << top;
        // The switch must work on the existing control: a replacement would lose the history and
        // leave the view pointer above stale.
        EXPECT_EQ(Ed(), before);
        EXPECT_EQ(Ed()->GetWindowStyleFlag(), style ^ wxHSCROLL);
        EXPECT_EQ(gtk_text_view_get_wrap_mode(view) == GTK_WRAP_NONE, !wrap);
        EXPECT_EQ(Ed()->GetValue(), changed);
        EXPECT_EQ(Ed()->GetFont().GetPointSize(), 17);
        EXPECT_EQ(Ed()->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_TRUE(Ed()->IsModified());
        EXPECT_EQ(Ed()->GetInsertionPoint(), line200 + 1);
        long from = 0, to = 0;
        Ed()->GetSelection(&from, &to);
        EXPECT_EQ(std::make_pair(from, to), std::make_pair(line200 + 1, line200 + 6));
        // The editor stays the only child, so no second control is left behind.
        EXPECT_EQ(m_frame->GetChildren().size(), 1u);
    }
    // Three switches later the deletion can still be undone, and the text that was set counts as
    // unmodified again.
    Menu("mi_undo");
    EXPECT_EQ(Ed()->GetValue(), text);
    EXPECT_FALSE(Ed()->IsModified());
}

TEST_F(FrameTest, RequestingTheCurrentWrapStateChangesNothing)
{
    Ed()->SetValue("abcdefgh");
    Ed()->SetSelection(2, 5);
    wxTextCtrl* before = Ed();
    // Wrapping is already on in a new window, so this asks for the present state.
    m_frame->SetWrap(true);
    EXPECT_EQ(Ed(), before);
    long from = 0, to = 0;
    Ed()->GetSelection(&from, &to);
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 5);

    m_frame->SetWrap(false);
    // The switch just above was a real one, so the editor is looked up again before the repeated
    // request is tested.
    before = Ed();
    Ed()->SetSelection(1, 3);
    m_frame->SetWrap(false);
    EXPECT_EQ(Ed(), before);
    Ed()->GetSelection(&from, &to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 3);
}

TEST_F(FrameTest, EditorFillsTheClientAreaAfterResizeAndWrapSwitch)
{
    for (const wxSize& size : {wxSize(640, 480), wxSize(300, 200), wxSize(900, 700)})
    {
        m_frame->SetSize(size);
        // The new size reaches the editor only once the toolkit has done its layout.
        EXPECT_TRUE(WaitFor([&] { return Ed()->GetSize() == m_frame->GetClientSize(); }))
            << size.x << "x" << size.y << ": " << Ed()->GetSize().x << "x"
            << Ed()->GetSize().y;
        EXPECT_EQ(Ed()->GetPosition(), wxPoint(0, 0));
    }
    m_frame->SetWrap(false);
    EXPECT_TRUE(WaitFor([&] { return Ed()->GetSize() == m_frame->GetClientSize(); }));
}

TEST(Icons, BothIconsComeInEverySizeUnderBothNames)
{
    for (const char* name : {"QUORVELLE_APP", "QUORVELLE_TXTS", "100", "101"})
    {
        wxIconBundle bundle = LoadIconBundle(name);
        ASSERT_EQ(bundle.GetIconCount(), 4u) << name;
        for (int size : {16, 32, 48, 256})
            EXPECT_EQ(bundle.GetIconOfExactSize(wxSize(size, size)).GetWidth(), size) << name;
    }
    // An unknown name gives an empty bundle rather than a failure.
    EXPECT_EQ(LoadIconBundle("NO_SUCH_ICON").GetIconCount(), 0u);
}

TEST(Startup, MissingCatalogueIsReportedOnce)
{
    wxXmlResource empty;
    // Exactly one message box is expected: none at all fails the test, and so does a second one.
    wxTEST_DIALOG(EXPECT_EQ(LoadCatalogue(empty), nullptr), wxExpectModal<wxMessageDialog>(wxID_OK));
}

// A dialog that another part of the program answers before it shows (where the display has no seat, nobody could
// answer it) is not taken for one still up: the end of the session then ends the window at once.
TEST(ModalCountTest, ADialogAnsweredUnseenHoldsNothingUp)
{
    // Returning anything but wxID_NONE from Enter makes ShowModal return that value without
    // showing the dialog, and Exit is then not called. A hook that counts dialogs up in Enter and
    // down in Exit would be left one too high.
    struct AnsweredUnseen : wxModalDialogHook
    {
        int Enter(wxDialog*) override { return wxID_CANCEL; }
        void Exit(wxDialog*) override {}
    } unseen;
    // Registered before the window, as the program's own is: asked after the window's count.
    unseen.Register();
    auto* frame = new MyFrame;
    bool gone = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        event.Skip();
        gone = gone || event.GetEventObject() == frame;
    });
    frame->Show();
    Editor* editor = ShownEditor(frame);
    ASSERT_NE(editor, nullptr);
    // Unsaved text makes AskToSave put its question, which the hook answers with Cancel, so the
    // result is false.
    editor->WriteText("unsaved");
    EXPECT_FALSE(frame->AskToSave());
    frame->EndWithoutAsking();
    // Destroyed by the toolkit once asked to be: only whether that was asked is looked at until then.
    EXPECT_TRUE(WaitFor([&] { return gone || frame->IsBeingDeleted(); }));
    // The hook is a local object and must leave the list of hooks before it goes out of scope.
    unseen.Unregister();
    if (!gone && !frame->IsBeingDeleted())
        frame->Destroy();
    // Deletion of a top-level window is put off to idle time, so this lets it happen before the
    // next test starts.
    Idle();
}

#include "dialog_expect.h"
#include "dialogs/about_dialog.h"
#include "gui_support.h"

#include <dlfcn.h>
#include <gtk/gtk.h>
#include <wx/fontdlg.h>
#include <wx/statusbr.h>

namespace
{
class ViewTest : public FrameTest
{
protected:
    bool Wraps() { return Ed()->Wraps(); }
    // The caret's position stands in the second field. Without a bar the answer is a text that
    // At() cannot give, so a comparison fails instead of a null pointer being used.
    wxString ReadOut()
    {
        wxStatusBar* bar = m_frame->GetStatusBar();
        return bar ? bar->GetStatusText(1) : wxString("<no bar>");
    }
    wxString At(int line, int column) { return wxString::Format(Text("fmt_statusbar"), line, column); }
};

// The font dialog, answered with font (an invalid font: cancelled).
class ExpectFont : public wxExpectModalBase<wxFontDialog, ExpectFont>
{
public:
    ExpectFont(const wxFont& initial, const wxFont& chosen) : m_initial(initial), m_chosen(chosen) {}

protected:
    int OnInvoked(wxFontDialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetFontData().GetInitialFont().GetNativeFontInfoDesc(), m_initial.GetNativeFontInfoDesc());
        if (!m_chosen.IsOk())
            return wxID_CANCEL;
        // The hook answers in place of showing the dialog, so the choice has to be in the dialog's
        // data before OK is returned.
        dlg->GetFontData().SetChosenFont(m_chosen);
        return wxID_OK;
    }

private:
    wxFont m_initial, m_chosen;
};
}

// The wish and wrapping decide the bar; the View item shows whether a bar is there, and is usable only
// without wrapping. Each row is reached through the real commands.
TEST_F(ViewTest, StatusBarFollowsTheWishAndWrapping)
{
    // The item pairs are enabled, then checked. With the wish and wrapping both on there is no
    // bar, and the item is disabled and unchecked although the wish is still kept.
    struct Row
    {
        bool wish, wrap;
        bool bar;
        ItemState item;
    } rows[] = {
        {true, false, true, {true, true}},
        {false, false, false, {true, false}},
        {true, true, false, {false, false}},
        {false, true, false, {false, false}},
    };
    for (const Row& row : rows)
    {
        // The item is disabled while wrapping: a person switches wrapping off first.
        if (Wraps())
            Menu("mi_wrap");
        // Without wrapping the bar is there exactly when it is wished for, so its presence tells
        // whether to toggle. From the third row to the fourth: wrapping goes off, the bar returns,
        // the wish is toggled off, wrapping goes on again.
        if ((m_frame->GetStatusBar() != nullptr) != row.wish)
            Menu("mi_statusbar");
        if (Wraps() != row.wrap)
            Menu("mi_wrap");
        SCOPED_TRACE(testing::Message() << "wish " << row.wish << ", wrap " << row.wrap);
        EXPECT_EQ(Wraps(), row.wrap);
        EXPECT_EQ(StatusBarWished(), row.wish);
        wxStatusBar* bar = m_frame->GetStatusBar();
        ASSERT_EQ(bar != nullptr, row.bar);
        if (bar)
        {
            EXPECT_EQ(bar->GetName(), "status_line");
            EXPECT_EQ(bar->GetFieldsCount(), 2);
            // Negative widths are shares of the free space: three quarters for the first field,
            // one quarter for the read-out.
            EXPECT_EQ(bar->GetStatusWidth(0), -3);
            EXPECT_EQ(bar->GetStatusWidth(1), -1);
        }
        EXPECT_EQ(State("mi_statusbar"), row.item);
        EXPECT_EQ(State("mi_wrap"), (ItemState{true, row.wrap}));
        // The layout may follow after the command has returned, so the sizes are waited for. The
        // editor has to fill the client area with and without a bar.
        EXPECT_TRUE(WaitFor([&] { return Ed()->GetSize() == m_frame->GetClientSize(); }));
    }
}

TEST_F(ViewTest, ReadOutShowsLineAndColumnOfTheCaret)
{
    m_frame->SetWrap(false);
    m_frame->ShowStatusBar(true);
    EXPECT_EQ(ReadOut(), At(1, 1));
    // The literal text is checked once, because At() uses the program's own format and would agree
    // with a wrong one. The line number is padded to four places.
    EXPECT_EQ(ReadOut(), U("   1 行、1 列"));

    // Columns count characters: a tab, a Japanese character and one beyond the BMP are one column each.
    Ed()->WriteText(U("a\t日😀b"));
    // Five characters were written, so the caret is at column 6. Counting UTF-16 units would give
    // 7, counting UTF-8 bytes 11.
    EXPECT_EQ(ReadOut(), At(1, 6));

    std::string many;
    for (int i = 1; i < 12345; ++i)
        many += "line\n";
    Load(many + "last");
    Ed()->SetInsertionPointEnd();
    m_frame->UpdateStatusLine();
    EXPECT_EQ(ReadOut(), U("12345 行、5 列"));

    // With a selection the read-out follows the caret's end, as this control reports it.
    Ed()->SetSelection(0, 7);
    m_frame->UpdateStatusLine();
    EXPECT_EQ(ReadOut(), At(2, 3));

    // Without the modified flag the next command has no unsaved changes to ask about.
    Ed()->DiscardEdits();
    Menu("mi_new");
    EXPECT_EQ(ReadOut(), At(1, 1));
}

TEST_F(ViewTest, ReadOutFollowsTheCaretWhereverACommandPutsIt)
{
    m_frame->SetWrap(false);
    m_frame->ShowStatusBar(true);
    Load("alpha\nbeta gamma\ngamma\ndelta");
    // The steps share one document and run in order, each from the text and caret the last one
    // left. After "replace all" the last line is "deltaa", six characters, so "select all" ends at
    // column 7.
    struct Step
    {
        const char* name;
        std::function<void()> act;
        int line, column;
    } steps[] = {
        {"find", [&] { Options("gamma", wxFR_DOWN); Send(wxEVT_FIND); }, 2, 11},
        {"find next", [&] { Menu("mi_find_next"); }, 3, 6},
        {"go to line", [&] { wxTEST_DIALOG(Menu("mi_jump"), ExpectJump("3", "4", Ed())); }, 4, 1},
        {"replace",
         [&] {
             // The first request selects "delta". The second replaces it, searches on and finds
             // nothing more, so the message is expected there. The six new characters put the
             // caret at column 7.
             Options("delta", wxFR_DOWN, U("δέλτα!"));
             Send(wxEVT_FIND_REPLACE);
             wxTEST_DIALOG(Send(wxEVT_FIND_REPLACE), ExpectMessage(wxString::Format(Text("fmt_not_found"), "delta"),
                                                                   Text("appname"), kNotice, wxID_OK));
         },
         4, 7},
        {"undo", [&] { Menu("mi_undo"); }, 4, 6},
        {"replace all", [&] { Options("a", wxFR_DOWN, "aa"); Send(wxEVT_FIND_REPLACE_ALL); }, 1, 1},
        {"select all", [&] { Menu("mi_select_all"); }, 4, 7},
        {"opening", [&] { Load("one\ntwo"); }, 1, 1},
    };
    for (const Step& step : steps)
    {
        step.act();
        Settle();
        EXPECT_EQ(ReadOut(), At(step.line, step.column)) << step.name;
    }
}

TEST_F(ViewTest, WrapSwitchKeepsTextFontModifiedFlagAndTheBarRule)
{
    m_frame->ShowStatusBar(true);
    Load("some text\nand more");
    wxFont font(wxFontInfo(15).Family(wxFONTFAMILY_TELETYPE));
    Ed()->SetFont(font);
    EXPECT_FALSE(Ed()->IsModified());  // a font is no change of the text
    Ed()->MarkDirty();
    for (bool wrap : {false, true, false})
    {
        Menu("mi_wrap");
        EXPECT_EQ(Wraps(), wrap);
        EXPECT_EQ(Ed()->GetValue(), "some text\nand more");
        EXPECT_EQ(Ed()->GetFont().GetPointSize(), 15);
        EXPECT_TRUE(Ed()->IsModified());
        EXPECT_EQ(m_frame->GetStatusBar() != nullptr, !wrap);
    }
}

TEST_F(ViewTest, FontDialogSetsTheChosenFontOrKeepsTheOldOne)
{
    wxFont before = Ed()->GetFont();
    wxTEST_DIALOG(Menu("mi_font"), ExpectFont(before, wxFont()));
    EXPECT_EQ(Ed()->GetFont().GetNativeFontInfoDesc(), before.GetNativeFontInfoDesc());

    wxFont chosen(wxFontInfo(21).FaceName("Noto Sans CJK JP").Bold());
    // The dialog must open with the old font again, which shows that the cancelled choice left
    // nothing behind.
    wxTEST_DIALOG(Menu("mi_font"), ExpectFont(before, chosen));
    EXPECT_EQ(Ed()->GetFont().GetPointSize(), 21);
    EXPECT_EQ(Ed()->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_FALSE(Ed()->IsModified());
    m_frame->SetWrap(false);
    EXPECT_EQ(Ed()->GetFont().GetPointSize(), 21);
}

namespace
{
// The version dialog: its texts, and where it stands over frame.
class ExpectAbout : public wxExpectModalBase<AboutDialog, ExpectAbout>
{
public:
    explicit ExpectAbout(wxFrame* frame) : m_frame(frame) {}

protected:
    int OnInvoked(AboutDialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetTitle(), U("バージョン情報"));
        EXPECT_EQ(dlg->fmt_version->GetLabel(), U("バージョン: 1.0.0.110 (2323:2324M)"));
        wxString notice = dlg->static_copyright->GetLabel();
        wxArrayString lines = wxSplit(notice, '\n', '\0');
        EXPECT_EQ(lines.size(), 4u) << notice;
        if (lines.size() == 4)
        {
            EXPECT_TRUE(lines[0].StartsWith("Copyright (C) ")) << lines[0];
            EXPECT_EQ(lines[1], "");
            EXPECT_TRUE(lines[2].EndsWith("OpenSSL Project")) << lines[2];
            EXPECT_TRUE(lines[3].EndsWith(").")) << lines[3];
        }
        EXPECT_EQ(dlg->GetDefaultItem(), dlg->button_ok);
        wxPoint pos = m_frame->GetPosition();
        wxSize size = m_frame->GetSize(), own = dlg->GetSize();
        EXPECT_EQ(dlg->GetPosition(), wxPoint(pos.x + size.x / 2 - own.x / 2, pos.y + size.y / 2 - own.y / 2));
        return wxID_OK;
    }

private:
    wxFrame* m_frame;
};
}

TEST_F(ViewTest, AboutShowsTheVersionCentredOverTheWindow)
{
    // Odd sizes truncate each half; a frame smaller than the dialog puts it left of and above the frame.
    // The smallest is below what the menu bar needs where its font is larger: the window takes the size it can.
    int sized = 0;
    m_frame->Bind(wxEVT_SIZE, [&](wxSizeEvent& event) { ++sized, event.Skip(); });
    for (const wxSize& size : {wxSize(801, 601), wxSize(640, 480), wxSize(200, 120)})
    {
        sized = 0;
        m_frame->SetSize(size);
        EXPECT_TRUE(WaitFor([&] { return sized > 0; }));
        Idle();
        wxTEST_DIALOG(Menu("mi_about"), ExpectAbout(m_frame));
    }
    EXPECT_EQ(GetVersionString(), "1.0.0.110");
}

namespace
{
using SetAttributes = void (*)(PangoLayout*, PangoAttrList*);
using SetWidth = void (*)(PangoLayout*, int);

// Pango's own calls, or the program's, which come first for every library.
struct LayoutCalls
{
    SetAttributes setAttributes;
    SetWidth setWidth;
};

struct Wrapped
{
    const char* name;
    const char* text;
    int width;                     // pixels
    PangoAttribute* (*attribute)();  // may be null
    int widthBefore;  // given before the attributes: 0 the case's own; else the case's comes after them, and
                      // before them -1 none (as a label gives its width only once it has its attributes) or this
};

// How many runs of a layout, wrapped as the case says, end in a hyphen that is not in the text.
int AddedHyphens(const LayoutCalls& calls, GtkWidget* widget, const Wrapped& wrapped)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, wrapped.text);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    if (wrapped.widthBefore >= 0)
        calls.setWidth(layout, (wrapped.widthBefore ? wrapped.widthBefore : wrapped.width) * PANGO_SCALE);
    PangoAttrList* attrs = nullptr;
    if (wrapped.attribute)
    {
        attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, wrapped.attribute());
    }
    calls.setAttributes(layout, attrs);
    if (attrs)
        pango_attr_list_unref(attrs);
    if (wrapped.widthBefore)
        calls.setWidth(layout, wrapped.width * PANGO_SCALE);
    int hyphens = 0;
    EXPECT_GT(pango_layout_get_line_count(layout), 1) << wrapped.name;
    for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next)
        for (GSList* run = static_cast<PangoLayoutLine*>(line->data)->runs; run; run = run->next)
            hyphens += (static_cast<PangoGlyphItem*>(run->data)->item->analysis.flags &
                        PANGO_ANALYSIS_FLAG_NEED_HYPHEN) != 0;
    g_object_unref(layout);
    return hyphens;
}
}

TEST_F(ViewTest, WrappedLinesShowOnlyTheCharactersOfTheText)
{
    const LayoutCalls pangoItself = {reinterpret_cast<SetAttributes>(dlsym(RTLD_NEXT, "pango_layout_set_attributes")),
                                     reinterpret_cast<SetWidth>(dlsym(RTLD_NEXT, "pango_layout_set_width"))};
    const LayoutCalls program = {pango_layout_set_attributes, pango_layout_set_width};
    const Wrapped cases[] = {
        {"a passphrase", "Supercalifragilisticexpialidocioussupercalifragilisticexpialidociouspassphrase", 120, nullptr, 0},
        {"short words, a narrow line", "abcdefgh ijklmnop qrstuvwx", 30, nullptr, 0},
        {"a large size", "Passphrase", 560, [] { return pango_attr_size_new(100 * PANGO_SCALE); }, 0},
        {"spaced letters", "abcdefg", 400, [] { return pango_attr_letter_spacing_new(60 * PANGO_SCALE); }, 0},
        {"given its width later", "Supercalifragilisticexpialidocious", 120, nullptr, -1},
        {"narrowed later", "Supercalifragilisticexpialidocious", 120, nullptr, 4000},
    };
    GtkWidget* view = Ed()->GetConnectWidget();
    for (const Wrapped& wrapped : cases)
    {
        EXPECT_GT(AddedHyphens(pangoItself, view, wrapped), 0) << wrapped.name;  // left alone, Pango adds them
        EXPECT_EQ(AddedHyphens(program, view, wrapped), 0) << wrapped.name;
    }
}

// A window back from behind a dialog (the password prompt, Find...) shows its scrollbars' colours at once: while
// a theme's fade runs, every redraw waits for the next frame, the echo of the first keys typed after it too. The
// scrollbar's style is changed here by a class of the test's own, as the window's focus would change it.
TEST_F(ViewTest, ScrollbarsTakeTheirColoursAtOnceWhenTheWindowComesBack)
{
    // A theme that fades the scrollbar slowly between two plainly different colours (above the theme in use,
    // whose overlaid scrollbars are see-through).
    GtkCssProvider* theme = gtk_css_provider_new();
    gtk_css_provider_load_from_data(theme,
                                    "scrollbar { background-color: #ff0000; transition: all 10s linear; }"
                                    "scrollbar.behind { background-color: #0000ff; transition: all 10s linear; }",
                                    -1, nullptr);
    GdkScreen* screen = gdk_screen_get_default();
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(theme),
                                              GTK_STYLE_PROVIDER_PRIORITY_SETTINGS);
    std::string lines;
    for (int i = 0; i < 300; ++i)
        lines += "line\n";
    Load(lines);
    GtkWidget* scrollbar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(Ed()->GetHandle()));
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(scrollbar); }));
    GtkStyleContext* style = gtk_widget_get_style_context(scrollbar);
    auto red = [&] {
        GdkRGBA* colour = nullptr;
        gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color", &colour, nullptr);
        double value = colour->red;
        gdk_rgba_free(colour);
        return value;
    };
    EXPECT_EQ(red(), 1.0);
    gtk_style_context_add_class(style, "behind");
    EXPECT_EQ(red(), 0.0) << "behind a dialog";
    gtk_style_context_remove_class(style, "behind");
    EXPECT_EQ(red(), 1.0) << "back in front";
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(theme));
    g_object_unref(theme);
}

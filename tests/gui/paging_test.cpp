// Page Up and Page Down in the editor, against what the toolkit's own move does.
#include "gui_support.h"

#include <gtk/gtk.h>
#include <ostream>

namespace
{
class PagingTest : public FrameTest
{
};

// The editor's view as Page Up and Page Down leave it: where it is scrolled to, and the caret and the other end of
// the selection.
struct PagedState
{
    double top;
    int caret, anchor;
    bool operator==(const PagedState& o) const { return top == o.top && caret == o.caret && anchor == o.anchor; }
};

std::ostream& operator<<(std::ostream& out, const PagedState& state)
{
    return out << "top " << state.top << ", caret " << state.caret << ", anchor " << state.anchor;
}

class PagedView
{
public:
    explicit PagedView(Editor* editor)
        : m_editor(editor),
          m_view(GTK_TEXT_VIEW(editor->GetConnectWidget())),
          m_scroll(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(m_view)))
    {
    }
    PagedState State() const
    {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(m_view);
        GtkTextIter caret, anchor;
        gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
        gtk_text_buffer_get_iter_at_mark(buffer, &anchor, gtk_text_buffer_get_selection_bound(buffer));
        return {gtk_adjustment_get_value(m_scroll), gtk_text_iter_get_offset(&caret),
                gtk_text_iter_get_offset(&anchor)};
    }
    void Restore(const PagedState& state)
    {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(m_view);
        GtkTextIter caret, anchor;
        gtk_text_buffer_get_iter_at_offset(buffer, &caret, state.caret);
        gtk_text_buffer_get_iter_at_offset(buffer, &anchor, state.anchor);
        gtk_text_buffer_select_range(buffer, &caret, &anchor);
        gtk_adjustment_set_value(m_scroll, state.top);
        Idle();
    }
    // Presses a key as the view's key bindings take it, with the editor's own handling or the toolkit's alone.
    void Press(guint key, GdkModifierType modifiers, bool toolkitAlone)
    {
        guint moveCursor = g_signal_lookup("move-cursor", GTK_TYPE_TEXT_VIEW);
        auto match = GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA);
        if (toolkitAlone)
            g_signal_handlers_block_matched(m_view, match, moveCursor, 0, nullptr, nullptr, m_editor);
        EXPECT_TRUE(gtk_bindings_activate(G_OBJECT(m_view), key, modifiers));
        if (toolkitAlone)
            g_signal_handlers_unblock_matched(m_view, match, moveCursor, 0, nullptr, nullptr, m_editor);
    }
    double Page() const { return gtk_adjustment_get_page_increment(m_scroll); }
    double Shown() const { return gtk_adjustment_get_page_size(m_scroll); }
    int LineStart(int line) const
    {
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_line(gtk_text_view_get_buffer(m_view), &at, line);
        return gtk_text_iter_get_offset(&at);
    }
    // Where a line is laid out: its top and its height.
    std::pair<int, int> LineY(int line) const
    {
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_line(gtk_text_view_get_buffer(m_view), &at, line);
        int y = 0, height = 0;
        gtk_text_view_get_line_yrange(m_view, &at, &y, &height);
        return {y, height};
    }
    int LineAt(double y) const
    {
        GtkTextIter at;
        gtk_text_view_get_line_at_y(m_view, &at, static_cast<int>(y), nullptr);
        return gtk_text_iter_get_line(&at);
    }
    double Bottom() const { return gtk_adjustment_get_upper(m_scroll) - Shown(); }

private:
    Editor* m_editor;
    GtkTextView* m_view;
    GtkAdjustment* m_scroll;
};
}

// Page Down and Page Up leave the view, the caret and the selection where the toolkit's own glide would, but show
// that page at once, before another frame is drawn. A caret wholly out of view is left to the toolkit.
TEST_F(PagingTest, PageKeysShowThePageAtOnceWhereTheToolkitWouldGlide)
{
    std::string lines;
    for (int i = 1; i <= 2000; ++i)
        lines += "line " + std::to_string(i) + "\n";
    Load(lines);
    // Scroll bars that fade out would keep each wait for the glide's end waiting a second longer.
    GtkWidget* scrolled = gtk_widget_get_parent(Ed()->GetConnectWidget());
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled), FALSE);
    Idle();
    PagedView paged(Ed());
    const double page = paged.Page(), shown = paged.Shown(), bottom = paged.Bottom();
    ASSERT_GT(page, 0);
    auto top = [&](int line) { return double(paged.LineY(line).first); };
    auto half = [&](int line) { return paged.LineY(line).second / 2.0; };
    const GdkModifierType none = GdkModifierType(0);
    struct Row
    {
        const char* name;
        double top;
        int caret, anchor;  // lines
        guint key;
        GdkModifierType modifiers;
        bool atOnce;
    } rows[] = {
        {"down from the top", 0, 0, 0, GDK_KEY_Page_Down, none, true},
        {"down, the caret's line partly above", top(10) + half(10), 10, 10, GDK_KEY_Page_Down, none, true},
        {"down, the caret's line partly below", top(40) + half(40) - shown, 40, 40, GDK_KEY_Page_Down, none, true},
        {"up from the middle", top(1000), 1010, 1010, GDK_KEY_Page_Up, none, true},
        {"up, selecting", top(500), 510, 520, GDK_KEY_Page_Up, GDK_SHIFT_MASK, true},
        {"down, selecting", top(500), 510, 500, GDK_KEY_Page_Down, GDK_SHIFT_MASK, true},
        {"up at the top", 0, 3, 3, GDK_KEY_Page_Up, none, true},
        {"down near the end", bottom - page / 2, paged.LineAt(bottom - page / 2 + shown / 2),
         paged.LineAt(bottom - page / 2 + shown / 2), GDK_KEY_Page_Down, none, true},
        {"down at the end", bottom, paged.LineAt(bottom + shown / 2), paged.LineAt(bottom + shown / 2),
         GDK_KEY_Page_Down, none, true},
        {"down, the caret far away", top(1000), 10, 10, GDK_KEY_Page_Down, none, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const PagedState from{row.top, paged.LineStart(row.caret), paged.LineStart(row.anchor)};
        paged.Restore(from);
        ASSERT_EQ(paged.State(), from);
        paged.Press(row.key, row.modifiers, true);
        Idle();
        PagedState toolkit = paged.State();
        EXPECT_NE(toolkit.caret, from.caret);

        paged.Restore(from);
        paged.Press(row.key, row.modifiers, false);
        if (row.atOnce)
        {
            EXPECT_EQ(paged.State(), toolkit) << "at once";
        }
        Idle();
        EXPECT_EQ(paged.State(), toolkit);
    }
}

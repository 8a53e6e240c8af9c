// How a text comes into the window: a large one into a view that has the focus already, with nothing the
// person does meanwhile lost.
#include "document_fixture.h"
#include "layout_count.h"
#include "text_scans.h"

namespace
{
std::string LongParagraph()
{
    std::string line;
    while (line.size() < (5u << 18))
        line += "秘密の鍵 and words of a long paragraph ";
    return line;
}

// A key pressed on the keyboard, as the display hands it to the program.
void PutKey(Editor* editor, guint keyval)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkWindow* window = gtk_text_view_get_window(GTK_TEXT_VIEW(editor->GetConnectWidget()), GTK_TEXT_WINDOW_TEXT);
    GdkKeymapKey* keys = nullptr;
    gint found = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &found);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE})
    {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(window));
        event->key.keyval = keyval;
        event->key.time = GDK_CURRENT_TIME;
        event->key.hardware_keycode = found ? static_cast<guint16>(keys[0].keycode) : 0;
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        gdk_event_put(event);
        gdk_event_free(event);
    }
    g_free(keys);
}
}

// A large text comes into a view that has the focus already (GTK lays a view's text out again when the view first
// has the focus in the active window; the window test of a long paragraph shows that case). A paragraph of a
// mebibyte is laid out once to be measured and once to be drawn, and a text that fails half way leaves the
// focus, and the only editor, with the document that stays.
TEST_F(DocumentTest, ALargeTextComesIntoAViewThatHasTheFocusAlready)
{
    std::string line = LongParagraph();
    wxString path = MakeFile("line.txts", line, "pw");
    CountLayoutsFrom(1 << 20);
    wxTEST_DIALOG(m_frame->OpenDocument(path), ExpectOpenPassword(path, "pw"));
    EXPECT_EQ(Now(), Doc(U(line), path, false));
    EXPECT_EQ(wxWindow::FindFocus(), Ed());
    Idle();  // the view has laid out and drawn all it will
    EXPECT_LE(LayoutsCounted(), 2);

    // Text, then bytes that are not UTF-8 for as long again: no text, and no damaged file either.
    wxString broken = MakeFile("broken.txts", std::string(5u << 18, 'a') + std::string(5u << 18, '\xff'), "pw");
    State before = Now();
    wxTEST_DIALOG(m_frame->OpenDocument(broken), ExpectOpenPassword(broken, "pw"),
                  OpenFailure("fmt_not_text", broken));
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(wxWindow::FindFocus(), Ed());
    int editors = 0;
    for (wxWindow* child : m_frame->GetChildren())
        editors += dynamic_cast<Editor*>(child) != nullptr;
    EXPECT_EQ(editors, 1);
}

// The first screen of a large text is drawn while the rest is still to come, and the title says the file is
// opening; once the whole text is in, the title names the file.
TEST_F(DocumentTest, TheFirstScreenOfALargeTextShowsBeforeTheRestIsIn)
{
    std::string lines;
    while (lines.size() < (6u << 20))
        lines += "秘密の鍵 and a line of words\n";
    wxString path = MakeFile("lines.txts", lines, "pw");
    struct Seen
    {
        MyFrame* frame;
        long long whole;
        bool partDrawn;
        wxString title;
    } seen{m_frame, static_cast<long long>(lines.size()), false, wxString()};
    // Any editor of the window drawn while it holds part of the text: the new one shows over the old meanwhile.
    auto drawn = +[](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
        auto* s = static_cast<Seen*>(data);
        for (wxWindow* child : s->frame->GetChildren())
        {
            Editor* editor = dynamic_cast<Editor*>(child);
            if (editor && g_value_get_object(values) == editor->GetConnectWidget() && !s->partDrawn &&
                editor->Utf8Length() > 0 && editor->Utf8Length() < s->whole)
            {
                s->partDrawn = true;
                s->title = s->frame->GetTitle();
            }
        }
        return TRUE;
    };
    const guint signal = g_signal_lookup("draw", GTK_TYPE_WIDGET);
    const gulong hook = g_signal_add_emission_hook(signal, 0, drawn, &seen, nullptr);
    wxTEST_DIALOG(m_frame->OpenDocument(path), ExpectOpenPassword(path, "pw"));
    g_signal_remove_emission_hook(signal, hook);
    EXPECT_TRUE(seen.partDrawn);
    EXPECT_EQ(seen.title, wxString::Format(Text("fmt_frame"), wxString::Format(Text("fmt_opening"), "lines.txts"),
                                           Text("appname")));
    EXPECT_EQ(Now(), Doc(U(lines), path, false));
}

// Keys pressed while the new view waits for the focus are held back and reach it once the text is in, at the
// start where its caret stands: none goes into the empty view, where the text coming in would wipe it.
TEST_F(DocumentTest, KeysPressedWhileALargeTextOpensReachItOnceItIsIn)
{
    std::string line = LongParagraph();
    wxString path = MakeFile("line.txts", line, "pw");
    Editor* old = Ed();
    int pressed = 0;
    // As soon as the new view has the focus, before the text comes in.
    auto focused = [&](wxChildFocusEvent& event) {
        event.Skip();
        Editor* fresh = dynamic_cast<Editor*>(event.GetWindow());
        if (fresh && fresh != old && !pressed)
        {
            PutKey(fresh, GDK_KEY_x);
            PutKey(fresh, GDK_KEY_y);
            pressed += 2;
        }
    };
    m_frame->Bind(wxEVT_CHILD_FOCUS, focused);
    wxTEST_DIALOG(m_frame->OpenDocument(path), ExpectOpenPassword(path, "pw"));
    m_frame->Unbind(wxEVT_CHILD_FOCUS, focused);
    ASSERT_EQ(pressed, 2);
    Idle();
    std::string shown = Ed()->GetUtf8().data();
    EXPECT_EQ(shown.substr(0, 20), ("xy" + line).substr(0, 20));
    EXPECT_TRUE(shown == "xy" + line) << shown.size() << " bytes shown";
    EXPECT_TRUE(Ed()->IsModified());
}

// A text of one long line comes in piece by piece as fast as one of short lines: GTK joins the pieces of a line
// and counts the characters of what it joined, and without something between the pieces, the work would grow with
// the square of the line's length (a 200 MB line never finished opening).
TEST_F(DocumentTest, ALongLineComesInAsFastAsShortLines)
{
    std::string line;
    while (line.size() < (8u << 20))
        line += "秘密の鍵 and words of one long line ";
    const size_t piece = 1 << 16;
    for (bool breaks : {false, true})
    {
        SCOPED_TRACE(breaks ? "short lines" : "one line");
        std::string text = line;
        for (size_t at = 0; breaks && (at = text.find("line ", at)) != std::string::npos; at += 5)
            text[at + 4] = '\n';
        const long characters = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
        CountTextScans();
        Ed()->StartLoading();
        for (size_t at = 0; at < text.size();)
        {
            size_t n = std::min(piece, text.size() - at);
            while (at + n < text.size() && (static_cast<unsigned char>(text[at + n]) & 0xc0) == 0x80)
                --n;  // whole characters, as the reader hands them over
            Ed()->AppendLoaded(text.data() + at, n);
            at += n;
        }
        Ed()->EndLoading();
        // Each piece is counted a few times as it goes in, but none of them again as the line grows.
        EXPECT_LE(BytesScanned(), 4 * text.size());
        EXPECT_EQ(Ed()->GetLastPosition(), characters);
    }
}

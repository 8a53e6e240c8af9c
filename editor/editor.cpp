// The editor proper: the view and its buffer, the owning text type, the undo history's hooks, the clipboard's
// state. How text comes in is in editor_loading.cpp, searching in editor_find.cpp.
#include "editor/editor.h"
#include "editor/secret_clipboard.h"
#include "editor/steady_scrollbars.h"

#include <algorithm>
#include <cstring>
#include <gtk/gtk.h>
#include <memory>
#include <openssl/crypto.h>

namespace
{
double Now()
{
    return static_cast<double>(g_get_monotonic_time()) / 1e6;
}

// Where GTK scrolls the view from when Page Up or Page Down is pressed: where it is, or, with the caret's line
// partly out of view, where its line shows whole, as GTK first scrolls it. None when the line is wholly out of
// view.
std::optional<double> PageMoveStart(GtkTextView* view, GtkAdjustment* scroll)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter caret;
    gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
    GdkRectangle shown, at;
    gtk_text_view_get_visible_rect(view, &shown);
    gtk_text_view_get_iter_location(view, &caret, &at);
    const int bottom = shown.y + shown.height;
    if (at.y + at.height <= shown.y || at.y >= bottom)
        return std::nullopt;
    if (at.y < shown.y)
        return at.y;
    if (at.y + at.height > bottom)
        return at.y + at.height - shown.height;
    return gtk_adjustment_get_value(scroll);
}

double Clamped(GtkAdjustment* scroll, double value)
{
    return std::max(gtk_adjustment_get_lower(scroll),
                    std::min(value, gtk_adjustment_get_upper(scroll) - gtk_adjustment_get_page_size(scroll)));
}
}

// The handlers of the view's and the buffer's signals.
struct EditorSignals
{
    static void Inserted(GtkTextBuffer*, GtkTextIter* end, gchar* text, gint bytes, Editor* e)
    {
        e->m_matches.Forget();
        e->NoteChange();
        e->m_bytes += bytes;
        if (!e->m_recording)
            return;
        long chars = g_utf8_strlen(text, bytes);
        long pos = gtk_text_iter_get_offset(end) - chars;
        e->m_history.Inserted(pos, text, static_cast<size_t>(bytes), chars, pos, Now());
        if (e->m_edited)
            e->m_edited(pos, 0, chars);
    }

    static void Deleting(GtkTextBuffer* buffer, GtkTextIter* start, GtkTextIter* end, Editor* e)
    {
        e->m_matches.Forget();
        e->NoteChange();
        // The whole text going (a new document, a load) needs no count.
        GtkTextIter first, last;
        gtk_text_buffer_get_bounds(buffer, &first, &last);
        if (!e->m_recording && gtk_text_iter_equal(start, &first) && gtk_text_iter_equal(end, &last))
        {
            e->m_bytes = 0;
            return;
        }
        long from = gtk_text_iter_get_offset(start), to = gtk_text_iter_get_offset(end);
        gchar* text = gtk_text_buffer_get_text(buffer, start, end, TRUE);
        size_t bytes = strlen(text);
        GtkText owned(text, bytes);
        e->m_bytes -= static_cast<long long>(bytes);
        if (!e->m_recording)
            return;
        e->m_history.Deleted(from, text, bytes, to - from, e->Caret(), Now());
        if (e->m_edited)
            e->m_edited(from, to - from, 0);
    }

    // Page Up and Page Down move the view by a page at once, as they move the caret. GTK would glide there over a
    // fifth of a second, laying out the caret's line again and drawing the lines coming into view at every frame:
    // in a long text, many times the work of the move itself. The glide's end is known before it starts: GTK
    // shows the caret's line whole, scrolls from there by the view's page increment and keeps the caret where it
    // was on the screen. A caret wholly out of view is left to GTK, and glides there as before.
    static void PageMoving(GtkTextView* view, GtkMovementStep step, gint count, gboolean, Editor* e)
    {
        e->m_pageTo.reset();
        GtkAdjustment* scroll = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
        if (step != GTK_MOVEMENT_PAGES || !scroll)
            return;
        if (std::optional<double> from = PageMoveStart(view, scroll))
            e->m_pageTo = Clamped(scroll, *from) + count * gtk_adjustment_get_page_increment(scroll);
    }
    static void PageMoved(GtkTextView* view, GtkMovementStep, gint, gboolean, Editor* e)
    {
        if (!e->m_pageTo)
            return;
        GtkAdjustment* scroll = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
        // Setting the value ends the glide.
        gtk_adjustment_set_value(scroll, Clamped(scroll, *e->m_pageTo));
        e->m_pageTo.reset();
        // Should GTK have reckoned otherwise (a scroll still to come while it lays the text out), the caret stays
        // in view.
        if (!PageMoveStart(view, scroll))
            gtk_text_view_scroll_mark_onscreen(view, gtk_text_buffer_get_insert(gtk_text_view_get_buffer(view)));
    }

    static void BeginAction(GtkTextBuffer*, Editor* e) { e->m_history.Begin(false); }
    static void EndAction(GtkTextBuffer*, Editor* e) { e->m_history.End(); }

    static void MarkSet(GtkTextBuffer* buffer, GtkTextIter*, GtkTextMark* mark, Editor* e)
    {
        if (mark != gtk_text_buffer_get_insert(buffer))
            return;
        if (e->m_recording)
            e->m_history.Break();
        if (e->m_caretMoved && !e->m_caretPending)
        {
            e->m_caretPending = true;
            e->CallAfter([e] {
                e->m_caretPending = false;
                if (e->m_caretMoved)
                    e->m_caretMoved();
            });
        }
    }

    // A selection dragged within the view is inserted at the drop and deleted at its source: one step.
    static void DragBegin(GtkWidget*, GdkDragContext*, Editor* e)
    {
        if (!e->m_dragging)
        {
            e->m_dragging = true;
            e->m_history.Begin(true);
        }
    }
    static void DragEnd(GtkWidget*, GdkDragContext*, Editor* e)
    {
        if (e->m_dragging)
        {
            e->m_dragging = false;
            e->m_history.End();
        }
    }
};

Editor::Editor(wxWindow* parent, const wxSize& size, long style)
    : wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, size, style, wxDefaultValidator, "text"),
      m_buffer(gtk_text_view_get_buffer(GTK_TEXT_VIEW(GetConnectWidget())))
{
    GtkTextBuffer* buffer = Buffer();
    g_signal_connect_after(buffer, "insert-text", G_CALLBACK(EditorSignals::Inserted), this);
    g_signal_connect(buffer, "delete-range", G_CALLBACK(EditorSignals::Deleting), this);
    g_signal_connect(buffer, "begin-user-action", G_CALLBACK(EditorSignals::BeginAction), this);
    g_signal_connect(buffer, "end-user-action", G_CALLBACK(EditorSignals::EndAction), this);
    g_signal_connect(buffer, "mark-set", G_CALLBACK(EditorSignals::MarkSet), this);

    GtkWidget* view = GetConnectWidget();
    KeepClipboardSecret(GTK_TEXT_VIEW(view));
    KeepScrollbarsSteady(GetHandle());
    g_signal_connect(view, "drag-begin", G_CALLBACK(EditorSignals::DragBegin), this);
    g_signal_connect(view, "drag-end", G_CALLBACK(EditorSignals::DragEnd), this);
    g_signal_connect(view, "move-cursor", G_CALLBACK(EditorSignals::PageMoving), this);
    g_signal_connect_after(view, "move-cursor", G_CALLBACK(EditorSignals::PageMoved), this);
    AcceptFileDrops();

    ClipboardHasText();
}

Editor::~Editor()
{
    // A scroll still gliding when the view goes makes GTK end it twice, with warnings: it ends here, where it is.
    for (GtkAdjustment* adjustment : {gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(GetConnectWidget())),
                                      gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(GetConnectWidget()))})
        if (adjustment)
            gtk_adjustment_set_value(adjustment, gtk_adjustment_get_value(adjustment));
    g_signal_handlers_disconnect_by_data(Buffer(), this);
    g_signal_handlers_disconnect_by_data(GetConnectWidget(), this);
}

GtkTextBuffer* Editor::Buffer() const
{
    return m_buffer;
}

void Editor::NoteChange()
{
    ++m_changes;
    if (!m_recording || !m_textChanged || m_changePending)
        return;
    m_changePending = true;
    CallAfter([this] {
        m_changePending = false;
        if (m_textChanged)
            m_textChanged();
    });
}

long Editor::Caret() const
{
    GtkTextBuffer* buffer = Buffer();
    GtkTextIter caret;
    gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
    return gtk_text_iter_get_offset(&caret);
}

GtkText Editor::GetUtf8(long from, long to) const
{
    GtkTextBuffer* buffer = Buffer();
    GtkTextIter start, end;
    gtk_text_buffer_get_iter_at_offset(buffer, &start, static_cast<gint>(from));
    gtk_text_buffer_get_iter_at_offset(buffer, &end, static_cast<gint>(to));
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    return GtkText(text, strlen(text));
}

TextPieces Editor::Pieces() const
{
    long at = 0;
    const long end = GetLastPosition();
    return [this, at, end](TextPiece& piece) mutable {
        if (at >= end)
            return false;
        long to = std::min(end, at + (1L << 16));
        piece = GetUtf8(at, to);
        at = to;
        return true;
    };
}

void Editor::Apply(const UndoStep& step, bool undo)
{
    GtkTextBuffer* buffer = Buffer();
    const std::vector<UndoEdit>& edits = step.Edits();
    m_recording = false;
    for (size_t k = 0; k < edits.size(); ++k)
    {
        const UndoEdit& edit = edits[undo ? edits.size() - 1 - k : k];
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_offset(buffer, &at, static_cast<gint>(edit.pos));
        if (edit.insert != undo)
        {
            gtk_text_buffer_insert(buffer, &at, step.Text(edit), static_cast<gint>(edit.bytes));
        }
        else
        {
            GtkTextIter end;
            gtk_text_buffer_get_iter_at_offset(buffer, &end, static_cast<gint>(edit.pos + edit.chars));
            gtk_text_buffer_delete(buffer, &at, &end);
        }
        if (m_edited)
            m_edited(static_cast<long>(edit.pos), edit.insert != undo ? 0 : static_cast<long>(edit.chars),
                     edit.insert != undo ? static_cast<long>(edit.chars) : 0);
    }
    m_recording = true;
    SetInsertionPoint(undo ? step.CaretBefore() : step.CaretAfter());
}

void Editor::Undo()
{
    if (const UndoStep* step = m_history.Undo())
        Apply(*step, true);
}

void Editor::Redo()
{
    if (const UndoStep* step = m_history.Redo())
        Apply(*step, false);
}

void Editor::SetWrap(bool wrap)
{
    // The toolkit's control sets the view's wrap mode and scroll bars from its style. The view keeps its buffer,
    // and with it the caret, the selection and the history; it keeps the paragraph at its top in place too.
    if (wrap != Wraps())
        SetWindowStyleFlag(GetWindowStyleFlag() ^ wxHSCROLL);
}

bool Editor::IsModified() const
{
    return m_history.Modified();
}

void Editor::MarkDirty()
{
    // The toolkit calls this from the buffer's and the view's signals on every change, which the history already
    // knows; only a call from elsewhere is a change the history cannot take back.
    if (g_signal_get_invocation_hint(Buffer()) || g_signal_get_invocation_hint(GetConnectWidget()))
        return;
    m_history.MarkChanged();
}

void Editor::DiscardEdits()
{
    m_history.MarkSaved();
}

bool Editor::CanUndo() const
{
    return m_history.CanUndo();
}

bool Editor::CanRedo() const
{
    return m_history.CanRedo();
}

bool Editor::CanPaste() const
{
    return IsEditable() && ClipboardHasText();
}

bool Editor::SetFont(const wxFont& font)
{
    return wxControl::SetFont(font);
}



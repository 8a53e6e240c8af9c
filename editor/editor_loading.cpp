// How a text comes into the editor: loaded whole or in pieces with no undo step and no events, and replaced
// in stretches.
#include "editor/editor.h"

#include <algorithm>
#include <cstring>
#include <gtk/gtk.h>

void Editor::LoadUtf8(const char* text, size_t bytes)
{
    StartLoading();
    if (bytes)
        AppendLoaded(text, bytes);
    EndLoading();
}

void Editor::StartLoading()
{
    m_recording = false;
    EventsSuppressor quiet(this);
    gtk_text_buffer_set_text(Buffer(), "", 0);
    for (GtkTextMark* mark : m_pieceMarks)
        gtk_text_buffer_delete_mark(Buffer(), mark);
    m_pieceMarks.clear();
}

void Editor::AppendLoaded(const char* text, size_t bytes)
{
    EventsSuppressor quiet(this);
    GtkTextBuffer* buffer = Buffer();
    GtkTextIter end;
    if (bytes && gtk_text_buffer_get_char_count(buffer) == 0)
    {
        // The caret goes along with text inserted where it stands, and putting it back lays its line out, at
        // whatever width the view has (none while it waits hidden): it is put back after the first character,
        // and the rest goes in behind it.
        size_t first = static_cast<size_t>(g_utf8_next_char(text) - text);
        first = std::min(first, bytes);
        gtk_text_buffer_get_end_iter(buffer, &end);
        gtk_text_buffer_insert(buffer, &end, text, static_cast<gint>(first));
        GtkTextIter start;
        gtk_text_buffer_get_start_iter(buffer, &start);
        gtk_text_buffer_place_cursor(buffer, &start);
        text += first;
        bytes -= first;
    }
    if (!bytes)
        return;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, text, static_cast<gint>(bytes));
    // GTK joins text inserted next to text of the same line into one piece, copying both, and counts the
    // characters of that piece again to find a place in it: a line that comes in many pieces would cost the
    // square of its length. A mark between the pieces keeps them apart; it stays, as a merge would cost as much.
    if (!memchr(text, '\n', bytes))
    {
        gtk_text_buffer_get_end_iter(buffer, &end);
        m_pieceMarks.push_back(gtk_text_buffer_create_mark(buffer, nullptr, &end, TRUE));
    }
}

void Editor::EndLoading()
{
    m_recording = true;
    m_history.Clear();
    // The caret already stands at the start (see AppendLoaded), which a new text shows anyway.
    DiscardEdits();
}

void Editor::DoSetValue(const wxString& value, int flags)
{
    m_recording = false;
    wxTextCtrl::DoSetValue(value, flags);
    m_recording = true;
    m_history.Clear();
    m_history.MarkSaved();
}

void Editor::GiveSize(const wxSize& size)
{
    GtkWidget* widget = GetHandle();
    GtkRequisition least;
    gtk_widget_get_preferred_size(widget, &least, nullptr);
    GtkAllocation allocation = {0, 0, std::max(size.x, least.width), std::max(size.y, least.height)};
    gtk_widget_size_allocate(widget, &allocation);
}

void Editor::ReplaceEach(const std::vector<long>& starts, long chars, const std::string& with)
{
    Step step(this);
    EventsSuppressor quiet(this);
    GtkTextBuffer* buffer = Buffer();
    // Each edit of the buffer has a cost of its own, and the view lays out again every line an edit touches:
    // matches less than a few thousand characters apart are rewritten together as one stretch, while the lines
    // between stretches further apart keep their layout. From the last stretch to the first, so that every
    // position still stands where it was found.
    const long kApart = 4096;
    for (size_t last = starts.size(); last > 0;)
    {
        size_t first = last - 1;
        while (first > 0 && starts[first] - (starts[first - 1] + chars) < kApart)
            --first;
        const long from = starts[first], to = starts[last - 1] + chars;
        GtkText old = GetUtf8(from, to);
        SecretBytes rewritten;
        rewritten.reserve(old.size() + (last - first) * with.size());
        const char* text = old.data();
        const char* end = text + old.size();
        long at = from;
        for (size_t k = first; k < last; ++k)
        {
            // Up to the match, then past its characters in the old text.
            const char* kept = text;
            for (; at < starts[k]; ++at)
                text = g_utf8_next_char(text);
            rewritten.insert(rewritten.end(), kept, text);
            rewritten.insert(rewritten.end(), with.begin(), with.end());
            for (long c = 0; c < chars && text < end; ++c, ++at)
                text = g_utf8_next_char(text);
        }
        GtkTextIter start, stop;
        gtk_text_buffer_get_iter_at_offset(buffer, &start, static_cast<gint>(from));
        gtk_text_buffer_get_iter_at_offset(buffer, &stop, static_cast<gint>(to));
        gtk_text_buffer_delete(buffer, &start, &stop);
        if (!rewritten.empty())
            gtk_text_buffer_insert(buffer, &start, rewritten.data(), static_cast<gint>(rewritten.size()));
        last = first;
    }
}

void Editor::ReplaceAllText(const char* text, size_t bytes)
{
    Step step(this);
    GtkTextBuffer* buffer = Buffer();
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gtk_text_buffer_delete(buffer, &start, &end);
    gtk_text_buffer_get_start_iter(buffer, &start);
    if (bytes)
        gtk_text_buffer_insert(buffer, &start, text, static_cast<gint>(bytes));
    gtk_text_buffer_get_start_iter(buffer, &start);
    gtk_text_buffer_place_cursor(buffer, &start);
}

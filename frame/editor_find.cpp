// Searching the editor's text, and the ranges it reads and selects.
#include "frame/editor.h"
#include "core/text_search.h"

#include <algorithm>
#include <gtk/gtk.h>

long Editor::Find(const TextPattern& pattern, long from, bool forward) const
{
    if (!pattern.CanMatch())
        return -1;
    // The text is read in pieces that overlap by one character less than the pattern, so that a match across
    // the seam is found in the next piece and no piece is ever the whole of a large text.
    const long overlap = pattern.Chars() - 1;
    const long piece = std::max<long>(1 << 18, 2 * pattern.Chars());
    const long last = GetLastPosition();
    if (forward)
    {
        for (long start = from; start < last;)
        {
            long end = std::min(last, start + piece);
            EditorText text = GetUtf8(start, end);
            long hit = pattern.FindFirst(text.data(), text.size());
            if (hit >= 0)
                return start + hit;
            if (end == last)
                break;
            start = end - overlap;
        }
        return -1;
    }
    for (long end = std::min(from, last); end > 0;)
    {
        long start = std::max<long>(0, end - piece);
        EditorText text = GetUtf8(start, end);
        long hit = pattern.FindLast(text.data(), text.size());
        if (hit >= 0)
            return start + hit;
        if (start == 0)
            break;
        end = start + overlap;
    }
    return -1;
}

wxString Editor::GetRange(long from, long to) const
{
    if (from >= to)
        return wxString();
    EditorText text = GetUtf8(from, to);
    return wxString::FromUTF8(text.data(), text.size());
}

void Editor::SetSelection(long from, long to)
{
    if (from == -1 && to == -1)
    {
        from = 0;
        to = GetLastPosition();
    }
    // The caret goes to the end of the range and comes into view, as a found match must.
    GtkTextBuffer* buffer = Buffer();
    GtkTextIter start, end;
    gtk_text_buffer_get_iter_at_offset(buffer, &start, static_cast<gint>(from));
    gtk_text_buffer_get_iter_at_offset(buffer, &end, static_cast<gint>(to));
    gtk_text_buffer_select_range(buffer, &end, &start);
    gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(GetConnectWidget()), gtk_text_buffer_get_insert(buffer));
}

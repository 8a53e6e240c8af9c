// Searching the editor's text, and the ranges it reads and selects.
#include "editor/editor.h"
#include "core/text_search.h"

#include <functional>
#include <gtk/gtk.h>

long Editor::Find(const TextPattern& pattern, long from, bool forward) const
{
    return m_matches.Find(pattern, from, forward, GetLastPosition(),
                          [this](long start, long end, const std::function<void(const char*, size_t)>& use) {
                              GtkText text = GetUtf8(start, end);
                              use(text.data(), text.size());
                          });
}

wxString Editor::GetRange(long from, long to) const
{
    if (from >= to)
        return wxString();
    GtkText text = GetUtf8(from, to);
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

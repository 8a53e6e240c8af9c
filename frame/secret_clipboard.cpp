#include "frame/secret_clipboard.h"
#include "core/secret.h"

#include <cstring>

const char* const kSecretHintTarget = "x-kde-passwordManagerHint";
const char* const kSecretHintValue = "secret";

namespace
{
// The copied text, owned by the clipboard until another owner takes it; wiped then.
struct Copied
{
    SecretBytes text;
};

void Give(GtkClipboard*, GtkSelectionData* data, guint info, gpointer owner)
{
    auto* copied = static_cast<Copied*>(owner);
    if (info == 1)
        gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                               reinterpret_cast<const guchar*>(kSecretHintValue),
                               static_cast<gint>(strlen(kSecretHintValue)));
    else
        gtk_selection_data_set_text(data, copied->text.data(), static_cast<gint>(copied->text.size()));
}

void Clear(GtkClipboard*, gpointer owner)
{
    delete static_cast<Copied*>(owner);
}

// Puts the view's selection on the clipboard; false when nothing is selected.
bool Copy(GtkTextView* view)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter from, to;
    if (!gtk_text_buffer_get_selection_bounds(buffer, &from, &to))
        return false;
    gchar* text = gtk_text_buffer_get_text(buffer, &from, &to, FALSE);
    size_t length = strlen(text);
    auto* copied = new Copied{SecretBytes(text, text + length)};
    OPENSSL_cleanse(text, length);
    g_free(text);

    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_text_targets(list, 0);
    gtk_target_list_add(list, gdk_atom_intern_static_string(kSecretHintTarget), 0, 1);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    GtkClipboard* clipboard = gtk_widget_get_clipboard(GTK_WIDGET(view), GDK_SELECTION_CLIPBOARD);
    // No gtk_clipboard_set_can_store: at quit the toolkit hands nothing to a clipboard manager.
    if (!gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count), Give, Clear, copied))
        delete copied;
    gtk_target_table_free(targets, count);
    gtk_target_list_unref(list);
    return true;
}

void OnCopy(GtkTextView* view, gpointer)
{
    Copy(view);
    g_signal_stop_emission_by_name(view, "copy-clipboard");
}

void OnCut(GtkTextView* view, gpointer)
{
    g_signal_stop_emission_by_name(view, "cut-clipboard");
    if (!gtk_text_view_get_editable(view) || !Copy(view))
        return;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    // One step of its own, as the toolkit's cut is.
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_delete_selection(buffer, TRUE, TRUE);
    gtk_text_buffer_end_user_action(buffer);
    gtk_text_view_scroll_mark_onscreen(view, gtk_text_buffer_get_insert(buffer));
}
}

void KeepClipboardSecret(GtkTextView* view)
{
    g_signal_connect(view, "copy-clipboard", G_CALLBACK(OnCopy), nullptr);
    g_signal_connect(view, "cut-clipboard", G_CALLBACK(OnCut), nullptr);
}

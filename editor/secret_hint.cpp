/*
 * Offers copied text to other programs as text and, beside it, as a target whose content is the
 * word "secret". PutOnClipboard hands GTK a table of targets and two callbacks: Give answers each
 * request by its info number, and Clear frees the copy once the clipboard lets it go.
 */
#include "editor/secret_hint.h"
#include "core/secret.h"
#include "editor/gtk_text.h"
#include "editor/secret_clipboard.h"

#include <cstring>

const char* const kSecretHintTarget = "x-kde-passwordManagerHint";
const char* const kSecretHintValue = "secret";
const guint kHintInfo = 0x5ec7e7;

SecretTargets::SecretTargets(guint hintInfo)
{
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_text_targets(list, 0);
    gtk_target_list_add(list, gdk_atom_intern_static_string(kSecretHintTarget), 0, hintInfo);
    // The table is separate from the list, so the list can be released at once; the destructor
    // frees the table with this same count.
    table = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
}

void GiveHint(GtkSelectionData* data)
{
    // Units of 8 bits, and the length leaves out the terminating zero.
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                           reinterpret_cast<const guchar*>(kSecretHintValue),
                           static_cast<gint>(strlen(kSecretHintValue)));
}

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
    // 1 is the default hintInfo of SecretTargets, which PutOnClipboard relies on; text targets
    // carry 0.
    if (info == 1)
        GiveHint(data);
    else
        gtk_selection_data_set_text(data, copied->text.data(), static_cast<gint>(copied->text.size()));
}

void Clear(GtkClipboard*, gpointer owner)
{
    delete static_cast<Copied*>(owner);
}
}

void PutOnClipboard(GtkWidget* widget, gchar* handed)
{
    const GtkText text(handed);
    // Ownership passes to the clipboard only if it accepts the data; on failure GTK does not call
    // Clear, hence the delete below.
    auto* copied = new Copied{SecretBytes(text.data(), text.data() + text.size())};

    SecretTargets targets;
    GtkClipboard* clipboard = gtk_widget_get_clipboard(widget, GDK_SELECTION_CLIPBOARD);
    // No gtk_clipboard_set_can_store: at quit the toolkit hands nothing to a clipboard manager.
    if (!gtk_clipboard_set_with_data(clipboard, targets.table, static_cast<guint>(targets.count), Give, Clear, copied))
        delete copied;
}

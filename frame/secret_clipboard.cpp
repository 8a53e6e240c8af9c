#include "frame/secret_clipboard.h"
#include "core/secret.h"
#include "frame/gtk_text.h"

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

// The text and hint targets that the editor offers.
struct Targets
{
    GtkTargetEntry* table = nullptr;
    gint count = 0;

    Targets()
    {
        GtkTargetList* list = gtk_target_list_new(nullptr, 0);
        gtk_target_list_add_text_targets(list, 0);
        gtk_target_list_add(list, gdk_atom_intern_static_string(kSecretHintTarget), 0, 1);
        table = gtk_target_table_new_from_list(list, &count);
        gtk_target_list_unref(list);
    }
    ~Targets() { gtk_target_table_free(table, count); }
    Targets(const Targets&) = delete;
    Targets& operator=(const Targets&) = delete;
};

void GiveHint(GtkSelectionData* data)
{
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                           reinterpret_cast<const guchar*>(kSecretHintValue),
                           static_cast<gint>(strlen(kSecretHintValue)));
}

void Give(GtkClipboard*, GtkSelectionData* data, guint info, gpointer owner)
{
    auto* copied = static_cast<Copied*>(owner);
    if (info == 1)
        GiveHint(data);
    else
        gtk_selection_data_set_text(data, copied->text.data(), static_cast<gint>(copied->text.size()));
}

void Clear(GtkClipboard*, gpointer owner)
{
    delete static_cast<Copied*>(owner);
}

// Puts text (the toolkit's, wiped and freed here) on the clipboard of widget's display.
void PutOnClipboard(GtkWidget* widget, gchar* handed)
{
    const GtkText text(handed);
    auto* copied = new Copied{SecretBytes(text.data(), text.data() + text.size())};

    Targets targets;
    GtkClipboard* clipboard = gtk_widget_get_clipboard(widget, GDK_SELECTION_CLIPBOARD);
    // No gtk_clipboard_set_can_store: at quit the toolkit hands nothing to a clipboard manager.
    if (!gtk_clipboard_set_with_data(clipboard, targets.table, static_cast<guint>(targets.count), Give, Clear, copied))
        delete copied;
}

// Puts the view's selection on the clipboard; false when nothing is selected.
bool Copy(GtkTextView* view)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter from, to;
    if (!gtk_text_buffer_get_selection_bounds(buffer, &from, &to))
        return false;
    PutOnClipboard(GTK_WIDGET(view), gtk_text_buffer_get_text(buffer, &from, &to, FALSE));
    return true;
}

// A field's copy and cut: its selection goes to the clipboard as the editor's does. A field that hides its text
// (a password) gives nothing, as the toolkit's own copy does.
bool CopyField(GtkEntry* entry)
{
    gint from = 0, to = 0;
    if (!gtk_entry_get_visibility(entry) || !gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &from, &to))
        return false;
    PutOnClipboard(GTK_WIDGET(entry), gtk_editable_get_chars(GTK_EDITABLE(entry), from, to));
    return true;
}

void FieldCopy(GtkEntry* entry)
{
    CopyField(entry);
}

void FieldCut(GtkEntry* entry)
{
    if (gtk_editable_get_editable(GTK_EDITABLE(entry)) && CopyField(entry))
        gtk_editable_delete_selection(GTK_EDITABLE(entry));
}

// What a drag out of the view carries besides the text: the hint, asked for under its own target.
const guint kHintInfo = 0x5ec7e7;

void OnDragDataGet(GtkWidget* view, GdkDragContext*, GtkSelectionData* data, guint info, guint, gpointer)
{
    if (info != kHintInfo)
        return;
    GiveHint(data);
    g_signal_stop_emission_by_name(view, "drag-data-get");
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

GtkClipboard* Primary(GtkTextView* view)
{
    return gtk_widget_get_clipboard(GTK_WIDGET(view), GDK_SELECTION_PRIMARY);
}

// The primary selection (what a middle click pastes) is the view's selection as it is when asked for, with the
// hint. Unlike the toolkit's own, the view keeps its selection when another window takes the primary selection:
// a message box or a dialog's field that selects its text must not take a found match away.
void GivePrimary(GtkClipboard*, GtkSelectionData* data, guint info, gpointer owner)
{
    if (info == 1)
    {
        GiveHint(data);
        return;
    }
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(owner));
    GtkTextIter from, to;
    if (!gtk_text_buffer_get_selection_bounds(buffer, &from, &to))
        return;
    const GtkText text(gtk_text_buffer_get_text(buffer, &from, &to, FALSE));
    gtk_selection_data_set_text(data, text.data(), static_cast<gint>(text.size()));
}

void KeepSelection(GtkClipboard*, gpointer)
{
}

void OfferPrimary(GtkTextView* view)
{
    if (!gtk_widget_get_realized(GTK_WIDGET(view)))
        return;
    GtkClipboard* primary = Primary(view);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    bool owned = gtk_clipboard_get_owner(primary) == G_OBJECT(view);
    if (gtk_text_buffer_get_has_selection(buffer))
    {
        if (owned)
            return;
        Targets targets;
        gtk_clipboard_set_with_owner(primary, targets.table, static_cast<guint>(targets.count), GivePrimary,
                                     KeepSelection, G_OBJECT(view));
    }
    else if (owned)
    {
        gtk_clipboard_clear(primary);
    }
}

void OnMarkSet(GtkTextBuffer* buffer, GtkTextIter*, GtkTextMark* mark, GtkTextView* view)
{
    if (mark == gtk_text_buffer_get_insert(buffer) || mark == gtk_text_buffer_get_selection_bound(buffer))
        OfferPrimary(view);
}

// The view hands its buffer to the primary selection whenever it is realized or shows another buffer, and takes
// it back when unrealized or showing another: it is taken back here at once, and given again just before the
// view takes it back itself.
void TakeBackPrimary(GtkTextView* view)
{
    if (gtk_widget_get_realized(GTK_WIDGET(view)))
        gtk_text_buffer_remove_selection_clipboard(gtk_text_view_get_buffer(view), Primary(view));
}

void OnRealize(GtkWidget* view, gpointer)
{
    TakeBackPrimary(GTK_TEXT_VIEW(view));
}

void OnUnrealize(GtkWidget* view, gpointer)
{
    gtk_text_buffer_add_selection_clipboard(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), Primary(GTK_TEXT_VIEW(view)));
}

void OnBufferShown(GObject* view, GParamSpec*, gpointer)
{
    TakeBackPrimary(GTK_TEXT_VIEW(view));
}
}

void KeepClipboardSecret(GtkTextView* view)
{
    // Every field of the program (find, replace, go to line, the choosers') copies the same way: its class's own
    // copy and cut are ours from the first editor on.
    static bool fields = [] {
        auto* entries = static_cast<GtkEntryClass*>(g_type_class_ref(GTK_TYPE_ENTRY));
        entries->copy_clipboard = FieldCopy;
        entries->cut_clipboard = FieldCut;
        return true;
    }();
    (void)fields;
    gtk_target_list_add(gtk_text_buffer_get_copy_target_list(gtk_text_view_get_buffer(view)),
                        gdk_atom_intern_static_string(kSecretHintTarget), 0, kHintInfo);
    g_signal_connect(view, "drag-data-get", G_CALLBACK(OnDragDataGet), nullptr);
    g_signal_connect(view, "copy-clipboard", G_CALLBACK(OnCopy), nullptr);
    g_signal_connect(view, "cut-clipboard", G_CALLBACK(OnCut), nullptr);
    g_signal_connect_after(view, "realize", G_CALLBACK(OnRealize), nullptr);
    g_signal_connect(view, "unrealize", G_CALLBACK(OnUnrealize), nullptr);
    g_signal_connect_after(view, "notify::buffer", G_CALLBACK(OnBufferShown), nullptr);
    TakeBackPrimary(view);
    g_signal_connect_after(gtk_text_view_get_buffer(view), "mark-set", G_CALLBACK(OnMarkSet), view);
}

namespace
{
// The clipboard says when its owner changes; only then is it asked whether it holds text. Asking it on every
// menu update would send a request each time.
struct ClipboardWatch
{
    bool hasText = false;

    static ClipboardWatch& Get()
    {
        static ClipboardWatch* watch = [] {
            auto* w = new ClipboardWatch;
            GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
            g_signal_connect(clipboard, "owner-change", G_CALLBACK(OwnerChanged), w);
            Ask(clipboard, w);
            return w;
        }();
        return *watch;
    }

    static void Ask(GtkClipboard* clipboard, ClipboardWatch* w)
    {
        gtk_clipboard_request_targets(clipboard, Answered, w);
    }
    static void OwnerChanged(GtkClipboard* clipboard, GdkEvent*, gpointer w)
    {
        Ask(clipboard, static_cast<ClipboardWatch*>(w));
    }
    static void Answered(GtkClipboard*, GdkAtom* atoms, gint count, gpointer w)
    {
        static_cast<ClipboardWatch*>(w)->hasText = count > 0 && gtk_targets_include_text(atoms, count);
    }
};
}

bool ClipboardHasText()
{
    return ClipboardWatch::Get().hasText;
}

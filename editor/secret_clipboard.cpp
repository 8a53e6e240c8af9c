#include "editor/secret_clipboard.h"
#include "editor/secret_hint.h"
#include "core/secret.h"
#include "editor/gtk_text.h"

#include <cstring>


namespace
{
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
        SecretTargets targets;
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
    // Every field of the program copies, selects and drags the same way, from the first editor on.
    static bool fields = (KeepFieldsSecret(), true);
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

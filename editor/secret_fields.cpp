// The program's single-line fields (find, replace, go to line, the choosers') hand text to other programs as
// the editor does: copied, cut, selected (what a middle click pastes) and dragged out, always with the hint that
// keeps clipboard managers from keeping it. A field that hides its text (a password) gives nothing of it.
#include "editor/gtk_text.h"
#include "editor/secret_hint.h"

namespace
{
bool Shows(GtkEntry* entry)
{
    return gtk_entry_get_visibility(entry);
}

bool CopyField(GtkEntry* entry)
{
    gint from = 0, to = 0;
    if (!Shows(entry) || !gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &from, &to))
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

// The primary selection: the field's selected text as it is when asked for, with the hint.
void GivePrimary(GtkClipboard*, GtkSelectionData* data, guint info, gpointer owner)
{
    if (info == 1)
    {
        GiveHint(data);
        return;
    }
    GtkEditable* field = GTK_EDITABLE(owner);
    gint from = 0, to = 0;
    if (!gtk_editable_get_selection_bounds(field, &from, &to))
        return;
    const GtkText text(gtk_editable_get_chars(field, from, to));
    gtk_selection_data_set_text(data, text.data(), static_cast<gint>(text.size()));
}

// As the toolkit's own does: a field lets its selection go when another takes the primary selection.
void PrimaryTaken(GtkClipboard*, gpointer owner)
{
    GtkEditable* field = GTK_EDITABLE(owner);
    const gint at = gtk_editable_get_position(field);
    gtk_editable_select_region(field, at, at);
}

const char kReclaiming[] = "quorvelle-primary-pending";

// GTK offers a field's selection as the primary selection without the hint: the offer is made again with it, the
// field staying the owner. Done before the display's next events are handled, so no other program asks first.
gboolean Reclaim(gpointer data)
{
    auto* entry = GTK_ENTRY(data);
    g_object_set_data(G_OBJECT(entry), kReclaiming, nullptr);
    // A field taken out of its window meanwhile (a chooser closing) has no display to offer anything on.
    GtkClipboard* primary = gtk_widget_has_screen(GTK_WIDGET(entry))
                                ? gtk_widget_get_clipboard(GTK_WIDGET(entry), GDK_SELECTION_PRIMARY)
                                : nullptr;
    gint from = 0, to = 0;
    if (primary && Shows(entry) && gtk_clipboard_get_owner(primary) == G_OBJECT(entry) &&
        gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &from, &to))
    {
        SecretTargets targets;
        gtk_clipboard_set_with_owner(primary, targets.table, static_cast<guint>(targets.count), GivePrimary,
                                     PrimaryTaken, G_OBJECT(entry));
    }
    g_object_unref(entry);
    return G_SOURCE_REMOVE;
}

void ReclaimSoon(GtkWidget* entry)
{
    if (g_object_get_data(G_OBJECT(entry), kReclaiming))
        return;
    g_object_set_data(G_OBJECT(entry), kReclaiming, GINT_TO_POINTER(1));
    g_idle_add_full(G_PRIORITY_HIGH, Reclaim, g_object_ref(entry), nullptr);
}

void SelectionMoved(GObject* entry, GParamSpec*, gpointer)
{
    ReclaimSoon(GTK_WIDGET(entry));
}

// A drag of the field's selected text, started here instead of by GTK, whose drag offers no hint.
struct DragStart
{
    bool armed = false;
    gdouble x = 0, y = 0;
};
const char kDragStart[] = "quorvelle-drag-start";

DragStart& StartOf(GtkWidget* entry)
{
    return *static_cast<DragStart*>(g_object_get_data(G_OBJECT(entry), kDragStart));
}

// Whether a press at x (of the event's window) falls on the field's selected text.
bool OnSelection(GtkEntry* entry, GdkEventButton* event)
{
    gint from = 0, to = 0;
    if (!Shows(entry) || !gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &from, &to))
        return false;
    // The press comes in the window of the text area, or of the field itself.
    GdkRectangle area;
    gtk_entry_get_text_area(entry, &area);
    const double x = event->x + (event->window == gtk_widget_get_window(GTK_WIDGET(entry)) ? 0 : area.x);
    gint layoutX = 0, layoutY = 0;
    gtk_entry_get_layout_offsets(entry, &layoutX, &layoutY);
    PangoLayout* layout = gtk_entry_get_layout(entry);
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout, static_cast<int>((x - layoutX) * PANGO_SCALE), 0, &index, &trailing);
    const gint at = gtk_entry_layout_index_to_text_index(entry, index);
    const gchar* text = gtk_entry_get_text(entry);
    const glong character = g_utf8_pointer_to_offset(text, text + at);
    return character >= from && character < to;
}

gboolean Pressed(GtkWidget* entry, GdkEventButton* event, gpointer)
{
    DragStart& start = StartOf(entry);
    start.armed = event->type == GDK_BUTTON_PRESS && event->button == 1 &&
                  !(event->state & gtk_accelerator_get_default_mod_mask()) && OnSelection(GTK_ENTRY(entry), event);
    start.x = event->x;
    start.y = event->y;
    return FALSE;
}

gboolean Released(GtkWidget* entry, GdkEventButton*, gpointer)
{
    StartOf(entry).armed = false;
    // A selection made with the mouse is offered when the button goes up.
    ReclaimSoon(entry);
    return FALSE;
}

gboolean Moved(GtkWidget* entry, GdkEventMotion* event, gpointer)
{
    DragStart& start = StartOf(entry);
    if (!start.armed || !(event->state & GDK_BUTTON1_MASK) ||
        !gtk_drag_check_threshold(entry, static_cast<gint>(start.x), static_cast<gint>(start.y),
                                  static_cast<gint>(event->x), static_cast<gint>(event->y)))
        return FALSE;
    start.armed = false;
    SecretTargets targets(kHintInfo);
    GtkTargetList* list = gtk_target_list_new(targets.table, static_cast<guint>(targets.count));
    const auto actions = gtk_editable_get_editable(GTK_EDITABLE(entry)) ? GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE)
                                                                          : GDK_ACTION_COPY;
    gtk_drag_begin_with_coordinates(entry, list, actions, 1, reinterpret_cast<GdkEvent*>(event),
                                    static_cast<gint>(start.x), static_cast<gint>(start.y));
    gtk_target_list_unref(list);
    // GTK's own drag does not start.
    return TRUE;
}

void DataGet(GtkWidget* entry, GdkDragContext*, GtkSelectionData* data, guint info, guint, gpointer)
{
    if (info != kHintInfo)
        return;  // the text: the field's own handler gives its selection
    GiveHint(data);
    g_signal_stop_emission_by_name(entry, "drag-data-get");
}

// Each field is taken over once, when it is first realized.
gboolean Realized(GSignalInvocationHint*, guint, const GValue* values, gpointer)
{
    auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
    if (!GTK_IS_ENTRY(widget) || g_object_get_data(G_OBJECT(widget), kDragStart))
        return TRUE;
    g_object_set_data_full(G_OBJECT(widget), kDragStart, new DragStart,
                           [](gpointer start) { delete static_cast<DragStart*>(start); });
    g_signal_connect(widget, "notify::selection-bound", G_CALLBACK(SelectionMoved), nullptr);
    g_signal_connect(widget, "notify::cursor-position", G_CALLBACK(SelectionMoved), nullptr);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(Pressed), nullptr);
    g_signal_connect_after(widget, "button-release-event", G_CALLBACK(Released), nullptr);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(Moved), nullptr);
    g_signal_connect(widget, "drag-data-get", G_CALLBACK(DataGet), nullptr);
    ReclaimSoon(widget);
    return TRUE;
}
}

void KeepFieldsSecret()
{
    auto* entries = static_cast<GtkEntryClass*>(g_type_class_ref(GTK_TYPE_ENTRY));
    entries->copy_clipboard = FieldCopy;
    entries->cut_clipboard = FieldCut;
    g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, Realized, nullptr, nullptr);
}

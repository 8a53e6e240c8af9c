#pragma once
// What the editor and the program's fields share when they hand text to other programs: the targets that carry
// the secret hint, the hint itself, and the clipboard's own copy of what was copied.

#include <gtk/gtk.h>

// The info under which a drag's hint is asked for.
extern const guint kHintInfo;

// The text targets (info 0) and the hint's (info hintInfo) as a table for GTK.
struct SecretTargets
{
    GtkTargetEntry* table = nullptr;
    gint count = 0;

    explicit SecretTargets(guint hintInfo = 1);
    ~SecretTargets() { gtk_target_table_free(table, count); }
    SecretTargets(const SecretTargets&) = delete;
    SecretTargets& operator=(const SecretTargets&) = delete;
};

// Answers a request for the hint.
void GiveHint(GtkSelectionData* data);

// Puts text (the toolkit's, wiped and freed here) on the clipboard of widget's display, with the hint.
void PutOnClipboard(GtkWidget* widget, gchar* handed);

// Every field of the program (find, replace, go to line, the choosers') copies and cuts as the editor does, and
// what it selects or drags out carries the hint too.
void KeepFieldsSecret();

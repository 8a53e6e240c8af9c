/*
 * Hands GTK's text to TextPiece with g_free to release it; null counts as zero bytes.
 */
#include "editor/gtk_text.h"

#include <cstring>
#include <glib.h>

namespace
{
void GtkFree(char* text)
{
    g_free(text);
}
}

GtkText::GtkText(char* text, size_t bytes) : TextPiece(text, bytes, GtkFree) {}

GtkText::GtkText(char* text) : GtkText(text, text ? strlen(text) : 0) {}

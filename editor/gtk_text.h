#pragma once
// Text that GTK handed out (g_malloc'ed UTF-8): owned here, wiped and freed when it goes.

#include "core/secret.h"

#include <cstddef>

class GtkText : public TextPiece
{
public:
    GtkText() = default;
    // Takes text, of bytes bytes, from GTK.
    GtkText(char* text, size_t bytes);
    // Takes a NUL-terminated text from GTK.
    explicit GtkText(char* text);
};

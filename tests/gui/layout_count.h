#pragma once
// Counts the texts of at least some bytes that GTK hands to Pango to lay out: each is one layout of a paragraph
// that long. The test program exports pango_layout_set_text, so the toolkit's calls pass through here.
#include <cstddef>

// Starts counting afresh, texts of bytes or more.
void CountLayoutsFrom(size_t bytes);
int LayoutsCounted();

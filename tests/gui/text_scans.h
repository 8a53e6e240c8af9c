#pragma once
// Counts the bytes GTK reads to count characters (g_utf8_strlen): work that grows with the text it is asked about.
// The test program exports g_utf8_strlen, so the toolkit's calls pass through here.
#include <cstddef>

// Starts counting afresh.
void CountTextScans();
size_t BytesScanned();

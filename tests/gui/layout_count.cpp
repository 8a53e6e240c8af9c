/*
 * Defines pango_layout_set_text in the test program itself, tallies the calls whose text reaches a
 * byte threshold, then hands every call on unchanged to the next definition, found with dlsym.
 */
#include "layout_count.h"

#include <cstring>
#include <dlfcn.h>
#include <limits>
#include <pango/pango.h>

namespace
{
// At the largest size_t practically nothing counts until CountLayoutsFrom lowers it.
size_t g_from = std::numeric_limits<size_t>::max();
int g_counted = 0;
}

void CountLayoutsFrom(size_t bytes)
{
    g_from = bytes;
    g_counted = 0;
}

int LayoutsCounted()
{
    return g_counted;
}

extern "C" void pango_layout_set_text(PangoLayout* layout, const char* text, int length)
{
    using SetText = void (*)(PangoLayout*, const char*, int);
    static SetText pango = reinterpret_cast<SetText>(dlsym(RTLD_NEXT, "pango_layout_set_text"));
    // A negative length means the text runs to its null byte.
    size_t bytes = length >= 0 ? static_cast<size_t>(length) : (text ? std::strlen(text) : 0);
    if (bytes >= g_from)
        ++g_counted;
    pango(layout, text, length);
}

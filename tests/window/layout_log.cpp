// Preloaded into the program by a window test: each text of at least QUORVELLE_LAYOUT_FROM bytes that GTK hands
// to Pango to lay out adds a line with its size to the file QUORVELLE_LAYOUT_LOG. Each is one layout of a
// paragraph that long.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pango/pango.h>

extern "C" void pango_layout_set_text(PangoLayout* layout, const char* text, int length)
{
    using SetText = void (*)(PangoLayout*, const char*, int);
    static SetText pango = reinterpret_cast<SetText>(dlsym(RTLD_NEXT, "pango_layout_set_text"));
    const char* from = std::getenv("QUORVELLE_LAYOUT_FROM");
    const char* log = std::getenv("QUORVELLE_LAYOUT_LOG");
    size_t bytes = length >= 0 ? static_cast<size_t>(length) : (text ? std::strlen(text) : 0);
    if (from && log && bytes >= std::strtoull(from, nullptr, 10))
        if (FILE* f = std::fopen(log, "a"))
        {
            std::fprintf(f, "%zu\n", bytes);
            std::fclose(f);
        }
    pango(layout, text, length);
}

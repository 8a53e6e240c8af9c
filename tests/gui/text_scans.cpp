/*
 * Defines g_utf8_strlen in GLib's place, adding each call's length to a running total before
 * passing the call on.
 */
#include "text_scans.h"

#include <cstring>
#include <dlfcn.h>
#include <glib.h>

namespace
{
size_t g_scanned = 0;
}

void CountTextScans()
{
    g_scanned = 0;
}

size_t BytesScanned()
{
    return g_scanned;
}

extern "C" glong g_utf8_strlen(const gchar* p, gssize max)
{
    using Strlen = glong (*)(const gchar*, gssize);
    // RTLD_NEXT looks past this definition, which would otherwise call itself.
    static Strlen glib = reinterpret_cast<Strlen>(dlsym(RTLD_NEXT, "g_utf8_strlen"));
    g_scanned += max >= 0 ? static_cast<size_t>(max) : (p ? std::strlen(p) : 0);
    return glib(p, max);
}

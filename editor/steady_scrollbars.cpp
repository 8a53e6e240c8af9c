/*
 * Installs one style sheet for the whole screen on the first call, then gives each widget passed
 * in the class its rule matches, so other scrollbars keep their transitions.
 */
#include "editor/steady_scrollbars.h"

namespace
{
constexpr const char* kClass = "quorvelle-text";
constexpr const char* kStyle =
    ".quorvelle-text scrollbar, .quorvelle-text scrollbar slider { transition: none; }";
}

void KeepScrollbarsSteady(GtkWidget* scrolled)
{
    // One style sheet for the screen, below the user's own priority.
    static const bool installed = [] {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, kStyle, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // The screen holds its own reference, so the style outlives this one.
        g_object_unref(provider);
        return true;
    }();
    (void)installed;
    gtk_style_context_add_class(gtk_widget_get_style_context(scrolled), kClass);
}

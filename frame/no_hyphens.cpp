// Soft-wrapped lines show exactly the characters of the text. Pango adds a hyphen where it breaks a line inside
// a word, and someone reading a key or a password off the screen would copy it too. GTK 3's text view offers no
// way to ask for breaks without hyphens, so every layout's attributes pass through here on their way to Pango
// and gain "insert no hyphens". The program exports this function, so the toolkit's calls arrive here first.
#include <dlfcn.h>
#include <pango/pango.h>

extern "C" void pango_layout_set_attributes(PangoLayout* layout, PangoAttrList* attrs)
{
    using SetAttributes = void (*)(PangoLayout*, PangoAttrList*);
    static SetAttributes pango = reinterpret_cast<SetAttributes>(dlsym(RTLD_NEXT, "pango_layout_set_attributes"));
    PangoAttrList* own = attrs ? pango_attr_list_copy(attrs) : pango_attr_list_new();
    pango_attr_list_insert(own, pango_attr_insert_hyphens_new(FALSE));
    pango(layout, own);
    pango_attr_list_unref(own);
}

// Soft-wrapped lines show exactly the characters of the text. Pango adds a hyphen where it breaks a line inside
// a word, and someone reading a key or a password off the screen would copy it too. GTK 3's text view offers no
// way to ask for breaks without hyphens, so every layout's attributes pass through here on their way to Pango
// and gain "insert no hyphens". The program exports this function, so the toolkit's calls arrive here first.
//
// Any attribute sends Pango down a slower path for the whole paragraph (a seventh of the time to page through a
// long text). The text view gives each paragraph's layout its text and width first, so there a paragraph gets
// the attribute only where a break inside a word could happen: some run of characters without a space could be
// wider than the line. Wrapping by characters breaks inside words that would fit, and a layout with no text yet
// may be given it later: these always get it. A layout with no width breaks no line (the text view's, wrap
// off); whenever a layout with text gets a width, as a label gives its own, its attributes are looked at again.
#include "core/word_runs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pango/pangocairo.h>

namespace
{
// No glyph of a script Pango hyphenates comes near this many ems wide.
constexpr long long kWidestGlyphInEms = 4;

// A size in Pango units of device pixels.
long long DeviceSize(const PangoFontDescription* font, double dpi)
{
    if (!(pango_font_description_get_set_fields(font) & PANGO_FONT_MASK_SIZE))
        return 0;
    long long size = pango_font_description_get_size(font);
    return pango_font_description_get_size_is_absolute(font) ? size : static_cast<long long>(size * dpi / 72);
}

// The text view marks each run it draws with its colours in an attribute of its own, which only its drawing reads.
bool OnlyColours(PangoAttrType type)
{
    const char* name = pango_attr_type_get_name(type);
    return name && std::strcmp(name, "GtkTextAttrAppearance") == 0;
}

struct Largest
{
    long long size;  // 0 once an attribute could widen the text by more than its size tells
    double dpi;
};

// Looks at one of the layout's attributes where it lies in the list, never copying it; never takes it out.
gboolean Widen(PangoAttribute* attr, gpointer data)
{
    auto* largest = static_cast<Largest*>(data);
    if (largest->size == 0)
        return FALSE;
    // Types that libraries register lie outside the enumeration, so the type is read as a plain number.
    static_assert(sizeof(PangoAttrType) == sizeof(guint));
    guint type;
    std::memcpy(&type, &attr->klass->type, sizeof type);
    switch (type)
    {
    case PANGO_ATTR_FONT_DESC:
        largest->size = std::max(largest->size, DeviceSize(reinterpret_cast<PangoAttrFontDesc*>(attr)->desc,
                                                           largest->dpi));
        break;
    case PANGO_ATTR_SIZE:
        largest->size = std::max(largest->size, static_cast<long long>(reinterpret_cast<PangoAttrSize*>(attr)->size *
                                                                       largest->dpi / 72));
        break;
    case PANGO_ATTR_ABSOLUTE_SIZE:
        largest->size = std::max(largest->size, static_cast<long long>(reinterpret_cast<PangoAttrSize*>(attr)->size));
        break;
    case PANGO_ATTR_LANGUAGE:
    case PANGO_ATTR_FAMILY:
    case PANGO_ATTR_STYLE:
    case PANGO_ATTR_WEIGHT:
    case PANGO_ATTR_VARIANT:
    case PANGO_ATTR_STRETCH:
    case PANGO_ATTR_FOREGROUND:
    case PANGO_ATTR_BACKGROUND:
    case PANGO_ATTR_UNDERLINE:
    case PANGO_ATTR_UNDERLINE_COLOR:
    case PANGO_ATTR_STRIKETHROUGH:
    case PANGO_ATTR_STRIKETHROUGH_COLOR:
    case PANGO_ATTR_FALLBACK:
    case PANGO_ATTR_FOREGROUND_ALPHA:
    case PANGO_ATTR_BACKGROUND_ALPHA:
        break;
    default:
        if (!OnlyColours(static_cast<PangoAttrType>(type)))
            largest->size = 0;
    }
    return FALSE;
}

// The largest font size the layout's text may take, in Pango units of device pixels; 0 when an attribute could
// widen the text by more than its size tells. The text view lays out every paragraph with attributes of its
// own: they are looked at in place, as a copy of each would cost more than the rest of this check.
long long LargestFontSize(PangoLayout* layout, PangoAttrList* attrs)
{
    PangoContext* context = pango_layout_get_context(layout);
    double dpi = pango_cairo_context_get_resolution(context);
    if (dpi <= 0)
        dpi = 96;
    Largest largest = {0, dpi};
    if (const PangoFontDescription* font = pango_layout_get_font_description(layout))
        largest.size = DeviceSize(font, dpi);
    if (const PangoFontDescription* font = pango_context_get_font_description(context))
        largest.size = std::max(largest.size, DeviceSize(font, dpi));
    if (attrs && largest.size)
    {
        // Nothing is taken out, so no list comes back.
        PangoAttrList* taken = pango_attr_list_filter(attrs, Widen, &largest);
        if (taken)
            pango_attr_list_unref(taken);
    }
    return largest.size;
}

bool MayBreakInsideAWord(PangoLayout* layout, PangoAttrList* attrs)
{
    long long width = pango_layout_get_width(layout);
    const char* text = pango_layout_get_text(layout);
    if (!*text || pango_layout_get_wrap(layout) == PANGO_WRAP_CHAR)
        return true;
    if (width < 0)
        return false;
    width -= std::abs(pango_layout_get_indent(layout));
    long long size = LargestFontSize(layout, attrs);
    return size == 0 || width < 0 ||
           RunLongerThan(text, std::strlen(text), static_cast<size_t>(width / (kWidestGlyphInEms * size)));
}

// Whether "insert no hyphens" already holds for the whole of the layout's text.
gboolean NoHyphensThroughout(PangoAttribute* attr, gpointer data)
{
    if (attr->klass->type == PANGO_ATTR_INSERT_HYPHENS && !reinterpret_cast<PangoAttrInt*>(attr)->value &&
        attr->start_index == 0 && attr->end_index == PANGO_ATTR_INDEX_TO_TEXT_END)
        *static_cast<bool*>(data) = true;
    return FALSE;
}

bool GuardedThroughout(PangoAttrList* attrs)
{
    bool guarded = false;
    if (attrs)
    {
        // Nothing is taken out, so no list comes back.
        PangoAttrList* taken = pango_attr_list_filter(attrs, NoHyphensThroughout, &guarded);
        if (taken)
            pango_attr_list_unref(taken);
    }
    return guarded;
}

using SetAttributes = void (*)(PangoLayout*, PangoAttrList*);
using SetWidth = void (*)(PangoLayout*, int);

SetAttributes Pangos(SetAttributes)
{
    static const auto pango = reinterpret_cast<SetAttributes>(dlsym(RTLD_NEXT, "pango_layout_set_attributes"));
    return pango;
}

SetWidth Pangos(SetWidth)
{
    static const auto pango = reinterpret_cast<SetWidth>(dlsym(RTLD_NEXT, "pango_layout_set_width"));
    return pango;
}
}

extern "C" void pango_layout_set_attributes(PangoLayout* layout, PangoAttrList* attrs)
{
    SetAttributes pango = Pangos(SetAttributes{});
    if (!MayBreakInsideAWord(layout, attrs))
    {
        pango(layout, attrs);
        return;
    }
    PangoAttrList* own = attrs ? pango_attr_list_copy(attrs) : pango_attr_list_new();
    pango_attr_list_insert(own, pango_attr_insert_hyphens_new(FALSE));
    pango(layout, own);
    pango_attr_list_unref(own);
}

extern "C" void pango_layout_set_width(PangoLayout* layout, int width)
{
    Pangos(SetWidth{})(layout, width);
    // Attributes judged without this width may let a word break here. The text view gives its width before any
    // text or attributes, so its paragraphs are judged once.
    if (width >= 0 && *pango_layout_get_text(layout) && !GuardedThroughout(pango_layout_get_attributes(layout)))
        pango_layout_set_attributes(layout, pango_layout_get_attributes(layout));
}

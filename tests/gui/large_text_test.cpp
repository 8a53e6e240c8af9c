// Every dialog shows the whole of each label and field at the desktop's text and window scales. The suite runs
// these once as the display is, and again under larger text (GDK_DPI_SCALE) and a window scale of 2 (GDK_SCALE):
// see tests/CMakeLists.txt.
#include "dialogs/about_dialog.h"
#include "dialogs/jump_dialog.h"
#include "dialogs/password_dialogs.h"
#include "dialogs/whole_text.h"
#include "gui_support.h"

#include <set>
#include <vector>

namespace
{
struct Cut
{
    std::string what;
    GtkAllocation shown;
    int wantedWidth, wantedHeight;
};

std::string Describe(GtkWidget* widget)
{
    std::string name = G_OBJECT_TYPE_NAME(widget);
    if (GTK_IS_LABEL(widget))
        name += std::string(" \"") + gtk_label_get_text(GTK_LABEL(widget)) + "\"";
    else if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)))
        name += std::string(" \"") + gtk_button_get_label(GTK_BUTTON(widget)) + "\"";
    return name;
}

// What a widget's text needs: a label, its text as laid out; a field, its text's height within its border and
// padding; a button, the least GTK would give it for its label, whatever size the program asked for.
void Wanted(GtkWidget* widget, int& width, int& height)
{
    if (GTK_IS_LABEL(widget))
    {
        pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(widget)), &width, &height);
        return;
    }
    if (GTK_IS_ENTRY(widget))
    {
        // Laid out with a character, as a typed password's dots are.
        PangoLayout* layout = gtk_widget_create_pango_layout(widget, "\xe2\x97\x8f\xe6\xbc\xa2g");
        pango_layout_get_pixel_size(layout, &width, &height);
        g_object_unref(layout);
        GtkStyleContext* style = gtk_widget_get_style_context(widget);
        GtkBorder padding, border;
        gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
        gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
        width = 0;
        height += padding.top + padding.bottom + border.top + border.bottom;
        return;
    }
    const wxSize least = NaturalSize(widget);
    width = least.x;
    height = least.y;
}

void Collect(GtkWidget* widget, std::vector<Cut>& cuts, std::set<int>& buttonHeights)
{
    if (!gtk_widget_get_mapped(widget))
        return;
    if (GTK_IS_LABEL(widget) || GTK_IS_ENTRY(widget) || GTK_IS_BUTTON(widget))
    {
        GtkAllocation shown;
        gtk_widget_get_allocation(widget, &shown);
        int width = 0, height = 0;
        Wanted(widget, width, height);
        if (shown.width < width || shown.height < height)
            cuts.push_back({Describe(widget), shown, width, height});
        if (GTK_IS_BUTTON(widget) && !GTK_IS_TOGGLE_BUTTON(widget))
            buttonHeights.insert(shown.height);
    }
    if (GTK_IS_CONTAINER(widget))
    {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child; child = child->next)
            Collect(GTK_WIDGET(child->data), cuts, buttonHeights);
        g_list_free(children);
    }
}

// Shows dialog (without a modal loop) and checks that nothing in it is cut and its buttons are of one height.
void ExpectWhole(wxTopLevelWindow* dialog)
{
    SCOPED_TRACE(dialog->GetTitle().utf8_string());
    dialog->Show();
    ASSERT_TRUE(WaitFor([&] { return dialog->IsShownOnScreen(); }));
    Idle();
    std::vector<Cut> cuts;
    std::set<int> buttonHeights;
    Collect(dialog->GetHandle(), cuts, buttonHeights);
    for (const Cut& cut : cuts)
        ADD_FAILURE() << cut.what << " shown " << cut.shown.width << "x" << cut.shown.height << ", needs "
                      << cut.wantedWidth << "x" << cut.wantedHeight;
    EXPECT_EQ(buttonHeights.size(), 1u) << "buttons of " << buttonHeights.size() << " heights";
    dialog->Hide();
}
}

// Run again by the suite at other text and window scales (tests/CMakeLists.txt).
class DialogScaleTest : public FrameTest
{
};

TEST_F(DialogScaleTest, EveryDialogShowsItsWholeText)
{
    const wxString path = U("/home/ユーザー/秘密のメモ.txts");
    {
        PasswordDialog1 save(path);
        ExpectWhole(&save);
    }
    {
        PasswordDialog2 open(path);
        ExpectWhole(&open);
    }
    {
        JumpDialog jump;
        ExpectWhole(&jump);
    }
    {
        AboutDialog about;
        ExpectWhole(&about);
    }
    for (const char* item : {"mi_find", "mi_replace"})
    {
        Menu(item);
        ASSERT_TRUE(WaitFor([&] { return FindDialog() != nullptr; }));
        ExpectWhole(FindDialog());
        Send(wxEVT_FIND_CLOSE);
    }
}

// Run under the test command's C.UTF-8 and again under ja_JP.UTF-8.
#include "dialogs/jump_dialog.h"
#include "dialogs/password_dialogs.h"
#include "gui_support.h"
#include "sealed/sealed.h"
#include "../unit/sealed_support.h"

#include <clocale>
#include <gtk/gtk.h>
#include <wx/datetime.h>
#include <algorithm>
#include <vector>

namespace
{
bool Japanese()
{
    return wxString(setlocale(LC_MESSAGES, nullptr)).StartsWith("ja");
}
}

TEST(LocaleTest, TheToolkitsDialogsSpeakOurWordsAndGtksItsOwnLanguage)
{
    // The find dialog is the toolkit's, in the catalogue's words with a key for each control, whatever the
    // desktop's language, from the first moment of the run.
    auto frame = std::make_unique<MyFrame>();
    frame->ShowFindDialog(true);
    auto* dialog = dynamic_cast<wxDialog*>(wxWindow::FindWindowByLabel(Text("replace"), frame.get()));
    ASSERT_NE(dialog, nullptr);
    std::vector<wxString> labels;
    for (wxWindow* child : dialog->GetChildren())
        if (!dynamic_cast<wxTextCtrl*>(child))
            labels.push_back(child->GetLabel());
    for (const char* key : {"find_what", "replace_with", "find_match_case", "find_direction", "find_button",
                            "replace_button", "replace_all_button", "cancel_button"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), Text(key)), labels.end()) << key;
    dialog->Destroy();
    // Our own dialogs' buttons have their keys too.
    PasswordDialog1 prompt("x");
    EXPECT_EQ(wxString::FromUTF8(gtk_button_get_label(GTK_BUTTON(prompt.button_cancel->GetHandle()))),
              U("キャンセル(_C)"));
    // GTK's own texts (its file chooser, its message boxes, the text area's menu) come with their translation.
    EXPECT_EQ(wxString::FromUTF8(g_dgettext("gtk30", "_Cancel")), U(Japanese() ? "キャンセル(_C)" : "_Cancel"));
}

TEST(LocaleTest, WhatIsOursDoesNotDependOnTheLanguage)
{
    // The catalogue stays Japanese on any desktop.
    EXPECT_EQ(Text("appname"), U("クオルヴェル"));
    EXPECT_EQ(wxDateTime(5, wxDateTime::Mar, 2013, 14, 7).Format(Text("fmt_datetime")), "14:07 2013/03/05");
    EXPECT_EQ(wxString::Format(Text("fmt_statusbar"), 12345, 6), U("12345 行、6 列"));
    JumpDialog jump;
    jump.text_line->SetValue("1234");
    EXPECT_EQ(jump.GetLineNumber(), 1234);

    // The same bytes open with the same password, a password beyond ASCII included.
    auto frame = std::make_unique<MyFrame>();
    ASSERT_TRUE(FrameAccess::Open(*frame, U(Vector("sealed_17.txts")), "pässwörd"));
    Bytes plain = ReadBytes(Vector("plain_17.bin"));
    EXPECT_EQ(ShownEditor(frame.get())->GetValue(), wxString::FromUTF8(reinterpret_cast<const char*>(plain.data()), plain.size()));
}

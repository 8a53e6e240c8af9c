// Run under the test command's C.UTF-8 and again under ja_JP.UTF-8.
#include "dialogs/jump_dialog.h"
#include "dialogs/toolkit_words.h"
#include "gui_support.h"
#include "sealed/sealed.h"
#include "../unit/sealed_support.h"

#include <clocale>
#include <gtk/gtk.h>
#include <wx/datetime.h>
#include <wx/stockitem.h>

namespace
{
bool Japanese()
{
    return wxString(setlocale(LC_MESSAGES, nullptr)).StartsWith("ja");
}
}

TEST(LocaleTest, StockButtonsAndTheToolkitsDialogsSpeakTheDesktopsLanguage)
{
    struct Label
    {
        int id;
        const char* english;
        const char* japanese;
    } labels[] = {
        {wxID_YES, "&Yes", "はい (&Y)"},
        {wxID_NO, "&No", "いいえ (&N)"},
        {wxID_CANCEL, "&Cancel", "キャンセル (&C)"},
    };
    UseToolkitWords();
    for (const Label& l : labels)
        EXPECT_EQ(wxGetStockLabel(l.id), U(Japanese() ? l.japanese : l.english)) << l.english;
    // GTK's own texts (its file chooser, the text area's menu) come with their translation.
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
    ASSERT_TRUE(frame->OpenWithPassword(U(Vector("sealed_17.txts")), "pässwörd"));
    Bytes plain = ReadBytes(Vector("plain_17.bin"));
    EXPECT_EQ(ShownEditor(frame.get())->GetValue(), wxString::FromUTF8(reinterpret_cast<const char*>(plain.data()), plain.size()));
}

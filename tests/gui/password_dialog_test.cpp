#include "dialogs/password_dialogs.h"
#include "dialogs/jump_dialog.h"
#include "gui_support.h"

#include <gtk/gtk.h>
#include <wx/display.h>


TEST(PasswordDialogs, LabelsNameTheFileAndFieldsAreMasked)
{
    const wxString path = U("/tmp/a folder/with spaces & more/秘密.txts");
    PasswordDialog1 save(path);
    EXPECT_EQ(save.GetTitle(), U("保存"));
    EXPECT_EQ(save.fmt_info->GetLabelText(), path + U("\nを暗号化するのに必要なパスワードを設定してください。"));
    for (wxTextCtrl* field : {save.text_password, save.text_password2})
    {
        EXPECT_TRUE(field->HasFlag(wxTE_PASSWORD));
        EXPECT_TRUE(field->IsEmpty());
    }
    EXPECT_EQ(save.button_ok->GetId(), wxID_OK);
    EXPECT_EQ(save.button_cancel->GetId(), wxID_CANCEL);
    EXPECT_EQ(save.GetDefaultItem(), save.button_ok);

    // Both labels put the path on its own line, then the request.
    PasswordDialog2 open(path);
    EXPECT_EQ(open.GetTitle(), U("開く"));
    EXPECT_EQ(open.fmt_info->GetLabelText(), path + U("\nを開くのに必要なパスワードを入力してください。"));
    EXPECT_TRUE(open.text_password->HasFlag(wxTE_PASSWORD));
    EXPECT_EQ(open.GetDefaultItem(), open.button_ok);

    // A name that would turn the instruction around is isolated within the line.
    const wxString turning = U("/tmp/\u202etxts.exe");
    PasswordDialog2 isolated(turning);
    EXPECT_EQ(isolated.fmt_info->GetLabelText(),
              U("\u2068") + turning + U("\u2069\nを開くのに必要なパスワードを入力してください。"));
}

// Spaces at either end and letters beyond ASCII must survive, as trimming or converting them would
// make a different password. An empty field gives an empty secret.
TEST(PasswordDialogs, EntriesAreReadAsTyped)
{
    PasswordDialog1 save("x");
    save.text_password->SetValue(U(" Pässwörd 秘密 "));
    save.text_password2->SetValue("other");
    EXPECT_TRUE(save.GetPassword() == Secret(" Pässwörd 秘密 "));
    EXPECT_TRUE(save.GetPassword2() == Secret("other"));
    PasswordDialog2 open("x");
    open.text_password->SetValue("");
    EXPECT_TRUE(open.GetPassword().empty());
}

TEST_F(FrameTest, PromptsSitCentredOverTheMainWindow)
{
    m_frame->SetSize(101, 77, 641, 479);
    ASSERT_TRUE(WaitFor([&] { return m_frame->GetScreenPosition().x != 0; }));  // the window manager moved it
    wxPoint pos = m_frame->GetScreenPosition();
    wxSize size = m_frame->GetSize();
    PasswordDialog2 prompt("/tmp/x.txts");
    CentreOver(&prompt, m_frame);
    wxSize own = prompt.GetSize();
    EXPECT_EQ(prompt.GetPosition(), wxPoint(pos.x + size.x / 2 - own.x / 2, pos.y + size.y / 2 - own.y / 2));
}

// The whole instruction stays visible: the label gets its best size and the dialog holds it.
TEST(PasswordDialogs, TheInstructionIsAlwaysWhole)
{
    std::string longJapanese;
    for (int i = 0; i < 16; ++i)
        longJapanese += "/とても長いフォルダの名前";
    const wxString paths[] = {
        "/tmp/a.txts",
        U("/home/ユーザー/秘密のメモ.txts"),
        U(longJapanese + "/メモ.txts"),
        "/tmp/" + wxString('x', 400) + ".txts",
        "/tmp/R&D/a && b.txts",
    };
    for (const wxString& path : paths)
    {
        SCOPED_TRACE(path.utf8_string());
        PasswordDialog1 save(path);
        PasswordDialog2 open(path);
        for (wxDialog* dialog : {static_cast<wxDialog*>(&save), static_cast<wxDialog*>(&open)})
        {
            wxStaticText* info = dialog == &save ? save.fmt_info : open.fmt_info;
            wxString label = info->GetLabelText();
            EXPECT_TRUE(label.EndsWith(dialog == &save ? U("\nを暗号化するのに必要なパスワードを設定してください。")
                                                      : U("\nを開くのに必要なパスワードを入力してください。")));
            wxString shown = label.BeforeFirst('\n');
            EXPECT_TRUE(shown == path || shown.Contains(wxString::FromUTF8("…")) || shown.Contains("...")) << shown;
            // On screen: the label lays out exactly its two lines, and has room for all of them.
            dialog->Show();
            EXPECT_TRUE(WaitFor([&] { return info->IsShownOnScreen() && info->GetSize().y > 1; }));
            PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(info->GetHandle()));
            EXPECT_EQ(pango_layout_get_line_count(layout), 2);
            int width = 0, height = 0;
            pango_layout_get_pixel_size(layout, &width, &height);
            EXPECT_GE(info->GetSize().x, width);
            EXPECT_GE(info->GetSize().y, height);
            // The path line starts where the field labels start and ends where the fields end.
            wxTextCtrl* field = dialog == &save ? save.text_password : open.text_password;
            EXPECT_EQ(info->GetPosition().x, field->GetPrevSibling()->GetPosition().x);
            EXPECT_EQ(info->GetRect().GetRight(), field->GetRect().GetRight());
            dialog->Hide();
            wxRect client(dialog->GetClientSize());
            EXPECT_TRUE(client.Contains(info->GetRect())) << info->GetRect().x << "," << info->GetRect().width;
            EXPECT_LE(dialog->GetSize().x, wxDisplay(dialog).GetClientArea().width);
        }
    }
}

TEST_F(FrameTest, AWidePromptStaysOnTheScreen)
{
    // A narrow window at the left edge pushes a centred wide prompt off the screen: one 1000 wide
    // would start at 0 + 200 - 500 = -300. KeepOnScreen comes after CentreOver to bring it back.
    m_frame->SetSize(0, 40, 400, 300);
    PasswordDialog2 prompt("/tmp/" + wxString('x', 400) + ".txts");
    CentreOver(&prompt, m_frame);
    KeepOnScreen(&prompt);
    wxRect screen = wxDisplay(&prompt).GetClientArea();
    EXPECT_TRUE(screen.Contains(prompt.GetRect())) << prompt.GetRect().x << " " << prompt.GetRect().width;
}

TEST(PasswordDialogs, ReturnInAnyFieldPressesOKAtOnce)
{
    // GTK presses the default button as an animation, its click coming a quarter second later: the click must
    // be there before the key's handling ends, and only once.
    PasswordDialog1 save("x");
    PasswordDialog2 open("x");
    JumpDialog jump;
    const std::pair<wxDialog*, wxTextCtrl*> fields[] = {
        {&save, save.text_password}, {&save, save.text_password2}, {&open, open.text_password}, {&jump, jump.text_line},
    };
    int clicks = 0;
    // The handler does not skip the event, so the dialog's own answer to OK does not follow and
    // the dialog stays up for the second count.
    for (wxDialog* dialog : {static_cast<wxDialog*>(&save), static_cast<wxDialog*>(&open), static_cast<wxDialog*>(&jump)})
        dialog->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) { clicks += event.GetId() == wxID_OK; });
    for (const auto& [dialog, field] : fields)
    {
        // The counter is shared by all the dialogs, and save is used for two fields, so each field
        // starts from zero.
        clicks = 0;
        dialog->Show();
        // Emitting a signal runs its handlers before returning, so the first check sees only what
        // happened while the key was handled.
        g_signal_emit_by_name(field->GetHandle(), "activate");
        EXPECT_EQ(clicks, 1) << field->GetName();
        Idle();  // a pressed button's timer would have clicked again by now
        EXPECT_EQ(clicks, 1) << field->GetName();
        dialog->Hide();
    }
}

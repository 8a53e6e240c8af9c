#include "dialogs/password_dialogs.h"
#include "gui_support.h"


TEST(PasswordDialogs, LabelsNameTheFileAndFieldsAreMasked)
{
    const wxString path = U("/tmp/a folder/with spaces & more/秘密.txts");
    PasswordDialog1 save(path);
    EXPECT_EQ(save.GetTitle(), U("保存"));
    EXPECT_EQ(save.fmt_info->GetLabelText(), path + U(" を暗号化するのに必要なパスワードを設定してください。"));
    for (wxTextCtrl* field : {save.text_password, save.text_password2})
    {
        EXPECT_TRUE(field->HasFlag(wxTE_PASSWORD));
        EXPECT_TRUE(field->IsEmpty());
    }
    EXPECT_EQ(save.wxID_OK->GetId(), wxID_OK);
    EXPECT_EQ(save.wxID_CANCEL->GetId(), wxID_CANCEL);
    EXPECT_EQ(save.GetDefaultItem(), save.wxID_OK);

    // The open prompt's label was wrapped at its only space before the path went in: path, then the request.
    PasswordDialog2 open(path);
    EXPECT_EQ(open.GetTitle(), U("開く"));
    EXPECT_EQ(open.fmt_info->GetLabelText(), path + U("\nを開くのに必要なパスワードを入力してください。"));
    EXPECT_TRUE(open.text_password->HasFlag(wxTE_PASSWORD));
    EXPECT_EQ(open.GetDefaultItem(), open.wxID_OK);
}

TEST(PasswordDialogs, EntriesAreReadAsTyped)
{
    PasswordDialog1 save("x");
    save.text_password->SetValue(U(" Pässwörd 秘密 "));
    save.text_password2->SetValue("other");
    EXPECT_EQ(save.GetPassword(), U(" Pässwörd 秘密 "));
    EXPECT_EQ(save.GetPassword2(), "other");
    PasswordDialog2 open("x");
    open.text_password->SetValue("");
    EXPECT_EQ(open.GetPassword(), "");
}

TEST_F(FrameTest, PromptsSitCentredOverTheMainWindow)
{
    m_frame->SetSize(101, 77, 641, 479);
    WaitFor([&] { return m_frame->GetScreenPosition().x != 0; }, 1000);
    wxPoint pos = m_frame->GetScreenPosition();
    wxSize size = m_frame->GetSize();
    PasswordDialog2 prompt("/tmp/x.txts");
    CentreOver(&prompt, m_frame);
    wxSize own = prompt.GetSize();
    EXPECT_EQ(prompt.GetPosition(), wxPoint(pos.x + size.x / 2 - own.x / 2, pos.y + size.y / 2 - own.y / 2));
}

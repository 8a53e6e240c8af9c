#include "resources/catalogue.h"

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

namespace
{
wxString Doc(const wxString& items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resource version=\"2.3.0.1\">"
           "<object class=\"AppRes\" name=\"appres\">" +
           items + "</object></resource>";
}
}

TEST(Catalogue, EscapesTurnIntoControlCharactersInOrder)
{
    struct Case
    {
        const char* stored;
        const wxString expected;
    } cases[] = {
        {"a\\nb", "a\nb"},
        {"a\\tb", "a\tb"},
        {"a\\\\b", "a\\b"},
        // Line breaks are replaced before backslashes: backslash, backslash, n is a backslash and a break.
        {"a\\\\nb", "a\\\nb"},
        {"\\n\\n", "\n\n"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        auto cat = CatalogueFrom(Doc(wxString("<item key=\"k\">") + wxString::FromUTF8(c.stored) + "</item>"));
        ASSERT_TRUE(cat) << c.stored;
        EXPECT_EQ(cat->GetString("k"), c.expected) << c.stored;
    }
}

TEST(Catalogue, LaterDuplicateWinsMissingKeyIsEmptyKeyForeignChildrenIgnored)
{
    auto cat = CatalogueFrom(Doc("<note>first</note>"
                            "<item key=\"dup\">one</item>"
                            "<other key=\"dup\">never</other>"
                            "<item>keyless</item>"
                            "<item key=\"dup\">two</item>"
                            "<item key=\"Case\">upper</item>"
                            "<note>last</note>"));
    ASSERT_TRUE(cat);
    EXPECT_EQ(cat->GetString("dup"), "two");
    EXPECT_EQ(cat->GetString(""), "keyless");
    EXPECT_EQ(cat->GetString("Case"), "upper");
    EXPECT_EQ(cat->GetString("case"), "");
    EXPECT_EQ(cat->GetString("note"), "");
    EXPECT_EQ(cat->m_strings.size(), 3u);
}

TEST(Catalogue, HandlerClaimsOnlyAppResObjects)
{
    wxXmlResource res(wxXRC_NO_SUBCLASSING);
    auto* handler = new AppResHandler;
    res.AddHandler(handler);
    wxXmlNode appres(wxXML_ELEMENT_NODE, "object");
    appres.AddAttribute("class", "AppRes");
    wxXmlNode dialog(wxXML_ELEMENT_NODE, "object");
    dialog.AddAttribute("class", "wxDialog");
    wxXmlNode item(wxXML_ELEMENT_NODE, "item");
    EXPECT_TRUE(handler->CanHandle(&appres));
    EXPECT_FALSE(handler->CanHandle(&dialog));
    EXPECT_FALSE(handler->CanHandle(&item));
}

TEST(Catalogue, RealResourceHoldsEveryText)
{
    auto cat = EmbeddedCatalogue();
    ASSERT_TRUE(cat);
    const std::pair<const char*, const char*> expected[] = {
        {"appname", "クオルヴェル"},
        {"untitled", "無題"},
        {"open", "開く"},
        {"save", "保存"},
        {"save_as", "名前を付けて保存"},
        {"find", "検索"},
        {"replace", "置換"},
        {"find_what", "検索内容(&N):"},
        {"replace_with", "置換先(&E):"},
        {"find_whole_word", "単語全体(&W)"},
        {"find_match_case", "大文字小文字を区別(&M)"},
        {"find_direction", "検索する方向"},
        {"find_up", "上へ(&U)"},
        {"find_down", "下へ(&D)"},
        {"find_button", "検索(&F)"},
        {"replace_button", "置換(&R)"},
        {"replace_all_button", "すべて置換(&A)"},
        {"cancel_button", "キャンセル(&C)"},
        {"font_title", "フォントを選んでください"},
        {"wildcard", "クオルヴェルテキスト (*.txts)|*.txts|すべてのファイル|*.*"},
        {"open_error", "このファイルは開くことができません。"},
        {"save_error", "保存できませんでした。"},
        {"save_error_full", "ディスクに空きがないため保存できませんでした。\n\nファイルは前の内容のままです。"},
        {"save_error_denied", "このフォルダーまたはファイルに書き込む権限がないため保存できませんでした。\n\nファイルは前の内容のままです。"},
        {"save_error_read_only", "このファイルシステムは読み取り専用のため保存できませんでした (書き込み禁止にした USB メモリーなど)。\n\nファイルは前の内容のままです。"},
        {"save_error_refused", "ファイルシステムがこのファイルを受け付けなかったため保存できませんでした。ファイル名にこのファイルシステムでは使えない文字があるか、空きが足りない可能性があります。\n\nファイルは前の内容のままです。"},
        {"save_error_folder_moved", "保存先のフォルダーが、選んだあとでほかのもの (別のフォルダーへのリンクなど) に置き換えられたため、保存しませんでした。\n\n何も書き込んでいません。保存先を確かめて、もう一度保存してください。"},
        {"save_error_replace", "このファイルシステムではファイルを置き換えられないため保存できませんでした。\n\nファイルは前の内容のままです。"},
        {"confirm_error", "入力された 2 つのパスワードが一致していません。"},
        {"fmt_frame", "%1$s - %2$s"},
        {"fmt_statusbar", "%1$4d 行、%2$d 列"},
        {"fmt_ask_save", "ファイル %1$s の内容は変更されています。\n\n変更を保存しますか?"},
        {"fmt_not_found", "\"%1$s\" が見つかりません。"},
        {"fmt_datetime", "%H:%M %Y/%m/%d"},
        // This platform's own questions and messages.
        {"fmt_overwrite", "%1$s は既に存在します。\n上書きしますか?"},
        {"fmt_changed_on_disk", "ファイル %1$s は、開いたとき (または前回保存したとき) から、ほかのプログラムによって"
                                "変更されたか別のファイルに置き換えられています。\n\n上書きしますか?"},
        {"fmt_changed_elsewhere", "ファイル %1$s は、ほかのプログラムによって変更されました。\n\n読み込み直しますか? 「いいえ」を選ぶと、画面の内容をそのまま残します。"},
        {"fmt_changed_elsewhere_unsaved", "ファイル %1$s は、ほかのプログラムによって変更されました。この画面には保存されていない変更があり、読み込み直すと失われます。\n\n読み込み直しますか? 「いいえ」を選ぶと、画面の内容をそのまま残します。"},
        {"fmt_restore", "ファイル %1$s には、保存されないまま終わった変更 (%2$s の時点) の回復用コピーがあります。\n\n変更を元に戻しますか? 「いいえ」を選ぶとファイルの内容で開き、回復用コピーは次に保存するか閉じるまで残ります。"},
        {"fmt_ask_large", "ファイル %1$s は %2$s あります。%3$s を超えるファイルは、開くのに時間がかかり、"
                          "多くのメモリーを使います。\n\n開きますか?"},
        {"fmt_save_large", "この文書は %1$s を超えています。保存はできますが、次に開くときには時間がかかります。"},
        {"drop_not_local", "開けるのは、このコンピューターにあるファイルだけです。\n\nネットワーク上の場所 (sftp://、https:// など) にあるファイルは、このコンピューターに保存してから開いてください。"},
        {"fmt_not_a_file", "%1$s はファイルではないため開けません。\n\nフォルダー、パイプ、デバイスは開けません。"},
        {"fmt_not_sealed", "ファイル %1$s は暗号化されたテキストではないため開けません。\n\n開けるのは、openssl enc -aes-256-cbc で暗号化されたファイル (先頭が Salted__)、またはそれを base64 にしたもの (-a、先頭が U2FsdGVkX1) だけです。"},
        {"fmt_wrong_password", "ファイル %1$s を開けません。パスワードが違うか、このプログラムが読まない方法で暗号化されたファイルです。\n\n読めるのは、openssl enc -aes-256-cbc で -md md5、-md sha256 (既定)、-pbkdf2 (反復 10000 回) のどれかを使って暗号化したファイルです。\n\nもう一度パスワードを入力してください。"},
        {"fmt_wrong_password_last", "ファイル %1$s を開けません。パスワードが違うか、このプログラムが読まない方法で暗号化されたファイルです。\n\n読めるのは、openssl enc -aes-256-cbc で -md md5、-md sha256 (既定)、-pbkdf2 (反復 10000 回) のどれかを使って暗号化したファイルです。\n\n%2$d 回続けて開けなかったため、このファイルを開くのをやめます。"},
        {"fmt_not_text", "ファイル %1$s の中身は UTF-8 のテキストではないため開けません。\n\nクオルヴェルで開けるのは UTF-8 のテキストだけです。"},
        {"fmt_not_text_encoding", "ファイル %1$s の中身は UTF-8 ではなく、%2$s のテキストのようです。クオルヴェルで開けるのは UTF-8 のテキストだけです。\n\n暗号化したまま UTF-8 に変換するには、端末で次のようにします:\nopenssl enc -d -aes-256-cbc %3$s -in 元のファイル | iconv -f %4$s -t UTF-8 | openssl enc -aes-256-cbc %3$s -out 新しいファイル"},
        {"fmt_damaged", "ファイル %1$s は一部が壊れていました。読めなかった %2$s バイトを � に置き換えて開きました (最初の箇所は %3$s 行目)。\n\n壊れたファイルを上書きしないように、最初の保存では保存先を尋ねます。"},
        {"fmt_form_unclear", "ファイル %1$s は、このパスワードで二つ以上の形式として読めるため、どれが正しいか決められません。\n\nopenssl enc -d -aes-256-cbc に -md md5、-md sha256、-pbkdf2 のどれかを付けて取り出してください。"},
        {"passwords_may_swap", "このシステムでは、パスワードを置くメモリーを固定できません (メモリーのロックが許可されていないか、memlock の上限に達しています)。パスワードがスワップ領域に書き出されることがあります。\n\nスワップを暗号化するか、memlock の上限を上げてください。"},
        {"session_unsaved", "保存されていない変更があります"},
        {"ask_empty_password", "パスワードが空です。このまま保存すると、だれでもこのファイルを開けます。\n\n空のパスワードで保存しますか?"},
        {"fmt_read_only", "ファイル %1$s は読み取り専用になっています。\n\n上書きしますか?"},
        {"fmt_read_only_other", "ファイル %1$s は読み取り専用で、ほかのユーザー (%2$s) のものです。上書きすると、%2$s のファイルがあなたのファイルに置き換わります。\n\n上書きしますか?"},
        {"fmt_other_owner", "ファイル %1$s はほかのユーザー (%2$s) のものです。上書きすると、%2$s のファイルがあなたのファイルに置き換わります。\n\n上書きしますか?"},
        {"fmt_hard_links", "ファイル %1$s にはほかの名前 (ハードリンク) があります。上書きすると、ほかの名前は前の内容のまま残ります。\n\n上書きしますか?"},
        // The command line's answers under a Japanese locale.
        {"fmt_cli_help", "使い方: quorvelle [オプション]... [ファイル]\nパスワードで暗号化したテキスト文書を編集します。\n\nファイルを指定すると、起動時に開きます。パスワードはウィンドウで尋ねます。\n暗号化されたファイルは 'openssl enc -aes-256-cbc -md md5' が書き出すものと同じです。\n'-md md5' なし、'-pbkdf2' 付き、'-a' 付きで暗号化したファイルも開け、その形式のまま保存します。\n\n      --help     この説明を表示して終了します\n      --version  バージョン情報を表示して終了します\n      --         これ以降の引数を、'-' で始まっていてもファイル名とみなします\n\n環境変数: QUORVELLE_DUMPABLE=1 でコアダンプとデバッガーを許可します。\n設定の保存先: %1$s\n詳しい説明: man quorvelle\n"},
        {"fmt_cli_version", "quorvelle %1$s\nCopyright (C) 2026 The Quorvelle developers\n"
                            "ライセンス: MIT <https://opensource.org/licenses/MIT>\n"
                            "これはフリーソフトウェアです。自由に変更し、再配布できます。\n"
                            "法律で認められる範囲で、一切の保証はありません。\n"},
        {"fmt_cli_unknown_option", "quorvelle: 認識できないオプション '%1$s' です\n詳しくは 'quorvelle --help' を実行してください。\n"},
        {"cli_no_display", "quorvelle: ウィンドウを開けません: ディスプレイを開けませんでした (DISPLAY と WAYLAND_DISPLAY を確認してください)\n"},
    };
    for (const auto& [key, text] : expected)
        EXPECT_EQ(cat->GetString(key), wxString::FromUTF8(text)) << key;
    EXPECT_EQ(cat->m_strings.size(), WXSIZEOF(expected));
    EXPECT_EQ(cat->GetString("no_such_key"), "");
}

TEST(Catalogue, RealResourceFormatStringsFormat)
{
    auto cat = EmbeddedCatalogue();
    ASSERT_TRUE(cat);
    EXPECT_EQ(wxString::Format(cat->GetString("fmt_frame"), "a.txts", "b"), "a.txts - b");
    EXPECT_EQ(wxString::Format(cat->GetString("fmt_statusbar"), 7, 12), wxString::FromUTF8("   7 行、12 列"));
    EXPECT_EQ(wxString::Format(cat->GetString("fmt_not_found"), "x"), wxString::FromUTF8("\"x\" が見つかりません。"));
}

#include "resources/catalogue.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/xml/xml.h>

namespace
{
// The items are inserted as raw markup, so the caller has to pass well-formed XML with special
// characters already escaped. The surrounding object has the class that AppResHandler claims.
wxString Doc(const wxString& items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<resource version=\"2.3.0.1\">"
           "<object class=\"AppRes\" name=\"appres\">" +
           items + "</object></resource>";
}
}

TEST(Catalogue, EscapesTurnIntoControlCharactersInOrder)
{
    // The stored column shows C++ escapes: "a\\nb" is the four characters a, backslash, n, b in
    // the document, and the expected text has a real line break.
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
    // The fourth case tells the two orders apart. Its characters are a, backslash, backslash, n,
    // b: the second backslash and the n become the break, and the first backslash stays. With
    // backslashes first, the pair would shrink to one, which would then be taken with the n, and
    // no backslash would be left.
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
    // An item without the attribute is stored under the empty key. The last note has no key either
    // and comes later, so it would replace this text if foreign elements were read.
    EXPECT_EQ(cat->GetString(""), "keyless");
    EXPECT_EQ(cat->GetString("Case"), "upper");
    // Keys are case-sensitive.
    EXPECT_EQ(cat->GetString("case"), "");
    EXPECT_EQ(cat->GetString("note"), "");
    // The three are "dup", the empty key and "Case". The duplicate shares one entry, and the
    // lookups of unknown keys above have added none.
    EXPECT_EQ(cat->m_strings.size(), 3u);
}

TEST(Catalogue, HandlerClaimsOnlyAppResObjects)
{
    wxXmlResource res(wxXRC_NO_SUBCLASSING);
    auto* handler = new AppResHandler;
    // The resource object takes ownership of the handler, so it is not deleted here and may be
    // used as long as res lives.
    res.AddHandler(handler);
    wxXmlNode appres(wxXML_ELEMENT_NODE, "object");
    appres.AddAttribute("class", "AppRes");
    wxXmlNode dialog(wxXML_ELEMENT_NODE, "object");
    dialog.AddAttribute("class", "wxDialog");
    wxXmlNode item(wxXML_ELEMENT_NODE, "item");
    EXPECT_TRUE(handler->CanHandle(&appres));
    EXPECT_FALSE(handler->CanHandle(&dialog));
    // An item is no object of its own: it is read as a child of the AppRes object around it.
    EXPECT_FALSE(handler->CanHandle(&item));
}

namespace
{
// The program's own sources, as text: where it names the catalogue's keys.
std::string ProductSources()
{
    std::string all;
    for (const char* folder : {"app", "frame", "editor", "dialogs", "resources"})
    {
        wxArrayString files;
        wxDir::GetAllFiles(wxString(QUORVELLE_SOURCE_DIR "/") + folder, &files, "*.cpp");
        wxDir::GetAllFiles(wxString(QUORVELLE_SOURCE_DIR "/") + folder, &files, "*.h", wxDIR_FILES);
        for (const wxString& file : files)
        {
            std::ifstream in(file.fn_str(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return all;
}

// The placeholder numbers of a format text, in order ("%1$s", "%2$d", ...); -1 for a "%" of any other kind.
std::vector<int> Placeholders(const std::string& text)
{
    std::vector<int> found;
    static const std::regex any("%(?:([0-9])\\$[0-9]*[sd]|%|.)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), any); it != std::sregex_iterator(); ++it)
        if ((*it)[0] != "%%")
            found.push_back((*it)[1].matched ? std::stoi((*it)[1]) : -1);
    return found;
}
}

// Every key the program asks for is there with a text, and every text is asked for by the program: a key
// misspelt on either side shows as an empty message box, or leaves a text no one sees.
TEST(Catalogue, TheProgramAndTheResourceNameTheSameKeys)
{
    auto cat = EmbeddedCatalogue();
    ASSERT_TRUE(cat);
    const std::string sources = ProductSources();
    ASSERT_FALSE(sources.empty());
    std::set<std::string> asked;
    static const std::regex call("(?:CatalogueText|Said)\\(\"([a-z0-9_]+)\"");
    for (auto it = std::sregex_iterator(sources.begin(), sources.end(), call); it != std::sregex_iterator(); ++it)
        asked.insert((*it)[1]);
    EXPECT_GT(asked.size(), 20u);
    for (const std::string& key : asked)
        EXPECT_FALSE(cat->GetString(key).empty()) << key;
    for (const auto& [key, text] : cat->m_strings)
    {
        EXPECT_FALSE(text.empty()) << key;
        EXPECT_NE(sources.find("\"" + key.utf8_string() + "\""), std::string::npos) << key << " is never used";
    }
}

// A format text takes its arguments by number, from 1 without a gap, and nothing else in it reads as one; any
// other text holds no placeholder, since it is shown as it stands. The date's is the C library's kind.
TEST(Catalogue, FormatTextsNumberTheirArgumentsAndOtherTextsHaveNone)
{
    auto cat = EmbeddedCatalogue();
    ASSERT_TRUE(cat);
    const wxString date = wxDateTime(2, wxDateTime::Jan, 2027, 9, 5).Format(cat->GetString("fmt_datetime"));
    EXPECT_EQ(date, "09:05 2027/01/02");
    for (const auto& [key, text] : cat->m_strings)
    {
        if (key == "fmt_datetime")
            continue;
        std::vector<int> numbers = Placeholders(text.utf8_string());
        if (!key.StartsWith("fmt_"))
        {
            EXPECT_TRUE(numbers.empty()) << key;
            continue;
        }
        EXPECT_FALSE(numbers.empty()) << key;
        std::set<int> distinct(numbers.begin(), numbers.end());
        EXPECT_EQ(distinct.count(-1), 0u) << key;
        EXPECT_EQ(*distinct.rbegin(), static_cast<int>(distinct.size())) << key << ": numbered with a gap";
    }
}

// The words of one dialog give each control its own Alt key.
TEST(Catalogue, EachFindDialogControlHasItsOwnKey)
{
    auto cat = EmbeddedCatalogue();
    ASSERT_TRUE(cat);
    auto letter = [&](const char* key) {
        wxString text = cat->GetString(key);
        int at = text.Find('&');
        return at == wxNOT_FOUND ? wxString() : text.Mid(static_cast<size_t>(at) + 1, 1).Upper();
    };
    const std::vector<const char*> replaceDialog = {"find_what", "replace_with", "find_whole_word", "find_match_case",
                                                    "find_up", "find_down", "find_button", "replace_button",
                                                    "replace_all_button", "cancel_button"};
    std::set<wxString> letters;
    for (const char* key : replaceDialog)
    {
        EXPECT_FALSE(letter(key).empty()) << key;
        EXPECT_TRUE(letters.insert(letter(key)).second) << key << " shares its key";
    }
}

TEST(Catalogue, RealResourceFormatStringsFormat)
{
    // The formats number their arguments, so a text may use them in another order, but their count
    // and types still have to fit what the caller passes.
    auto cat = EmbeddedCatalogue();
    ASSERT_TRUE(cat);
    EXPECT_EQ(wxString::Format(cat->GetString("fmt_frame"), "a.txts", "b"), "a.txts - b");
    // The line number is padded to four places and the column is not: 7 gets three spaces in
    // front, 12 gets none.
    EXPECT_EQ(wxString::Format(cat->GetString("fmt_statusbar"), 7, 12), wxString::FromUTF8("   7 行、12 列"));
    EXPECT_EQ(wxString::Format(cat->GetString("fmt_not_found"), "x"), wxString::FromUTF8("\"x\" が見つかりません。"));
}

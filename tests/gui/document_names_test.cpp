// Names: where the choosers of Open and Save As start, what they list and the names they give, and the title.
#include "document_fixture.h"

// The cases run in order in one folder and each writes a different file. The second "memo" raises
// no question because the first one wrote "memo.txts", which leaves the bare name free. "memo.txt"
// stays as typed even under the sealed filter, since it already has an extension.
TEST_F(DocumentTest, SavingUnderTheSealedFilterAddsTheExtensionAndAsksAboutTheNameWritten)
{
    WriteBytes(m_dir.Path("exists.txts"), FromString("old"));
    WriteBytes(m_dir.Path("plain"), FromString("old"));
    struct Case
    {
        const char* typed;
        int filter;  // 0: sealed text, 1: every file
        const char* written;
        bool asked;  // the overwrite question, about the name written
    } cases[] = {
        {"memo", 0, "memo.txts", false},
        {"memo", 1, "memo", false},
        {"memo.txt", 0, "memo.txt", false},
        {"exists", 0, "exists.txts", true},
        {"plain", 0, "plain.txts", false},  // "plain" exists, but "plain.txts" is written
        {"plain", 1, "plain", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        wxString typed = U(m_dir.Path(c.typed)), written = U(m_dir.Path(c.written));
        // The typed name doubles as the text, so the CLI check below cannot pass on the "old"
        // bytes put there beforehand.
        Ed()->SetValue(c.typed);
        // wxTEST_DIALOG takes its expected dialogs as a fixed list, in order, and fails on an
        // extra or a missing one. The branch without Overwrite therefore also proves that no
        // question came up.
        if (c.asked)
        {
            wxTEST_DIALOG(EXPECT_TRUE(m_frame->SaveAs()), ExpectFile(Text("save_as"), typed, wxID_OK, c.filter),
                          Overwrite(written, wxID_YES), ExpectSavePassword(written, "pw", "pw"));
        }
        else
        {
            wxTEST_DIALOG(EXPECT_TRUE(m_frame->SaveAs()), ExpectFile(Text("save_as"), typed, wxID_OK, c.filter),
                          ExpectSavePassword(written, "pw", "pw"));
        }
        EXPECT_EQ(CliText(written, "pw"), c.typed);
        EXPECT_EQ(Now(), Doc(c.typed, written, false));
    }

    // No to the question: back to the chooser, where the person left it, and nothing is written.
    Bytes old = ReadBytes(m_dir.Path("exists.txts"));
    wxString exists = U(m_dir.Path("exists.txts"));
    // Passing exists as the last argument makes ExpectFile check the name and folder that the
    // second chooser shows. Cancelling that one is what ends SaveAs with false.
    wxTEST_DIALOG(EXPECT_FALSE(m_frame->SaveAs()), ExpectFile(Text("save_as"), exists), Overwrite(exists, wxID_NO),
                  ExpectFile(Text("save_as"), "", wxID_CANCEL, -1, exists));
    // By now this file holds what the "exists" case sealed, not "old", and the editor holds
    // "plain", so a stray write would change the bytes.
    EXPECT_EQ(ReadBytes(m_dir.Path("exists.txts")), old);
}

TEST_F(DocumentTest, ChoosersComeBackWhereTheyWereLeftAndStartInTheDocumentsFolder)
{
    mkdir(m_dir.Path("elsewhere").c_str(), 0755);
    wxString first = U(m_dir.Path("elsewhere/メモ 1.txts"));
    Ed()->SetValue("text");
    // A cancelled prompt brings the save chooser back with the same folder and name.
    wxTEST_DIALOG(EXPECT_FALSE(m_frame->SaveAs()), ExpectFile(Text("save_as"), first),
                  ExpectSavePassword(first, "", "", wxID_CANCEL),
                  ExpectFile(Text("save_as"), "", wxID_CANCEL, -1, first));

    // The open chooser starts in the folder last used, then comes back to the file after a cancelled prompt.
    wxString sealed = MakeFile("elsewhere/sealed.txts", "x", "pw");
    wxTEST_DIALOG(Menu("mi_open"), ExpectFile(Text("open"), sealed, wxID_OK, -1, U(m_dir.Path("elsewhere/x"))),
                  ExpectOpenPassword(sealed, "", wxID_CANCEL),
                  ExpectFile(Text("open"), sealed, wxID_OK, -1, sealed), ExpectOpenPassword(sealed, "pw"));
    EXPECT_EQ(Now(), Doc("x", sealed, false));

    // With a document open, it starts in the document's folder.
    mkdir(m_dir.Path("other").c_str(), 0755);
    ASSERT_TRUE(FrameAccess::Save(*m_frame, U(m_dir.Path("other/doc.txts")), "pw"));
    wxTEST_DIALOG(Menu("mi_open"), ExpectFile(Text("open"), "", wxID_CANCEL, -1, U(m_dir.Path("other/x"))));
}

TEST_F(DocumentTest, ANewWindowsChoosersStartInThePersonsDocumentsFolderElseHome)
{
    // A chooser that must start in a folder, cancelled.
    class ExpectFolder : public wxExpectModalBase<wxFileDialog, ExpectFolder>
    {
    public:
        explicit ExpectFolder(const std::string& folder) : m_folder(U(folder)) {}

    protected:
        int OnInvoked(wxFileDialog* dlg) const override
        {
            // GTK may report the folder only some time after the dialog is made, so the check
            // polls instead of reading it once.
            EXPECT_TRUE(WaitFor([&] { return dlg->GetDirectory() == m_folder; }))
                << dlg->GetDirectory() << " instead of " << m_folder;
            return wxID_CANCEL;
        }

    private:
        wxString m_folder;
    };
    // The desktop names the documents folder in the person's settings; the program started elsewhere.
    std::string home = m_dir.Path("home"), documents = home + "/文書";
    std::string names = std::string(getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs";
    mkdir(home.c_str(), 0755);
    mkdir(documents.c_str(), 0755);
    // $HOME is written literally and resolved by whoever reads the file, so it follows the HOME
    // set below. The desktop entry comes first so that taking just any entry would give the wrong
    // folder.
    WriteBytes(names, FromString("XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\nXDG_DOCUMENTS_DIR=\"$HOME/文書\"\n"));
    // The destructor also runs when the ASSERT below leaves the test early. The home member reads
    // HOME as the object is built, so restore must exist before HOME is changed.
    struct Restore
    {
        std::string names;
        wxString home = wxGetenv("HOME");
        ~Restore()
        {
            wxSetEnv("HOME", home);
            unlink(names.c_str());
        }
    } restore{names};
    wxSetEnv("HOME", U(home));
    // If the program already ran in the documents folder, a chooser that merely used the current
    // directory would pass too.
    ASSERT_NE(wxGetCwd(), U(documents));
    Ed()->SetValue("text");
    wxTEST_DIALOG(EXPECT_FALSE(m_frame->SaveAs()), ExpectFolder(documents));
    wxTEST_DIALOG(Menu("mi_open"), ExpectFolder(documents));
    // Without that folder, home.
    rmdir(documents.c_str());
    // The settings file still names the removed folder, so this passes only if a named folder that
    // does not exist is passed over. The rmdir needs an empty folder, which holds because the
    // choosers before it were cancelled.
    wxTEST_DIALOG(EXPECT_FALSE(m_frame->SaveAs()), ExpectFolder(home));
    wxTEST_DIALOG(Menu("mi_open"), ExpectFolder(home));
}

TEST_F(DocumentTest, EveryFileMeansEveryFileInTheChooser)
{
    class ExpectFilters : public wxExpectModalBase<wxFileDialog, ExpectFilters>
    {
    protected:
        int OnInvoked(wxFileDialog* dlg) const override
        {
            GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dlg->m_widget));
            EXPECT_EQ(g_slist_length(filters), 2u);
            // Asks the filter itself about a name, so no such file has to exist. The contains
            // flags tell GTK which fields of info are filled in; both names are given because a
            // filter may match on either.
            auto shows = [](GtkFileFilter* filter, const char* name) {
                GtkFileFilterInfo info{};
                info.contains = GtkFileFilterFlags(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_FILENAME);
                info.filename = name;
                info.display_name = name;
                return gtk_file_filter_filter(filter, &info) != 0;
            };
            // A failed EXPECT_EQ does not stop the test, and g_slist_nth_data gives null past the
            // end, so a shorter list must not get in here.
            if (g_slist_length(filters) == 2)
            {
                auto* sealed = GTK_FILE_FILTER(g_slist_nth_data(filters, 0));
                auto* every = GTK_FILE_FILTER(g_slist_nth_data(filters, 1));
                EXPECT_EQ(wxString::FromUTF8(gtk_file_filter_get_name(every)), U("すべてのファイル"));
                EXPECT_TRUE(shows(sealed, "memo.txts"));
                EXPECT_FALSE(shows(sealed, "memo"));
                // Names without a dot matter here: a pattern such as "*.*" would take "memo.txts"
                // but miss "memo" and "README".
                for (const char* name : {"memo", "memo.txts", "README", ".hidden"})
                    EXPECT_TRUE(shows(every, name)) << name;
            }
            // Frees only the list's nodes; the filters still belong to the chooser.
            g_slist_free(filters);
            return wxID_CANCEL;
        }
    };
    wxTEST_DIALOG(Menu("mi_open"), ExpectFilters());
    wxTEST_DIALOG(Menu("mi_save_as"), ExpectFilters());
}

TEST_F(DocumentTest, TitleShowsOnlyTheFileNameOfTheDocument)
{
    mkdir(m_dir.Path("some dir").c_str(), 0755);
    const std::pair<const char*, const char*> cases[] = {
        {"some dir/秘密のメモ.txts", "秘密のメモ.txts - クオルヴェル"},
        {"no-extension", "no-extension - クオルヴェル"},
        // A name that would turn the title around is isolated: the program's name stays where it is.
        {"\u202etxts.exe", "\u2068\u202etxts.exe\u2069 - クオルヴェル"},
    };
    Ed()->SetValue("kept");
    for (const auto& [name, title] : cases)
    {
        ASSERT_TRUE(FrameAccess::Save(*m_frame, U(m_dir.Path(name)), "pw"));
        EXPECT_EQ(m_frame->GetTitle(), U(title));
        EXPECT_EQ(Ed()->GetValue(), "kept");
    }
    Menu("mi_new");
    EXPECT_EQ(m_frame->GetTitle(), U("無題 - クオルヴェル"));
}

#include "app/app.h"
#include "app/desktop.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <gtk/gtk.h>

namespace
{
// The real start-up and resources, but no main window: each test makes its own.
class TestApp : public MyApp
{
public:
    bool OnInit() override
    {
        UseDesktopLanguage();
        KeepOutOfRecentFiles();
        return LoadInterface();
    }
};

// Behind wxTEST_DIALOG's hook: a dialog that no test expected is a failure, and is cancelled rather than
// left waiting for a person who is not there.
class UnexpectedDialogs : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetClassInfo()->GetClassName() << " \""
                      << dialog->GetTitle().utf8_string() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Every test starts with no settings and no recovery copies, as a test alone in its process does: a window
// one test closed would otherwise hand its size and place to the next test's window.
class FreshStore : public testing::EmptyTestEventListener
{
public:
    explicit FreshStore(const std::string& config) : m_config(config) {}
    void OnTestStart(const testing::TestInfo&) override
    {
        wxFileName::Rmdir(m_config, wxPATH_RMDIR_RECURSIVE);
        wxFileName::Mkdir(m_config, 0700);
    }

private:
    std::string m_config;
};

void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line) << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
}
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    // Each run keeps its settings to itself, starting with none.
    char config[] = "/tmp/quorvelle-gui-config-XXXXXX";
    if (!mkdtemp(config))
        return 2;
    setenv("XDG_CONFIG_HOME", config, 1);
    setenv("XDG_STATE_HOME", (std::string(config) + "/state").c_str(), 1);

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    wxSetAssertHandler(ReportAssert);
    // A blinking cursor would keep a timer going for ever: tests wait until the program is at rest (Idle()).
    g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
    UseFileNameBytes();
    // Log messages go to the test output, never into message boxes of their own.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (!wxTheApp->CallOnInit())
        return 2;
    UnexpectedDialogs unexpected;
    unexpected.Register();
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStore(config));
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    wxFileName::Rmdir(config, wxPATH_RMDIR_RECURSIVE);
    return rc;
}

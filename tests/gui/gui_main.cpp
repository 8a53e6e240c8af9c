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
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    wxFileName::Rmdir(config, wxPATH_RMDIR_RECURSIVE);
    return rc;
}

#include "app/app.h"
#include "app/desktop.h"
#include "frame/frame.h"
#include "resources/catalogue.h"
#include "sealed/sealed.h"

#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

namespace
{
// Runs the event loop until window is active, or for at most milliseconds: without a window manager the
// activation may never come.
void WaitUntilActive(wxTopLevelWindow* window, int milliseconds)
{
    if (window->IsActive())
        return;
    wxGUIEventLoop loop;
    wxTimer timeout;
    timeout.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) {
        if (loop.IsRunning())
            loop.Exit();
    });
    auto activated = [&loop](wxActivateEvent& event) {
        event.Skip();
        if (event.GetActive() && loop.IsRunning())
            loop.Exit();
    };
    window->Bind(wxEVT_ACTIVATE, activated);
    timeout.StartOnce(milliseconds);
    if (!window->IsActive())
        loop.Run();
    window->Unbind(wxEVT_ACTIVATE, activated);
}
}

bool MyApp::LoadInterface()
{
    wxXmlResource* res = wxXmlResource::Get();
    res->InitAllHandlers();
    res->AddHandler(new AppResHandler);
    InitXmlResource();
    std::unique_ptr<AppRes> catalogue = LoadCatalogue(*res);
    if (!catalogue)
        return false;
    UseCatalogue(std::move(catalogue));
    return true;
}

bool MyApp::s_started = false;

bool MyApp::Started()
{
    return s_started;
}

bool MyApp::OnInit()
{
    s_started = true;
    wxLog::EnableLogging(true);
    ReturnLargeBlocks();
    UseDesktopLanguage();
    KeepOutOfRecentFiles();
    CancelDialogsNobodyCanAnswer();
    NameWindowsForTheirDesktopFile();
    if (!LoadInterface())
        return false;
    MyFrame* frame = new MyFrame;
    frame->Show(true);
    SetTopWindow(frame);
    OpenFromCommandLine(frame, Arguments().empty() ? argv.GetArguments() : Arguments());
    return true;
}

wxArrayString& MyApp::Arguments()
{
    static wxArrayString arguments;
    return arguments;
}

wxArrayString DecodeArguments(int argc, char** argv)
{
    wxArrayString decoded;
    for (int i = 0; i < argc; ++i)
        decoded.push_back(wxString(argv[i], *wxConvFileName));
    return decoded;
}

void MyApp::OpenFromCommandLine(MyFrame* frame, const wxArrayString& args)
{
    if (args.size() < 2)
        return;
    if (!wxFileExists(args[1]))
        return;
    // The prompt goes over the main window, so the window manager must have placed the frame first; it
    // hands the frame the focus when it is done. The cipher's set-up is done while it works.
    frame->OpenDocument(args[1], [frame] {
        PrepareSealing();
        WaitUntilActive(frame, 2000);
    });
}

int MyApp::OnExit()
{
    UseCatalogue(nullptr);
    return 0;
}

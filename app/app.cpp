#include "app/app.h"
#include "app/catalogue.h"
#include "app/desktop.h"
#include "frame/frame.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

wxString CatalogueText(const char* key)
{
    return wxGetApp().m_appRes->GetString(key);
}

AppRes* LoadCatalogue(wxXmlResource& res)
{
    wxObject* obj;
    {
        // The loader would log its own complaint as a second message box; the one below says it all.
        wxLogNull quiet;
        obj = res.LoadObject(nullptr, "appres", "AppRes");
    }
    AppRes* catalogue = wxDynamicCast(obj, AppRes);
    if (catalogue)
        return catalogue;
    delete obj;
    // The catalogue is where every text lives, so this one message has to be spelled here.
    wxMessageBox("内蔵リソースから文字列カタログを読み込めませんでした。プログラムを開始できません。\n"
                 "The embedded string catalogue could not be loaded; the program cannot start.",
                 wxTheApp ? wxTheApp->GetAppName() : wxString(), wxOK | wxICON_ERROR);
    return nullptr;
}

bool MyApp::LoadInterface()
{
    wxXmlResource* res = wxXmlResource::Get();
    res->InitAllHandlers();
    res->AddHandler(new AppResHandler);
    InitXmlResource();
    m_appRes = LoadCatalogue(*res);
    return m_appRes != nullptr;
}

bool MyApp::OnInit()
{
    ReturnLargeBlocks();
    UseDesktopLanguage();
    KeepOutOfRecentFiles();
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
    // hands the frame the focus when it is done. Without a window manager that may never come.
    wxStopWatch waited;
    while (!frame->IsActive() && waited.Time() < 2000)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    frame->OpenDocument(args[1]);
}

int MyApp::OnExit()
{
    delete m_appRes;
    m_appRes = nullptr;
    return 0;
}

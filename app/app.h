#pragma once
#include <wx/app.h>
#include <wx/arrstr.h>

class MyFrame;

class MyApp : public wxApp
{
public:
    ~MyApp() override = default;
    bool OnInit() override;
    int OnExit() override;

    // Registers the resource handlers, loads the embedded document and makes its catalogue the one in use.
    // False, after telling the user, when the catalogue could not be built: nothing can be shown without it.
    bool LoadInterface();

    // Whether the toolkit opened a display and the program began to build its window.
    static bool Started();

    // The command line, program name first, as main decoded it.
    static wxArrayString& Arguments();

    // Opens the file named by the first argument after the program's name, if it is an existing file, over
    // the visible frame. Later arguments, and anything that is not a file, are passed over in silence.
    static void OpenFromCommandLine(MyFrame* frame, const wxArrayString& args);

private:
    static bool s_started;
};

// Command-line arguments decoded as file names are (wxConvFileName): UTF-8, whatever the locale, with any byte
// that is not UTF-8 kept so that the name still leads to its file.
wxArrayString DecodeArguments(int argc, char** argv);

wxDECLARE_APP(MyApp);

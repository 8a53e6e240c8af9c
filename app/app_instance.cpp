// wxGetApp() for programs that run the application object without the program's own entry point (the GUI
// tests and the benchmarks); the program itself gets it from wxIMPLEMENT_APP.
#include "app/app.h"

MyApp& wxGetApp()
{
    return *static_cast<MyApp*>(wxApp::GetInstance());
}

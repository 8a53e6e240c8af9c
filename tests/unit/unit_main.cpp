#include "app/desktop.h"
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/string.h>

namespace
{
void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line) << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
}
}

// wxBase only: no application object with a GUI, so these tests run without a display.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    wxSetAssertHandler(ReportAssert);
    UseFileNameBytes();
    return RUN_ALL_TESTS();
}

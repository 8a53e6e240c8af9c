#pragma once
#include "app/app.h"
#include "app/catalogue.h"
#include "frame/frame.h"

#include <functional>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/testing.h>
#include <wx/utils.h>

// Runs the event loop until cond holds or the time is up; true when it held.
inline bool WaitFor(const std::function<bool()>& cond, int ms = 3000)
{
    for (int waited = 0; waited < ms; waited += 10)
    {
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->ProcessPendingEvents();
        if (cond())
            return true;
        wxMilliSleep(10);
    }
    return cond();
}

inline void Pump(int ms = 100)
{
    WaitFor([] { return false; }, ms);
}

inline wxString Text(const char* key)
{
    return wxGetApp().m_appRes->GetString(key);
}

// A fresh, shown main window per test.
class FrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new MyFrame;
        m_frame->Show(true);
        Pump(50);
    }
    void TearDown() override
    {
        // A frame that closed is already on its way out; the toolkit deletes it when idle.
        if (wxTheApp->IsScheduledForDestruction(m_frame))
            wxTheApp->ProcessIdle();
        else
            delete m_frame;
        Pump(20);
    }

    MyFrame* m_frame = nullptr;
};

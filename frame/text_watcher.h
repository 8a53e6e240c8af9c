#pragma once
#include <wx/event.h>

class MyFrame;

// Stands in front of an editor control and refreshes the frame's caret read-out on key and left-button input,
// then lets the control handle the event as usual.
class TextCtrlWatcher : public wxEvtHandler
{
public:
    explicit TextCtrlWatcher(MyFrame* frame) : m_frame(frame) {}

    void OnInput(wxEvent& event);

private:
    MyFrame* m_frame;

    wxDECLARE_EVENT_TABLE();
};

#pragma once
// How many modal dialogs are up: a drop that comes while the person answers one waits until every one is
// answered, rather than stacking a second question over the first.

#include <functional>
#include <wx/modalhook.h>

class ModalCount : public wxModalDialogHook
{
public:
    // whenShown runs as each modal dialog is about to show; whenNone runs (after the dialog is gone) each time
    // the last modal dialog closes.
    ModalCount(std::function<void(wxDialog*)> whenShown, std::function<void()> whenNone)
        : m_whenShown(std::move(whenShown)), m_whenNone(std::move(whenNone))
    {
        Register();
    }
    ~ModalCount() override { Unregister(); }
    bool Any() const { return m_count > 0; }
    // From now on every modal dialog is cancelled before it shows: the program is ending.
    void Refuse() { m_refuse = true; }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (m_refuse)
            return wxID_CANCEL;
        ++m_count;
        if (m_whenShown)
            m_whenShown(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (--m_count == 0 && m_whenNone)
            m_whenNone();
    }

private:
    int m_count = 0;
    bool m_refuse = false;
    std::function<void(wxDialog*)> m_whenShown;
    std::function<void()> m_whenNone;
};

// Answers every modal dialog up with "cancel", the toolkit's own and GTK's (message boxes run by GTK itself).
void CancelModalDialogs();

#pragma once
// Which modal dialogs are up: a drop that comes while the person answers one waits until every one is answered,
// rather than stacking a second question over the first.

#include <functional>
#include <set>
#include <wx/event.h>
#include <wx/modalhook.h>

class ModalCount : public wxModalDialogHook, public wxEvtHandler
{
public:
    // whenShown runs as each modal dialog is about to show; whenNone runs (after the dialog is gone) each time
    // the last modal dialog closes.
    ModalCount(std::function<void(wxDialog*)> whenShown, std::function<void()> whenNone)
        : m_whenShown(std::move(whenShown)), m_whenNone(std::move(whenNone))
    {
        Register();
    }
    ~ModalCount() override;
    bool Any() const { return !m_up.empty(); }
    // From now on every modal dialog is cancelled before it shows: the program is ending.
    void Refuse() { m_refuse = true; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    // Another hook may answer a dialog before it shows (one without a seat to answer it, a test's): that dialog
    // never comes back through Exit, and is let go when it is destroyed.
    void Gone(wxDialog* dialog);
    void OnDestroyed(wxWindowDestroyEvent& event);

    std::set<wxDialog*> m_up;
    bool m_refuse = false;
    std::function<void(wxDialog*)> m_whenShown;
    std::function<void()> m_whenNone;
};

// Answers every modal dialog up with "cancel", the toolkit's own and GTK's (message boxes run by GTK itself).
void CancelModalDialogs();

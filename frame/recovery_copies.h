#pragma once
// The recovery copy of the document shown (document/recovery.h): taken from the editor a piece at a time between
// the person's keys once typing pauses, and at least every half minute while it goes on, written by a thread of
// its own, and dropped once the changes are saved or let go. An untitled document has no password yet, and no copy.

#include "document/recovery.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <wx/event.h>
#include <wx/timer.h>

class DiskDocument;
class Editor;

// A pause this long in the typing brings a copy; typing that goes on brings one at least every longest.
struct RecoveryTimes
{
    std::chrono::milliseconds pause{2000}, longest{30000};
};

class RecoveryCopies : public wxEvtHandler
{
public:
    // editor: the editor shown now; document: what it shows. Copies older than a month nobody opened go.
    RecoveryCopies(std::function<Editor*()> editor, const DiskDocument& document, RecoveryTimes times = {});
    ~RecoveryCopies() override;
    RecoveryCopies(const RecoveryCopies&) = delete;
    RecoveryCopies& operator=(const RecoveryCopies&) = delete;

    // The text was changed: a copy is due once typing pauses.
    void Changed();
    // The changes were saved or let go, or the window closes: the document's copy goes.
    void Drop();
    // A copy found for the document just opened is its copy from now on (replaced by the next, dropped with it).
    void Adopt(const std::string& name);
    const RecoveryFolder& Folder() const { return m_folder; }

private:
    using Clock = std::chrono::steady_clock;
    void Paused();
    void Start();
    void Step();
    // Takes the next piece of the text: true once all of it is taken.
    bool TakePiece(Editor* editor);
    void Abandon();
    bool Overdue(Clock::time_point now) const { return m_dueSince && now - *m_dueSince >= m_times.longest; }

    std::function<Editor*()> m_editor;
    const DiskDocument& m_document;
    RecoveryTimes m_times;
    RecoveryFolder m_folder;
    bool m_usable;
    RecoveryWriter m_writer;
    std::string m_name;  // of the document's copy; empty until one is written or adopted
    wxTimer m_pause, m_step;
    // When the first change not in a copy was made, and the last one: a key only notes the time, and the pause
    // timer, set once, looks at it when it rings.
    std::optional<Clock::time_point> m_dueSince;
    Clock::time_point m_lastChange;
    // A copy being taken: from where, to where, and the text's changes when it began.
    bool m_taking = false;
    long m_at = 0, m_end = 0;
    unsigned long m_changesAtStart = 0;
    Editor* m_takenFrom = nullptr;
};

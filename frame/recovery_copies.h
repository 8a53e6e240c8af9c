#pragma once
// The recovery copy of the document shown (document/recovery.h): taken from the editor a piece at a time between
// the person's keys once typing pauses, and at least every half minute while it goes on, written by a thread of
// its own, and dropped once the changes are saved or let go. An untitled document has no password yet, and no copy.

#include "document/recovery.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>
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
    // A change as the editor makes it (Editor::SetEditHandler), which a copy being taken follows.
    void Edited(long at, long removed, long inserted);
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

    // A copy being taken, a piece at a time: the pieces stay here until the whole text is in, so that a change to
    // the text meanwhile costs only the piece it falls in, taken again. Every change the editor counts must have
    // come through Edited; any other (a text loaded) starts the copy again.
    struct Piece
    {
        TextPiece text;
        long chars = 0;      // the characters the piece stands for now
        bool stale = false;  // changed since it was taken
    };
    bool m_taking = false;
    Editor* m_takenFrom = nullptr;
    std::vector<Piece> m_pieces;
    long m_at = 0, m_end = 0;  // the characters the pieces stand for, and the text's
    unsigned long m_changesExpected = 0;
    bool m_startAgain = false;  // a change across pieces
};

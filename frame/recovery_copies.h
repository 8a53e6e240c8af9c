#pragma once
// The recovery copy of the document shown (document/recovery.h): taken from the editor a piece at a time between
// the person's keys once typing pauses, and at least every half minute while it goes on, written by a thread of
// its own, and dropped once the changes are saved or let go. An untitled document has no password yet, and no copy.

#include "document/recovery.h"

#include <functional>
#include <optional>
#include <string>
#include <wx/event.h>
#include <wx/timer.h>

class DiskDocument;
class Editor;

class RecoveryCopies : public wxEvtHandler
{
public:
    // editor: the editor shown now; document: what it shows. Copies older than a month nobody opened go.
    RecoveryCopies(std::function<Editor*()> editor, const DiskDocument& document);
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
    void Start();
    void Step();
    void Abandon();

    std::function<Editor*()> m_editor;
    const DiskDocument& m_document;
    RecoveryFolder m_folder;
    bool m_usable;
    RecoveryWriter m_writer;
    std::string m_name;  // of the document's copy; empty until one is written or adopted
    wxTimer m_pause, m_step;
    std::optional<wxLongLong> m_dueSince;  // when the first change not in a copy was made
    // A copy being taken: from where, to where, and the text's changes when it began.
    bool m_taking = false;
    long m_at = 0, m_end = 0;
    unsigned long m_changesAtStart = 0;
    Editor* m_takenFrom = nullptr;
};

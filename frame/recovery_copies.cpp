#include "frame/recovery_copies.h"
#include "document/disk_document.h"
#include "editor/editor.h"

#include <algorithm>
#include <wx/time.h>

namespace
{
// A pause this long in the typing brings a copy; typing that goes on brings one at least this often.
const int kPauseMs = 2000;
const long kLongestMs = 30000;
// What is taken of the text between two of the person's keys: a millisecond or two of work.
const long kPiece = 1 << 16;
const time_t kMonth = 30L * 24 * 3600;
}

RecoveryCopies::RecoveryCopies(std::function<Editor*()> editor, const DiskDocument& document)
    : m_editor(std::move(editor)), m_document(document), m_usable(m_folder.Usable())
{
    if (m_usable)
        m_folder.RemoveOlderThan(kMonth);
    m_pause.SetOwner(this);
    m_step.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) {
        if (event.GetTimer().GetId() == m_pause.GetId())
            Start();
        else
            Step();
    });
}

RecoveryCopies::~RecoveryCopies()
{
    // A copy still being taken is dropped: the one before it stays, for the next start to offer.
    Abandon();
    m_writer.Wait();
}

void RecoveryCopies::Changed()
{
    Editor* editor = m_editor();
    if (!m_usable || !m_document.Named() || !editor || !editor->IsModified())
        return;
    const wxLongLong now = wxGetLocalTimeMillis();
    if (!m_dueSince)
        m_dueSince = now;
    if (m_taking)
        return;  // the copy under way sees the change and starts again
    if ((now - *m_dueSince).ToLong() >= kLongestMs)
        Start();
    else
        m_pause.StartOnce(kPauseMs);
}

void RecoveryCopies::Start()
{
    Editor* editor = m_editor();
    if (m_taking || !editor || !m_document.Named() || !editor->IsModified())
        return;
    if (m_name.empty())
        m_name = RecoveryFolder::NewName();
    m_taking = true;
    m_takenFrom = editor;
    m_at = 0;
    m_end = editor->GetLastPosition();
    m_changesAtStart = editor->Changes();
    m_writer.Begin(m_folder, m_name, m_document.Path(), m_document.Password(), m_document.Form(), time(nullptr));
    m_step.StartOnce(0);
}

void RecoveryCopies::Step()
{
    Editor* editor = m_editor();
    if (!m_taking)
        return;
    // Changed (or shown by another editor) since it began: what was taken no longer fits together.
    if (editor != m_takenFrom || editor->Changes() != m_changesAtStart)
    {
        Abandon();
        Changed();
        return;
    }
    const long to = std::min(m_end, m_at + kPiece);
    if (to > m_at)
        m_writer.Add(editor->GetUtf8(m_at, to));
    m_at = to;
    if (m_at < m_end)
    {
        m_step.StartOnce(0);
        return;
    }
    m_writer.Finish();
    m_taking = false;
    m_dueSince.reset();
}

void RecoveryCopies::Abandon()
{
    m_pause.Stop();
    m_step.Stop();
    if (m_taking)
        m_writer.Abandon();
    m_taking = false;
}

void RecoveryCopies::Drop()
{
    Abandon();
    m_dueSince.reset();
    m_writer.Wait();
    if (!m_name.empty())
        m_folder.Remove(m_name);
    m_name.clear();
}

void RecoveryCopies::Adopt(const std::string& name)
{
    m_name = name;
}

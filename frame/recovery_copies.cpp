#include "frame/recovery_copies.h"
#include "document/disk_document.h"
#include "editor/editor.h"

#include <algorithm>

namespace
{
// What is taken of the text between two of the person's keys: a millisecond or two of work.
const long kPiece = 1 << 16;
const time_t kMonth = 30L * 24 * 3600;
}

RecoveryCopies::RecoveryCopies(std::function<Editor*()> editor, const DiskDocument& document, RecoveryTimes times)
    : m_editor(std::move(editor)), m_document(document), m_times(times), m_usable(m_folder.Usable())
{
    if (m_usable)
        m_folder.RemoveOlderThan(kMonth);
    m_pause.SetOwner(this);
    m_step.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) {
        if (event.GetTimer().GetId() == m_pause.GetId())
            Paused();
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
    m_lastChange = Clock::now();
    if (!m_dueSince)
        m_dueSince = m_lastChange;
    if (m_taking)
        return;  // the copy under way sees the change and starts again
    if (Overdue(m_lastChange))
        Start();
    else if (!m_pause.IsRunning())
        m_pause.StartOnce(static_cast<int>(m_times.pause.count()));
}

void RecoveryCopies::Paused()
{
    if (!m_dueSince || m_taking)
        return;
    const Clock::time_point now = Clock::now();
    const auto quiet = now - m_lastChange, due = now - *m_dueSince;
    if (quiet >= m_times.pause || due >= m_times.longest)
    {
        Start();
        return;
    }
    // Keys came since the timer was set: it rings again when the pause after the last of them is over.
    const auto left = std::min(m_times.pause - quiet, m_times.longest - due);
    m_pause.StartOnce(
        std::max(1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count())));
}

void RecoveryCopies::Start()
{
    Editor* editor = m_editor();
    if (m_taking || !editor || !m_document.Named() || !editor->IsModified())
        return;
    if (m_name.empty())
        m_name = RecoveryFolder::NewName();
    m_pause.Stop();
    m_taking = true;
    m_takenFrom = editor;
    m_at = 0;
    m_end = editor->GetLastPosition();
    m_changesAtStart = editor->Changes();
    m_writer.Begin(m_folder, m_name, m_document.Path(), m_document.Password(), m_document.Form(), time(nullptr));
    m_step.StartOnce(0);
}

bool RecoveryCopies::TakePiece(Editor* editor)
{
    const long to = std::min(m_end, m_at + kPiece);
    if (to > m_at)
        m_writer.Add(editor->GetUtf8(m_at, to));
    m_at = to;
    if (m_at < m_end)
        return false;
    m_writer.Finish();
    m_taking = false;
    m_dueSince.reset();
    return true;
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
        // Typing that never leaves time enough between its keys for a copy of a long text would never see one:
        // once a copy is overdue it is taken whole, at once.
        if (!Overdue(Clock::now()))
        {
            Changed();
            return;
        }
        Start();
        m_step.Stop();
        while (m_taking && !TakePiece(m_takenFrom))
        {
        }
        return;
    }
    if (!TakePiece(editor))
        m_step.StartOnce(0);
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

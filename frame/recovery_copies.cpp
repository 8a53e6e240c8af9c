#include "frame/recovery_copies.h"
#include "document/disk_document.h"
#include "editor/editor.h"

#include <algorithm>

namespace
{
// What is taken of the text between two of the person's keys: a millisecond or two of work.
const long kPiece = 1 << 16;
const int kStaleAtOnce = 4;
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
        return;  // the copy under way follows the change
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
    m_pieces.clear();
    m_at = 0;
    m_end = editor->GetLastPosition();
    m_changesExpected = editor->Changes();
    m_startAgain = false;
    m_step.StartOnce(0);
}

void RecoveryCopies::Edited(long at, long removed, long inserted)
{
    if (!m_taking || m_startAgain)
        return;
    ++m_changesExpected;
    const long by = inserted - removed;
    m_end += by;
    if (at >= m_at)
        return;  // in what is still to be taken
    long start = 0;
    for (Piece& piece : m_pieces)
    {
        if (at < start + piece.chars)
        {
            if (at + removed > start + piece.chars)
                break;
            piece.chars += by;
            piece.stale = true;
            m_at += by;
            return;
        }
        start += piece.chars;
    }
    m_startAgain = true;
}

void RecoveryCopies::Step()
{
    Editor* editor = m_editor();
    if (!m_taking)
        return;
    // Changed in a way the pieces cannot follow, or shown by another editor: the copy starts again.
    if (editor != m_takenFrom || m_startAgain || editor->Changes() != m_changesExpected)
    {
        Abandon();
        Changed();
        return;
    }
    if (m_at < m_end)
    {
        const long to = std::min(m_end, m_at + kPiece);
        m_pieces.push_back({editor->GetUtf8(m_at, to), to - m_at, false});
        m_at = to;
        m_step.StartOnce(0);
        return;
    }
    // Pieces changed since they were taken are taken again at the end, a few in one step, so that the keys of a
    // person typing at one place cannot keep the copy from its end.
    long start = 0;
    int again = 0;
    for (Piece& piece : m_pieces)
    {
        if (piece.stale)
        {
            if (again++ == kStaleAtOnce)
            {
                m_step.StartOnce(0);
                return;
            }
            piece.text = editor->GetUtf8(start, start + piece.chars);
            piece.stale = false;
        }
        start += piece.chars;
    }
    // The whole text as it stands now: the writer seals it on its own thread.
    m_writer.Begin(m_folder, m_name, m_document.Path(), m_document.Password(), m_document.Form(), time(nullptr));
    for (Piece& piece : m_pieces)
        m_writer.Add(std::move(piece.text));
    m_writer.Finish();
    m_pieces.clear();
    m_taking = false;
    m_dueSince.reset();
}

void RecoveryCopies::Abandon()
{
    m_pause.Stop();
    m_step.Stop();
    m_pieces.clear();
    m_taking = false;
}

void RecoveryCopies::Drop()
{
    Abandon();
    m_dueSince.reset();
    m_writer.Abandon();
    m_writer.Wait();
    if (!m_name.empty())
        m_folder.Remove(m_name);
    m_name.clear();
}

void RecoveryCopies::Adopt(const std::string& name)
{
    m_name = name;
}

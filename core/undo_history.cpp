/*
 * Changes gather in m_pending until Commit, which runs at once outside a group or at the outermost
 * End, and either grows the newest undo step or pushes a new one. Undo and Redo only move a step
 * between the two deques and hand it back for the caller to apply. m_bytes counts the text of both
 * deques, so those moves leave it alone.
 */
#include "core/undo_history.h"

#include <utility>

namespace
{
bool IsLineBreak(const char* text, size_t bytes)
{
    return bytes == 1 && (text[0] == '\n' || text[0] == '\r');
}
}

long UndoStep::CaretAfter() const
{
    if (m_edits.empty())
        return m_caretBefore;
    const UndoEdit& last = m_edits.back();
    return last.insert ? last.pos + last.chars : last.pos;
}

void UndoStep::Add(bool insert, long pos, const char* text, size_t bytes, long chars)
{
    m_edits.push_back(UndoEdit{insert, pos, chars, m_text.size(), bytes});
    m_text.insert(m_text.end(), text, text + bytes);
}

// Only a single character can join. The last edit's text ends m_text, so growing it leaves the
// offsets of earlier edits valid.
bool UndoStep::Extend(bool insert, long pos, const char* text, size_t bytes, long chars)
{
    if (m_edits.empty() || chars != 1)
        return false;
    UndoEdit& last = m_edits.back();
    if (last.insert != insert)
        return false;
    if (insert && pos == last.pos + last.chars)
    {
        m_text.insert(m_text.end(), text, text + bytes);
    }
    else if (!insert && pos == last.pos)
    {
        // Delete: the next character went.
        m_text.insert(m_text.end(), text, text + bytes);
    }
    else if (!insert && pos + chars == last.pos)
    {
        // Backspace: the character before went.
        m_text.insert(m_text.begin() + static_cast<std::ptrdiff_t>(last.offset), text, text + bytes);
        // Backspacing at 4 after a deletion at 5 becomes one deletion from 4, with its text in
        // reading order.
        last.pos = pos;
    }
    else
    {
        return false;
    }
    last.chars += chars;
    last.bytes += bytes;
    return true;
}

void UndoHistory::Inserted(long pos, const char* text, size_t bytes, long chars, long caret, double now)
{
    Record(true, pos, text, bytes, chars, caret, now);
}

void UndoHistory::Deleted(long pos, const char* text, size_t bytes, long chars, long caret, double now)
{
    Record(false, pos, text, bytes, chars, caret, now);
}

void UndoHistory::Record(bool insert, long pos, const char* text, size_t bytes, long chars, long caret, double now)
{
    if (chars <= 0)
        return;
    // The first change of a group sets the caret, so undoing returns to where the whole group
    // began.
    if (m_pending.m_edits.empty())
        m_pending.m_caretBefore = caret;
    m_pending.Add(insert, pos, text, bytes, chars);
    m_pending.m_last = now;
    if (m_depth == 0)
        Commit();
}

void UndoHistory::Begin(bool command)
{
    if (m_depth++ == 0)
        m_pendingCommand = false;
    // One command at any nesting depth marks the whole step.
    m_pendingCommand = m_pendingCommand || command;
}

void UndoHistory::End()
{
    if (m_depth == 0)
        return;
    if (--m_depth == 0)
        Commit();
}

void UndoHistory::Commit()
{
    UndoStep step = std::move(m_pending);
    // Moving leaves plain fields such as the caret behind, so the pending step is made anew.
    m_pending = UndoStep();
    step.m_command = m_pendingCommand;
    m_pendingCommand = false;
    // A group that changed nothing keeps the redo side.
    if (step.m_edits.empty())
        return;
    DropRedo();

    const UndoEdit& only = step.m_edits.front();
    if (!step.m_command && step.m_edits.size() == 1 && !m_undo.empty())
    {
        UndoStep& top = m_undo.back();
        // The pause is measured from the latest key, not the step's first: keys at 10.0, 11.5 and
        // 13.0 seconds can all share one step.
        if (top.m_open && step.m_last - top.m_last <= kPause &&
            top.Extend(only.insert, only.pos, step.Text(only), only.bytes, only.chars))
        {
            m_bytes += only.bytes;
            top.m_last = step.m_last;
            // A line break joins the step it ends, then closes it to further typing.
            if (only.insert && IsLineBreak(step.Text(only), only.bytes))
                top.m_open = false;
            Trim();
            return;
        }
    }

    const UndoEdit& last = step.m_edits.back();
    step.m_id = ++m_lastId;
    // Only the last edit decides: typing over a selection deletes several characters and inserts
    // one, and the next key may still continue that insertion.
    step.m_open = !step.m_command && last.chars == 1 && !(last.insert && IsLineBreak(step.Text(last), last.bytes));
    m_bytes += step.Bytes();
    m_undo.push_back(std::move(step));
    Trim();
}

void UndoHistory::MarkSaved()
{
    // The saved text must keep its identity: typing after a save starts a step of its own.
    Break();
    m_saved = Current();
}

void UndoHistory::Break()
{
    if (!m_undo.empty())
        m_undo.back().m_open = false;
}

// The returned pointer lasts until Redo, Clear or a commit moves or drops the step. Changes made
// while applying it must not be reported as new edits, since their commit would empty the redo
// side.
const UndoStep* UndoHistory::Undo()
{
    if (m_undo.empty())
        return nullptr;
    m_undo.back().m_open = false;
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    return &m_redo.back();
}

const UndoStep* UndoHistory::Redo()
{
    if (m_redo.empty())
        return nullptr;
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
    return &m_undo.back();
}

void UndoHistory::Clear()
{
    m_undo.clear();
    m_redo.clear();
    m_pending = UndoStep();
    m_bytes = 0;
    // The fresh identity differs from m_saved, so Modified stays true until MarkSaved.
    m_start = ++m_lastId;
}

void UndoHistory::DropRedo()
{
    for (const UndoStep& step : m_redo)
        m_bytes -= step.Bytes();
    m_redo.clear();
}

// With a capacity of 10 and steps 1 and 2 of 6 bytes each, step 1 goes and m_start becomes 1, so a
// save made right after step 1 is still recognised.
void UndoHistory::Trim()
{
    // The oldest steps go first; a single step larger than the whole allowance cannot be kept at all.
    while (m_bytes > m_capacity && !m_undo.empty())
    {
        m_bytes -= m_undo.front().Bytes();
        // The text that step made is where undoing now ends.
        m_start = m_undo.front().m_id;
        m_undo.pop_front();
    }
}

#pragma once
// The edit history of one text, as steps that can be undone and redone. It knows no toolkit: the editor
// reports every change of its text, brackets the changes that belong together, and applies the edits that a
// step hands back. Positions and lengths count characters; texts are UTF-8. The texts are secret, so they
// live in wiped memory, and the history holds at most a fixed amount of them.

#include "core/secret.h"

#include <cstddef>
#include <deque>
#include <vector>

struct UndoEdit
{
    bool insert;   // true: the text was inserted at pos; false: it was deleted from pos
    long pos;
    long chars;
    size_t offset;  // the text's bytes within its step
    size_t bytes;
};

class UndoStep
{
public:
    const std::vector<UndoEdit>& Edits() const { return m_edits; }
    const char* Text(const UndoEdit& edit) const { return m_text.data() + edit.offset; }
    // Where the caret stood before the step was made, and where the step left it.
    long CaretBefore() const { return m_caretBefore; }
    long CaretAfter() const;
    size_t Bytes() const { return m_text.size(); }

private:
    friend class UndoHistory;
    void Add(bool insert, long pos, const char* text, size_t bytes, long chars);
    // Extends the last edit by one more typed or deleted character, when that continues it.
    bool Extend(bool insert, long pos, const char* text, size_t bytes, long chars);

    std::vector<UndoEdit> m_edits;
    SecretBytes m_text;
    long m_caretBefore = 0;
    bool m_command = false;  // made by a command: never continued by typing
    bool m_open = false;     // typing or deleting may still continue it
    double m_last = 0;
    unsigned long long m_id = 0;  // the text as this step leaves it
};

class UndoHistory
{
public:
    static constexpr size_t kDefaultCapacity = size_t(64) << 20;
    // A pause in typing this long (seconds) starts a new step.
    static constexpr double kPause = 2.0;

    explicit UndoHistory(size_t capacity = kDefaultCapacity) : m_capacity(capacity) {}

    // A change of the text: caret is where the caret stood before it, now a time in seconds.
    void Inserted(long pos, const char* text, size_t bytes, long chars, long caret, double now);
    void Deleted(long pos, const char* text, size_t bytes, long chars, long caret, double now);

    // Everything reported between the outermost Begin and its End becomes one step. A command's step is never
    // continued by typing; other groups (the text control's own actions, such as one typed key) may be.
    void Begin(bool command);
    void End();

    // The caret moved: typing after this starts a new step.
    void Break();

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // The step to take back, now on the redo side: the caller applies the inverse of its edits, last first.
    // Null when there is nothing to undo.
    const UndoStep* Undo();
    // The step to make again, back on the undo side: the caller applies its edits in order.
    const UndoStep* Redo();

    // The text as it is now is the one on disk: undoing or redoing back to here makes it unchanged again.
    void MarkSaved();
    // The text differs from the one on disk in a way no undo or redo leads back from.
    void MarkChanged() { m_saved = kNowhere; }
    // Whether the text differs from the one last marked saved.
    bool Modified() const { return !m_pending.m_edits.empty() || Current() != m_saved; }

    // Forgets every step; the text as it stands becomes the start of a new history (not a saved one).
    void Clear();
    size_t Bytes() const { return m_bytes; }
    size_t Steps() const { return m_undo.size(); }

private:
    void Record(bool insert, long pos, const char* text, size_t bytes, long chars, long caret, double now);
    void Commit();
    void DropRedo();
    void Trim();
    // The identity of the text as it stands: the step that made it, or the history's start.
    unsigned long long Current() const { return m_undo.empty() ? m_start : m_undo.back().m_id; }

    static constexpr unsigned long long kNowhere = ~0ULL;
    size_t m_capacity;
    // Every step and every start gets an identity of its own, never used again.
    unsigned long long m_lastId = 0;
    unsigned long long m_start = 0;
    unsigned long long m_saved = 0;
    size_t m_bytes = 0;
    std::deque<UndoStep> m_undo, m_redo;
    UndoStep m_pending;
    int m_depth = 0;
    bool m_pendingCommand = false;
};

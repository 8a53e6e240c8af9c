#pragma once
// The editor control: the toolkit's multi-line text control with what this platform's control lacks. GTK's
// text view keeps no undo history, so this one records every change of its buffer in an UndoHistory; its text
// goes in and out as UTF-8, the form the view holds, without a whole-document wide string; files dropped on it
// open as documents while dragged text is inserted as the view itself does it.

#include "core/match_index.h"
#include "core/secret.h"
#include "core/undo_history.h"
#include "editor/gtk_text.h"
#include "sealed/sealed_file.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <wx/textctrl.h>

typedef struct _GtkTextBuffer GtkTextBuffer;
typedef struct _GtkTextMark GtkTextMark;

class Editor : public wxTextCtrl
{
public:
    Editor(wxWindow* parent, const wxSize& size, long style);
    ~Editor() override;

    // The text between two positions (the whole text by default), as UTF-8.
    GtkText GetUtf8(long from = 0, long to = -1) const;
    // The whole text in pieces of some thousand characters, each handed over owned: for writing a large text
    // without a copy of all of it.
    TextPieces Pieces() const;
    // Whether the text takes more than limit bytes in UTF-8. The count follows every insertion and deletion, so
    // that a save reads the text once, to write it.
    bool LongerThan(long long limit) const { return m_bytes > limit; }
    long long Utf8Length() const { return m_bytes; }
    // Replaces the whole text as a document that was just opened: no change event, not modified, the caret at
    // the start, and an empty history.
    void LoadUtf8(const char* text, size_t bytes);
    // The same for a text that comes in pieces: StartLoading empties the control, each AppendLoaded adds whole
    // characters at the end, EndLoading leaves it as LoadUtf8 does.
    void StartLoading();
    void AppendLoaded(const char* text, size_t bytes);
    void EndLoading();
    // Puts text in the place of the whole text as one step that undo takes back, the caret at the start.
    void ReplaceAllText(const char* text, size_t bytes);
    // Gives the view its size at once, as the toolkit does when it next lays the window out.
    void GiveSize(const wxSize& size);
    // Replaces chars characters at each of starts (in order, none overlapping the next) by with: one undoable
    // step that rewrites only the stretches that hold them, so the view lays out again only those lines.
    void ReplaceEach(const std::vector<long>& starts, long chars, const std::string& with);

    // Brackets a command's changes: everything in between is one undoable step.
    class Step
    {
    public:
        explicit Step(Editor* editor) : m_editor(editor) { m_editor->m_history.Begin(true); }
        ~Step() { m_editor->m_history.End(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        Editor* m_editor;
    };

    // Where files dropped on the editor go: the paths of those on this computer, as they came, and how many
    // others the drop named (sftp://, https://); text drops are the view's own.
    using DropHandler = std::function<void(const wxArrayString& paths, size_t elsewhere)>;
    void SetFileDropHandler(DropHandler handler) { m_dropFiles = std::move(handler); }
    // Hands files dropped on the view to that handler.
    void FilesDropped(const wxArrayString& paths, size_t elsewhere);

    // Called once the caret has moved (by any command, key or click), after the change that moved it: a burst of
    // moves brings one call.
    void SetCaretHandler(std::function<void()> handler) { m_caretMoved = std::move(handler); }
    // Called once the text has been changed by the person or a command (not while a text is loaded), after the
    // change: a burst of changes brings one call.
    void SetChangeHandler(std::function<void()> handler) { m_textChanged = std::move(handler); }
    // Called at each change the person or a command makes, as it is made: at what character, how many characters
    // went and how many came (undo and redo too). A text loaded comes through Changes alone.
    using EditHandler = std::function<void(long at, long removed, long inserted)>;
    void SetEditHandler(EditHandler handler) { m_edited = std::move(handler); }
    // A count of the changes made to the text so far, loading included: the same count, the same text.
    unsigned long Changes() const { return m_changes; }

    const UndoHistory& History() const { return m_history; }
    // Whether changes are recorded; benchmarks compare the editor with and without its history.
    void SetRecording(bool on) { m_recording = on; }

    // Finds pattern from position from, toward the end (forward) or the start, without wrapping around; the
    // position of the match, or -1. Forward, a match starts at or after from; backward, it ends at or before.
    // What a search has read is remembered until the text changes, so the next one is at once.
    long Find(const TextPattern& pattern, long from, bool forward) const;

    // The toolkit's GetRange reads the whole text as a wide string first.
    wxString GetRange(long from, long to) const override;
    // Selects from..to with the caret at to, scrolled into view. (The toolkit's leaves the caret at from, out
    // of view, and reads the whole text to select all of it.)
    void SetSelection(long from, long to) override;
    // The font of the whole view. (The toolkit's own removes and inserts the whole text again, which marks it
    // modified and tags every later insertion.)
    bool SetFont(const wxFont& font) override;

    // Whether long lines wrap at the window's edge; the view wraps in place, keeping text, caret, selection,
    // history and the line at the top of the view.
    bool Wraps() const { return (GetWindowStyleFlag() & wxHSCROLL) == 0; }
    void SetWrap(bool wrap);

    // Whether the text differs from the one last loaded or saved: undoing back to it makes it unchanged again.
    bool IsModified() const override;
    // The text counts as changed until it is saved, whatever undo does.
    void MarkDirty() override;
    // The text as it stands is the one on disk.
    void DiscardEdits() override;

    void Undo() override;
    void Redo() override;
    bool CanUndo() const override;
    bool CanRedo() const override;
    // Whether the clipboard holds text, as last announced by the clipboard, without asking it again.
    bool CanPaste() const override;

    GtkTextBuffer* Buffer() const;

protected:
    // SetValue and ChangeValue leave the control unmodified, as the toolkit's do: the text is the one on disk,
    // with a history that starts there.
    void DoSetValue(const wxString& value, int flags) override;

private:
    friend struct EditorSignals;
    // Files dropped on the view go to the handler set with SetFileDropHandler (editor_drops.cpp).
    void AcceptFileDrops();
    // Applies a step of the history with recording switched off, then puts the caret at caret.
    void Apply(const UndoStep& step, bool undo);
    long Caret() const;

    // The control's own buffer (while the control is frozen, its view shows another).
    GtkTextBuffer* m_buffer;
    UndoHistory m_history;
    mutable MatchIndex m_matches;
    bool m_recording = true;
    long long m_bytes = 0;  // the text's length in UTF-8
    bool m_dragging = false;
    DropHandler m_dropFiles;
    std::function<void()> m_caretMoved;
    bool m_caretPending = false;
    std::function<void()> m_textChanged;
    EditHandler m_edited;
    bool m_changePending = false;
    unsigned long m_changes = 0;
    // Counts a change, and tells the change handler of one the person or a command made.
    void NoteChange();
    // Where a Page Up or Page Down under way takes the view.
    std::optional<double> m_pageTo;
    // What keeps the pieces of a long line apart (editor_loading.cpp).
    std::vector<GtkTextMark*> m_pieceMarks;
};

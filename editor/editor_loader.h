#pragma once
// A text on its way into a new editor: the editor is made beside the one shown, filled piece by piece as the
// text is read, and then either put in the old one's place or thrown away, so that a file that fails half way
// leaves the document shown untouched.

#include <cstddef>

class Editor;
class wxTopLevelWindow;

class EditorLoader
{
public:
    // Takes fresh, an editor not yet shown in the old one's place.
    explicit EditorLoader(Editor* fresh);
    // Throws the editor away unless it was committed.
    ~EditorLoader();
    EditorLoader(const EditorLoader&) = delete;
    EditorLoader& operator=(const EditorLoader&) = delete;

    Editor* Fresh() const { return m_editor; }
    // Gives the new editor the focus and runs the event loop until its view has been drawn with the focus in
    // the active window, or for at most milliseconds. GTK styles a view afresh once it first has the focus
    // there and lays all of its text out again; a view that is still empty pays nothing for that. Keys, clicks
    // and scrolls meanwhile are held back and reach the windows once the wait is over, so that none goes into
    // an editor about to be filled.
    void FocusFirst(wxTopLevelWindow* window, int milliseconds);
    // Runs the event loop until the view has drawn what it holds so far, or for at most milliseconds, holding
    // input back as FocusFirst does: the first screen of a large text shows while the rest is still to come.
    void ShowSoFar(wxTopLevelWindow* window, int milliseconds);
    // Empties the editor for the text to come.
    void Begin();
    // Adds whole characters at the end; true, so that it can take a reader's pieces as they come.
    bool Take(const char* text, size_t bytes);
    // The filled editor as a document just opened, now the caller's.
    Editor* Commit();
    // Throws the editor away, with what it holds.
    void Abandon();

private:
    // Until the view was drawn (with the focus in the active window, where focus is asked for).
    void WaitUntilDrawn(wxTopLevelWindow* window, int milliseconds, bool focus);

    Editor* m_editor;
};

// The Edit menu's editing commands, go to line, and the rules that enable and check the menu items.
#include "dialogs/jump_dialog.h"
#include "frame/frame.h"

#include <algorithm>
#include <wx/datetime.h>

void MyFrame::OnUndo(wxCommandEvent&)
{
    // With no step left to take back, the editor leaves the text alone, so a stray call is
    // harmless.
    m_text->Undo();
}

void MyFrame::OnRedo(wxCommandEvent&)
{
    m_text->Redo();
}

void MyFrame::OnCut(wxCommandEvent&)
{
    Editor::Step step(m_text);
    m_text->Cut();
}

void MyFrame::OnCopy(wxCommandEvent&)
{
    m_text->Copy();
}

void MyFrame::OnPaste(wxCommandEvent&)
{
    // Pasting over a selection deletes and then inserts, which the history records separately; the
    // bracket lets one undo reverse both.
    Editor::Step step(m_text);
    m_text->Paste();
}

void MyFrame::OnDelete(wxCommandEvent&)
{
    long from = 0, to = 0;
    m_text->GetSelection(&from, &to);
    // Equal ends mean nothing is selected, so this returns before a step is opened.
    if (from == to)
        return;
    Editor::Step step(m_text);
    m_text->Remove(from, to);
}

void MyFrame::OnSelectAll(wxCommandEvent&)
{
    // The toolkit reads -1, -1 as the whole text.
    m_text->SetSelection(-1, -1);
}

void MyFrame::OnInsertDate(wxCommandEvent&)
{
    Editor::Step step(m_text);
    m_text->WriteText(wxDateTime::Now().Format(m_fmtDateTime));
}

void MyFrame::OnJump(wxCommandEvent&)
{
    long column = 0, line = -1;
    bool known = m_text->PositionToXY(m_text->GetInsertionPoint(), &column, &line);
    JumpDialog dialog;
    dialog.Move(m_text->GetScreenPosition());
    // Positions count lines from 0 and the dialog from 1: a caret on line index 4 is offered as 5.
    if (known && line + 1 > 0)
        dialog.text_line->SetValue(wxString::Format("%ld", line + 1));
    if (dialog.ShowModal() != wxID_OK)
        return;
    // A number that names no line goes to the nearest one: nothing moves outside the text.
    long number = dialog.GetLineNumber();
    // In a text of 40 lines, 0 becomes 1 and then index 0, while 99 becomes 40 and then index 39.
    long target = std::clamp(number, 1L, static_cast<long>(m_text->GetNumberOfLines())) - 1;
    m_text->SetInsertionPoint(m_text->XYToPosition(0, target));
}

void MyFrame::OnUpdateUndo(wxUpdateUIEvent& event)
{
    event.Enable(m_text->CanUndo());
}

void MyFrame::OnUpdateCut(wxUpdateUIEvent& event)
{
    event.Enable(m_text->CanCut());
}

void MyFrame::OnUpdateCopy(wxUpdateUIEvent& event)
{
    event.Enable(m_text->CanCopy());
}

void MyFrame::OnUpdatePaste(wxUpdateUIEvent& event)
{
    // This reads the clipboard's last announced state, so frequent menu updates do not query it
    // again.
    event.Enable(m_text->CanPaste());
}

void MyFrame::OnUpdateDelete(wxUpdateUIEvent& event)
{
    long from = 0, to = 0;
    m_text->GetSelection(&from, &to);
    // The same test as in OnDelete, so the item is enabled only when the command would act.
    event.Enable(from != to);
}

void MyFrame::OnUpdateFind(wxUpdateUIEvent& event)
{
    event.Enable(!m_text->IsEmpty());
}

void MyFrame::OnUpdateWrap(wxUpdateUIEvent& event)
{
    event.Check(m_text->Wraps());
}

void MyFrame::OnUpdateStatusBar(wxUpdateUIEvent& event)
{
    // Wrapping disables the item, yet its check mark still follows whether the bar exists.
    event.Enable(!m_text->Wraps());
    event.Check(GetStatusBar() != nullptr);
}

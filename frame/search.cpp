// Find, find next, replace and replace all through the toolkit's modeless find dialog. The search goes one way
// from the selection, never wraps around, and never matches across a line break.
#include "core/text_search.h"
#include "dialogs/announce.h"
#include "dialogs/enter_key.h"
#include "dialogs/find_words.h"
#include "dialogs/whole_text.h"
#include "frame/frame.h"
#include "resources/catalogue.h"

#include <openssl/crypto.h>
#include <wx/msgdlg.h>

namespace
{
TextPattern PatternOf(const wxString& what, bool matchCase)
{
    wxScopedCharBuffer utf8 = what.utf8_str();
    return TextPattern(utf8.data(), utf8.length(), matchCase);
}

std::string Utf8(const wxString& s)
{
    wxScopedCharBuffer utf8 = s.utf8_str();
    return std::string(utf8.data(), utf8.length());
}
}

void MyFrame::OnFind(wxCommandEvent&)
{
    ShowFindDialog(false);
}

void MyFrame::OnFindNext(wxCommandEvent&)
{
    if (!m_findDialog && !m_findData->GetFindString().empty())
        FindNext();
    else
        ShowFindDialog(false);
}

void MyFrame::OnReplace(wxCommandEvent&)
{
    ShowFindDialog(true);
}

void MyFrame::TakeSearch(const wxFindDialogEvent& event)
{
    // What the dialog shows is what the event carries: the search follows it, whichever dialog sent it.
    m_findData->SetFlags(event.GetFlags());
    m_findData->SetFindString(event.GetFindString());
    wxEventType type = event.GetEventType();
    if (type == wxEVT_FIND_REPLACE || type == wxEVT_FIND_REPLACE_ALL)
        m_findData->SetReplaceString(event.GetReplaceString());
}

void MyFrame::OnFindDialog(wxFindDialogEvent& event)
{
    TakeSearch(event);
    FindNext();
}

void MyFrame::OnReplaceDialog(wxFindDialogEvent& event)
{
    TakeSearch(event);
    long from = 0, to = 0;
    m_text->GetSelection(&from, &to);
    // The selection is replaced when it is what the search finds, with or without case as the dialog says.
    TextPattern pattern = PatternOf(m_findData->GetFindString(), MatchCase());
    if (from != to && to - from == pattern.Chars())
    {
        GtkText selected = m_text->GetUtf8(from, to);
        if (pattern.FindFirst(selected.data(), selected.size()) == 0)
        {
            Editor::Step step(m_text);
            m_text->Replace(from, to, m_findData->GetReplaceString());
        }
    }
    FindNext();
}

void MyFrame::OnReplaceAllDialog(wxFindDialogEvent& event)
{
    TakeSearch(event);
    ReplaceAll(m_findData->GetFindString(), m_findData->GetReplaceString());
}

void MyFrame::OnFindClose(wxFindDialogEvent& event)
{
    TakeSearch(event);
    m_findDialog = nullptr;
    // The dialog only announces its closing; it goes away here.
    if (wxDialog* dialog = event.GetDialog())
        dialog->Destroy();
}

void MyFrame::ShowFindDialog(bool replace)
{
    if (m_findDialog)
    {
        m_findDialog->SetFocus();
        return;
    }
    m_findDialog = new wxFindReplaceDialog(this, m_findData, CatalogueText(replace ? "replace" : "find"),
                                           replace ? wxFR_REPLACEDIALOG | wxFR_NOWHOLEWORD : wxFR_NOWHOLEWORD);
    WordFindDialog(m_findDialog);
    AnnounceAsDialog(m_findDialog);
    ShowWholeText(m_findDialog);
    EnterActsAtOnce(m_findDialog);
    m_findDialog->Show(true);
}

namespace
{
// Wipes the characters of text where they stand: emptied, a string keeps its buffer, and what it held.
void Wipe(const wxString& text)
{
    if (!text.empty())
        OPENSSL_cleanse(const_cast<wchar_t*>(text.wc_str()), text.length() * sizeof(wchar_t));
}
}

void MyFrame::ForgetSearch()
{
    // What was searched for may be as secret as the text: it goes with the search, and a find dialog shown for
    // that search goes with it.
    if (m_findDialog)
    {
        m_findDialog->Destroy();
        m_findDialog = nullptr;
    }
    Wipe(m_findData->GetFindString());
    Wipe(m_findData->GetReplaceString());
    delete m_findData;
    m_findData = new wxFindReplaceData(wxFR_DOWN);
}

bool MyFrame::MatchCase() const
{
    return (m_findData->GetFlags() & wxFR_MATCHCASE) != 0;
}

namespace
{
// The pattern as the not-found box repeats it: a long one shortened in its middle, so that the whole box stays
// on the screen with its button.
wxString Shortened(const wxString& what)
{
    const size_t most = 60;
    if (what.length() <= most)
        return what;
    return what.Left(most / 2) + wxString::FromUTF8("\xe2\x80\xa6") + what.Right(most / 2 - 1);
}
}

bool MyFrame::FindNext()
{
    const wxString& what = m_findData->GetFindString();
    bool found = (m_findData->GetFlags() & wxFR_DOWN) ? FindForward(what, MatchCase()) : FindBackward(what, MatchCase());
    if (found)
        return true;
    wxMessageBox(wxString::Format(CatalogueText("fmt_not_found"), Shortened(what)), CatalogueText("appname"),
                 wxOK | wxICON_INFORMATION);
    return false;
}

bool MyFrame::FindForward(const wxString& what, bool matchCase)
{
    return FindAndSelect(what, matchCase, true);
}

bool MyFrame::FindBackward(const wxString& what, bool matchCase)
{
    return FindAndSelect(what, matchCase, false);
}

bool MyFrame::FindAndSelect(const wxString& what, bool matchCase, bool forward)
{
    // From the selection's far end toward the end of the text, or from its near end toward the start.
    long from = 0, to = 0;
    m_text->GetSelection(&from, &to);
    TextPattern pattern = PatternOf(what, matchCase);
    long hit = m_text->Find(pattern, forward ? std::max(from, to) : std::min(from, to), forward);
    if (hit < 0)
        return false;
    m_text->SetSelection(hit, hit + pattern.Chars());
    return true;
}

void MyFrame::ReplaceAll(const wxString& what, const wxString& with)
{
    // Left to right, each search resuming behind the last match.
    TextPattern pattern = PatternOf(what, MatchCase());
    std::vector<long> starts;
    for (long at = m_text->Find(pattern, 0, true); at >= 0; at = m_text->Find(pattern, at + pattern.Chars(), true))
        starts.push_back(at);
    if (starts.empty())
        return;
    m_text->ReplaceEach(starts, pattern.Chars(), Utf8(with));
    m_text->SetInsertionPoint(0);
}

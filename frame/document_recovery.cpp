// After a crash: the file just opened has a recovery copy of changes that were never saved. The person is asked
// whether to put them back; yes shows them as changes to the file (undo goes back to the file's text), no opens the
// file as it is and keeps the copy until the document is next saved or closed.
#include "frame/frame.h"
#include "resources/catalogue.h"

#include <sys/stat.h>
#include <wx/datetime.h>
#include <wx/msgdlg.h>

void MyFrame::OfferRecovery()
{
    const RecoveryFolder& folder = m_recovery.Folder();
    std::optional<RecoveryFolder::Copy> copy = folder.Find(m_document.Path(), m_document.Password(), m_document.Form());
    if (!copy)
        return;
    // A copy older than the file holds nothing the file does not: it was saved after (by a run whose copy stayed).
    struct stat st;
    if (stat(m_document.Path().c_str(), &st) == 0 && copy->made <= st.st_mtime)
    {
        folder.Remove(copy->name);
        return;
    }
    m_recovery.Adopt(copy->name);
    const wxString when = wxDateTime(static_cast<time_t>(copy->made)).Format(CatalogueText("fmt_datetime"));
    if (wxMessageBox(wxString::Format(CatalogueText("fmt_restore"), FileName(), when), CatalogueText("appname"),
                     wxYES_NO | wxICON_QUESTION) != wxYES)
        return;
    SecretBytes text;
    if (folder.Read(*copy, m_document.Password(), m_document.Form(), [&](const char* piece, size_t size) {
            text.insert(text.end(), piece, piece + size);
            return true;
        }) != UnsealResult::kDone)
        return;
    m_text->ReplaceAllText(text.data(), text.size());
    m_text->SetFocus();
}

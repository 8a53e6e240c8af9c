// The document's file changed by another program while it is open (a sync tool delivering another machine's
// version, another editor saving): the person is asked, as soon as they look at this window, whether to read it
// again or keep the text on screen.
#include "frame/chooser.h"
#include "frame/document_messages.h"
#include "frame/frame.h"
#include "resources/catalogue.h"

#include <wx/msgdlg.h>

void MyFrame::AskAboutChangeElsewhere()
{
    // Asked of a person looking at this window, with nothing else asked or under way meanwhile; the window's
    // activation and the end of every question come back here.
    if (!m_document.Named() || !IsActive() || m_modal.Any() || m_opening || m_ending)
        return;
    FileIdentity now;
    if (!m_document.ChangedOnDisk(&now) || m_askedAbout == now)
        return;
    // Answered once for this version of the file: No keeps the text, and the next save asks before it replaces it.
    m_askedAbout = now;
    const bool unsaved = m_text->IsModified();
    wxString question =
        wxString::Format(CatalogueText(unsaved ? "fmt_changed_elsewhere_unsaved" : "fmt_changed_elsewhere"), FileName());
    if (wxMessageBox(question, CatalogueText("appname"),
                     wxYES_NO | wxICON_EXCLAMATION | (unsaved ? wxNO_DEFAULT : 0)) == wxYES)
        ReadAgain();
}

void MyFrame::ReadAgain()
{
    const wxString path = FileName();
    DocumentFile file;
    DocumentResult examined = file.Examine(PathBytes(path));
    if (!examined.Done())
    {
        ShowOpenFailure(examined, path);
        return;
    }
    if (!file.Large())
    {
        // The document's own password first; the document takes it anew from what it is given.
        Secret password = m_document.Password();
        DocumentResult loaded = Load(file, password);
        if (loaded.Done())
            return;
        if (loaded.cause != DocumentResult::kWrongPassword)
        {
            ShowOpenFailure(loaded, path);
            return;
        }
    }
    // Sealed under another password now, or large enough to ask first: as any open of the file.
    OpenDocument(path);
}

// The caret read-out in the status bar, and the Format and View menus: word wrap, font, status bar.
#include "frame/frame.h"
#include "resources/catalogue.h"
#include "frame/text_watcher.h"

#include <gtk/gtk.h>
#include <wx/fontdlg.h>
#include <wx/statusbr.h>

wxBEGIN_EVENT_TABLE(TextCtrlWatcher, wxEvtHandler)
    EVT_CUSTOM(wxEVT_KEY_DOWN, wxID_ANY, TextCtrlWatcher::OnInput)
    EVT_CUSTOM(wxEVT_KEY_UP, wxID_ANY, TextCtrlWatcher::OnInput)
    EVT_CUSTOM(wxEVT_LEFT_DOWN, wxID_ANY, TextCtrlWatcher::OnInput)
    EVT_CUSTOM(wxEVT_LEFT_UP, wxID_ANY, TextCtrlWatcher::OnInput)
    EVT_CUSTOM(wxEVT_LEFT_DCLICK, wxID_ANY, TextCtrlWatcher::OnInput)
wxEND_EVENT_TABLE()

void TextCtrlWatcher::OnInput(wxEvent& event)
{
    // This runs before the control has handled the event, so a key press or button press still
    // reads the old caret place; the matching release reads the new one.
    m_frame->UpdateStatusLine();
    event.Skip();
}

void MyFrame::UpdateStatusLine()
{
    wxStatusBar* bar = GetStatusBar();
    if (!bar)
        return;
    long column = 0, line = 0;
    m_text->PositionToXY(m_text->GetInsertionPoint(), &column, &line);
    const wxString text = wxString::Format(m_fmtStatusBar, static_cast<int>(line + 1), static_cast<int>(column + 1));
    bar->SetStatusText(text, 1);
    // The bar is drawn, not made of labels: assistive technology reads the caret's place from its name.
    atk_object_set_name(gtk_widget_get_accessible(bar->GetHandle()), text.Strip(wxString::both).utf8_str());
}

void MyFrame::ShowStatusBar(bool show)
{
    m_showStatusBar = show;
    wxStatusBar* bar = GetStatusBar();
    // The wish is stored above even when wrapping keeps the bar away, so a later call can still
    // honour it.
    bool wanted = show && !m_text->Wraps();
    if ((bar != nullptr) == wanted)
        return;
    if (!wanted)
    {
        // Detached first, so that the frame never holds a pointer to a deleted bar.
        SetStatusBar(nullptr);
        delete bar;
        return;
    }
    bar = CreateStatusBar(1, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE, 0, "status_line");
    atk_object_set_role(gtk_widget_get_accessible(bar->GetHandle()), ATK_ROLE_STATUSBAR);
    // Negative widths are shares: of 400 free pixels the first field gets about 300, the caret's
    // field 100.
    const int widths[] = {-3, -1};
    bar->SetFieldsCount(2, widths);
    SetStatusBar(bar);
    UpdateStatusLine();
}

void MyFrame::OnTextUpdated(wxCommandEvent&)
{
    UpdateStatusLine();
}

void MyFrame::OnWrap(wxCommandEvent&)
{
    SetWrap(!m_text->Wraps());
}

void MyFrame::OnFont(wxCommandEvent&)
{
    wxFont font = wxGetFontFromUser(this, m_text->GetFont(), CatalogueText("font_title"));
    if (font.IsOk())
        m_text->SetFont(font);
}

void MyFrame::OnStatusBar(wxCommandEvent&)
{
    ShowStatusBar(!m_showStatusBar);
}

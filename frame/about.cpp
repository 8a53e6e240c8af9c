// The Help menu: the version dialog, centred over the main window.
#include "dialogs/about_dialog.h"
#include "frame/frame.h"

void MyFrame::OnAbout(wxCommandEvent&)
{
    AboutDialog dialog;
    CentreOver(&dialog, this);
    dialog.ShowModal();
}

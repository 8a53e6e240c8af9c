/*
 * Sets up the line-number dialog once its base has loaded the controls, and turns text that
 * ReadLong rejects into -1.
 */
#include "dialogs/jump_dialog.h"
#include "core/numbers.h"
#include "dialogs/announce.h"
#include "dialogs/enter_key.h"
#include "dialogs/whole_text.h"

JumpDialog::JumpDialog()
{
    AnnounceAsDialog(this);
    ShowWholeText(this);
    EnterActsAtOnce(this);
}

long JumpDialog::GetLineNumber() const
{
    long number = 0;
    const wxString typed = text_line->GetValue();
    return ReadLong(typed.utf8_string(), number) ? number : -1;
}

#include "dialogs/jump_dialog.h"
#include "core/numbers.h"

long JumpDialog::GetLineNumber() const
{
    long number = 0;
    const wxString typed = text_line->GetValue();
    return ReadLong(typed.utf8_string(), number) ? number : -1;
}

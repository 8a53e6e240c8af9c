#include "dialogs/jump_dialog.h"

long JumpDialog::GetLineNumber() const
{
    long number = 0;
    return text_line->GetValue().ToLong(&number, 10) ? number : -1;
}

#pragma once
#include "dialogs/dialog_bases.h"

// Asks for the number of the line to go to.
class JumpDialog : public jump_dialog
{
public:
    JumpDialog();
    // The entered text as a whole base-10 number (leading blanks and a sign allowed, nothing after the digits),
    // or -1 when it is not one.
    long GetLineNumber() const;
};

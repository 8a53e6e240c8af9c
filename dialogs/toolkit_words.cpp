/*
 * Adds the standard catalogue once; a call finding no translations object leaves later ones to
 * try.
 */
#include "dialogs/toolkit_words.h"

#include <wx/translation.h>

void UseToolkitWords()
{
    static bool read = false;
    wxTranslations* translations = wxTranslations::Get();
    if (read || !translations)
        return;
    read = true;
    translations->AddStdCatalog();
}

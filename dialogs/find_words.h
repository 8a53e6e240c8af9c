#pragma once
// The find and replace dialog in the program's own words. The dialog is the toolkit's, laid out and worded by it in
// English; its words here come from the catalogue, each control with a key of its own, the same from the first
// moment of a run (the toolkit's own catalogue is never read).

class wxDialog;

// Words the controls of a find dialog (with its replace row where it has one) from the catalogue.
void WordFindDialog(wxDialog* dialog);

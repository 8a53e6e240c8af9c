#pragma once
// What the person is told when a document cannot be opened or saved: the cause the document named, in the
// catalogue's words.

#include "document/disk_document.h"

#include <wx/string.h>

// Wrong passwords for one file before the prompt stops coming back: a file made in a form this program does not
// read looks the same as a wrong password, and no password would ever open it.
constexpr int kTries = 3;

// A message of the catalogue under a caption of it, with OK.
void ShowError(const char* message, const char* caption);

// Why the file at path cannot be opened, where the cause is known; tries: the wrong passwords so far.
void ShowOpenFailure(const DocumentResult& result, const wxString& path, int tries = 0);

// Why a save failed (the old file is kept), where that is something the person can act on, under caption.
void ShowSaveFailure(const DocumentResult& result, const char* caption);

// That the file at path was damaged and opened with what could be read, how much was lost and where.
void ShowDamage(const Damage& damage, const wxString& path);

#pragma once
// How the program takes part in this desktop, set up once at start.

// The locale of the environment for everything the toolkit and GTK draw (buttons, file chooser, menus of the
// text area), with the toolkit's own translations. The program's own texts are the resource's.
void UseDesktopLanguage();

// GTK's file chooser records every file it opens or saves in the recently-used list that every program shows;
// this program's files stay out of it, and the list itself is left as the other programs made it.
void KeepOutOfRecentFiles();

// A document's text passes through buffers as large as itself (the sealed file, the plain text); once freed,
// they go back to the system at once instead of staying with the allocator for the rest of the run.
void ReturnLargeBlocks();

// A crash must not write the document or its password to disk, and other programs of the same user must not
// read them out of this one's memory: no core files, and the process is not dumpable (which also keeps
// /proc/<pid>/mem closed to them). Set QUORVELLE_DUMPABLE=1 to debug the program with a core or a debugger.
void KeepSecretsInProcess();

// Whether there is a display to open a window on: the environment names an X or a Wayland one.
bool DisplayAvailable();

// File names are bytes here, UTF-8 as the file system keeps them whatever the locale says. A name that is not
// UTF-8 still names its file: its stray bytes pass through the program as characters of a private plane and come
// back as the same bytes.
void UseFileNameBytes();

#pragma once
// How the program takes part in this desktop, set up once at start.

#include <thread>

// The locale of the environment for everything the toolkit and GTK draw (buttons, file chooser, menus of the
// text area). The toolkit's own translations are read later, by the one window that needs them. The program's
// own texts are the resource's.
void UseDesktopLanguage();

// GTK's file chooser records every file it opens or saves in the recently-used list that every program shows;
// this program's files stay out of it, and the list itself is left as the other programs made it.
void KeepOutOfRecentFiles();

// The program draws nothing with OpenGL: GTK is told so before it opens the display, and does not load the GL
// driver to choose visuals for it. A GDK_GL of the person's own is left as it is.
void DrawWithoutOpenGL();

// A document's text passes through buffers as large as itself (the sealed file, the plain text); once freed,
// they go back to the system at once instead of staying with the allocator for the rest of the run.
void ReturnLargeBlocks();

// A crash must not write the document or its password to disk, and other programs of the same user must not
// read them out of this one's memory: no core files, and the process is not dumpable (which also keeps
// /proc/<pid>/mem closed to them). Set QUORVELLE_DUMPABLE=1 to debug the program with a core or a debugger.
void KeepSecretsInProcess();

// Windows carry the desktop file's name as their application id on Wayland, where the compositor finds their icon
// through it (at every size and scale the icon theme has) instead of taking pictures from the program.
void NameWindowsForTheirDesktopFile();

// A display without a seat (a kiosk, a compositor run headless) has no keyboard and no pointer: nobody could
// answer a dialog, and the toolkit would crash looking for the pointer to release before showing one. There, each
// modal dialog is answered Cancel without being shown, so nothing is done that nobody asked for.
void CancelDialogsNobodyCanAnswer();

// File names are bytes here, UTF-8 as the file system keeps them whatever the locale says. A name that is not
// UTF-8 still names its file: its stray bytes pass through the program as characters of a private plane and come
// back as the same bytes.
void UseFileNameBytes();

// Reading the system's list of fonts (fontconfig's configuration and caches) takes some ten milliseconds, which the
// first text view would otherwise spend before the window shows. A thread reads it while the toolkit starts, and
// the first font the program looks up finds it read. The thread is joined when this goes.
class FontListReadAhead
{
public:
    FontListReadAhead();
    ~FontListReadAhead();
    FontListReadAhead(const FontListReadAhead&) = delete;
    FontListReadAhead& operator=(const FontListReadAhead&) = delete;

private:
    std::thread m_reader;
};

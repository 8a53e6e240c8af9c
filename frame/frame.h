#pragma once
#include "document/disk_document.h"
#include "editor/editor.h"
#include "frame/file_watch.h"
#include "editor/held_input.h"
#include "frame/modal_count.h"
#include "frame/recovery_copies.h"
#include "frame/session_end.h"

#include <functional>
#include <optional>
#include <vector>
#include <wx/fdrepdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/timer.h>

// The main window. Its code lives in files by concern: frame.cpp (construction, title, wrapping), document.cpp
// (new, open, save and the unsaved-change guard), document_commands.cpp (the menu commands, the close and drops
// that lead there), edit.cpp (edit commands, menu state, go to line), search.cpp
// (find and replace), view.cpp (status line, wrap, font and status bar toggles), settings.cpp (what is
// remembered between runs), about.cpp (the version dialog).
class MyFrame : public wxFrame
{
public:
    MyFrame();
    ~MyFrame() override;

    bool Show(bool show = true) override;

    // Wraps (true) or not, in place; the status bar follows.
    void SetWrap(bool wrap);

    // Document flows (document.cpp). Each returns true when done, or for AskToSave: the caller may go ahead.
    bool AskToSave();
    void NewDocument();
    bool Save();
    bool SaveAs();
    void OpenWithDialog();
    // How an open ended: the file is the document now; it is not (the person was told why, or answered no, or
    // cancelled after a wrong password); or the person cancelled the first password prompt, where a chooser
    // that led there comes back.
    enum class Opened
    {
        kYes,
        kNo,
        kCancelled
    };
    // beforeAsking, if given, runs once before the first question goes over this window; the prompt is built
    // by then, so that what it waits for costs no time of its own.
    Opened OpenDocument(const wxString& path, const std::function<void()>& beforeAsking = nullptr);

    // Status line and view (view.cpp), settings (settings.cpp).
    void UpdateStatusLine();
    void ShowStatusBar(bool show);
    void LoadSettings();
    void SaveSettings();

    // Search (search.cpp).
    void ShowFindDialog(bool replace);
    bool FindNext();
    // The next match from the selection on (or back); selected when found.
    bool FindForward(const wxString& what, bool matchCase);
    bool FindBackward(const wxString& what, bool matchCase);
    void ReplaceAll(const wxString& what, const wxString& with);
    // Whether the search compares case exactly.
    bool MatchCase() const;
    // A new search: downward, for nothing; what the last one looked for is wiped.
    void ForgetSearch();

    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnFindNext(wxCommandEvent& event);
    void OnReplace(wxCommandEvent& event);
    void OnJump(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnInsertDate(wxCommandEvent& event);
    void OnWrap(wxCommandEvent& event);
    void OnFont(wxCommandEvent& event);
    void OnStatusBar(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnUpdateUndo(wxUpdateUIEvent& event);
    void OnUpdateCut(wxUpdateUIEvent& event);
    void OnUpdateCopy(wxUpdateUIEvent& event);
    void OnUpdatePaste(wxUpdateUIEvent& event);
    void OnUpdateDelete(wxUpdateUIEvent& event);
    void OnUpdateFind(wxUpdateUIEvent& event);
    void OnUpdateWrap(wxUpdateUIEvent& event);
    void OnUpdateStatusBar(wxUpdateUIEvent& event);
    void OnFindDialog(wxFindDialogEvent& event);
    void OnReplaceDialog(wxFindDialogEvent& event);
    void OnReplaceAllDialog(wxFindDialogEvent& event);
    void OnFindClose(wxFindDialogEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnTextUpdated(wxCommandEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    // Ends the program without asking (the session ended, or a signal came): questions up are cancelled, the
    // text wiped, nothing of it written.
    void EndWithoutAsking();

private:
    // The tests' and benchmarks' way in (tests/support/frame_access.h): an open or a save with nothing asked.
    friend struct FrameAccess;
    // The document's file and password: what it is on disk.
    DiskDocument m_document;
    wxString m_fmtDateTime;
    wxString m_fmtStatusBar;
    Editor* m_text;
    wxFindReplaceData* m_findData;
    wxFindReplaceDialog* m_findDialog;
    bool m_showStatusBar;
    // The file's name as the title shows it.
    static wxString TitleName(const wxString& path);
    bool FindAndSelect(const wxString& what, bool matchCase, bool forward);
    // The sealed copy of unsaved changes (recovery_copies.h), and the question after an open whether to restore
    // the one a crash left (document_recovery.cpp).
    RecoveryCopies m_recovery{[this] { return m_text; }, m_document};
    void OfferRecovery();
    // Set while a new editor takes the focus before its text comes in (the window's own events are handled
    // then); a close or a drop that comes meanwhile is done once the open is over.
    bool m_opening = false;
    std::vector<std::function<void()>> m_afterOpening;
    // A file dropped while a modal dialog was up, opened once the person has answered every one.
    wxString m_droppedMeanwhile;
    ModalCount m_modal{[this](wxDialog* dialog) { PromptComing(dialog); },
                       [this] {
                           if (!m_droppedMeanwhile.empty())
                               CallAfter(&MyFrame::OpenDropped);
                           CallAfter(&MyFrame::AskAboutChangeElsewhere);
                           CallAfter(&MyFrame::AskThenEnd);
                       }};
    void FilesDropped(const wxArrayString& paths, size_t elsewhere);
    void OpenDropped();
    // Keys typed between a drop and its password prompt (a person types the password at once), handed to the
    // prompt once it shows; thrown away if something else is asked first.
    std::optional<HeldInput> m_keysForPrompt;
    void PromptComing(wxDialog* dialog);
    void EndKeysForPrompt();
    bool m_ending = false;
    wxTimer m_endLater;
    void FinishEnding();
    SessionEnd m_session{SessionHooks()};
    SessionEnd::Hooks SessionHooks();
    void AskBeforeSessionEnds();
    // The session ended without asking: ask, then end (document_commands.cpp).
    bool m_askThenEnd = false;
    void AskThenEnd();
    // Once in a run, where the system would not hold passwords in memory: they may reach swap.
    bool m_toldPasswordsMaySwap = false;
    void TellIfPasswordsMaySwap();
    // The document's file, watched for what other programs do to it (document_elsewhere.cpp).
    FileWatch m_watch{[this] { CallAfter(&MyFrame::AskAboutChangeElsewhere); }};
    // The version of the file last asked about, which is not asked about again.
    std::optional<FileIdentity> m_askedAbout;
    void AskAboutChangeElsewhere();
    // Reads the document's file again under its password (or, where that no longer opens it, after the prompt).
    void ReadAgain();
    // Whether the settings file was a link of this user's when the program started: only then is one followed.
    bool m_settingsLinkOurs = false;
    // The folder of the file last chosen in a file dialog in this run, where the next one starts.
    wxString m_lastFolder;

    // The document's path as the window shows it; empty while untitled.
    wxString FileName() const;
    // Refreshes the title after the document's name changed.
    void SetDocument();
    // Whether the planned file at path may be replaced although a person protected it (read-only, or other names
    // for it): asks about each, under caption.
    bool MayBreakProtection(const DiskDocument::SavePlan& plan, const wxString& path, const char* caption);
    // The save to the name chosen in files (path), once the person has answered the questions about the file
    // there; none when they cancel.
    std::optional<DiskDocument::SavePlan> ChooseSavePath(wxFileDialog& files, wxString& path);
    // Whether a text too large to open quickly may be saved: says so first, under caption.
    bool MaySaveLarge(const char* caption);
    // Makes the planned save, under password or the document's own (null); a failure is told under caption
    // (or not at all without one).
    bool WritePlannedSave(const DiskDocument::SavePlan& plan, const Secret* password, const char* caption);
    bool AskToOverwrite(const wxString& path);
    bool AskNewPassword(const wxString& path, Secret& password);
    // The find dialog's event's search becomes the search data.
    void TakeSearch(const wxFindDialogEvent& event);
    // Reads the examined file into a new editor under password; the result says why not.
    DocumentResult Load(DocumentFile& file, const Secret& password);

    // A new editor control filling the client area, with its watcher in front, whose dropped files open as
    // documents (OpenDropped).
    Editor* CreateEditor(long style);
    // Puts text in the place of the editor control, with the old one's font.
    void ReplaceEditor(Editor* text);

    wxDECLARE_EVENT_TABLE();
};

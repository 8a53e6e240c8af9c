// The document flows: new, open, save, save under a new name, and the unsaved-change guard in front of every
// action that would discard the text.
#include "core/file_names.h"
#include "core/numbers.h"
#include "dialogs/password_dialogs.h"
#include "editor/busy_cursor.h"
#include "frame/chooser.h"
#include "frame/document_messages.h"
#include "editor/editor_loader.h"
#include "frame/frame.h"
#include "resources/catalogue.h"

#include <gtk/gtk.h>
#include <optional>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace
{
// From this size on, the new editor takes the focus before its text comes in (EditorLoader::FocusFirst), shown over
// the one it replaces; below it, the wait for the window manager would cost more than the second layout.
constexpr long long kFocusFirstFrom = 1 << 20;

}

wxString MyFrame::FileName() const
{
    return wxString(m_document.Path().c_str(), *wxConvFileName);
}

bool MyFrame::AskToSave()
{
    if (!m_text->IsModified())
        return true;
    wxString name = m_document.Named() ? FileName() : CatalogueText("untitled");
    int answer = wxMessageBox(wxString::Format(CatalogueText("fmt_ask_save"), name), CatalogueText("appname"),
                              wxYES_NO | wxCANCEL | wxICON_EXCLAMATION);
    if (answer == wxYES)
        return Save();
    return answer != wxCANCEL;
}

void MyFrame::NewDocument()
{
    // Empty, not modified, and nothing to undo; the changes let go go from the recovery copy too.
    m_recovery.Drop();
    m_text->LoadUtf8(nullptr, 0);
    ForgetSearch();
    m_document.Clear();
    SetDocument();
    UpdateStatusLine();
}

bool MyFrame::Save()
{
    // A damaged file is not replaced unasked: its first save asks for a name, its own proposed.
    if (!m_document.Named() || m_document.Damaged())
        return SaveAs();
    DiskDocument::SavePlan plan = m_document.PlanSave();
    // Another program changed the file, or put another one (or a link to one) at its path since it was read or
    // written here.
    if (plan.changedOnDisk &&
        wxMessageBox(wxString::Format(CatalogueText("fmt_changed_on_disk"), FileName()), CatalogueText("save"),
                     wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION) != wxYES)
        return false;
    if (!MayBreakProtection(plan, FileName(), "save") || !MaySaveLarge("save"))
        return false;
    return WritePlannedSave(plan, nullptr, "save");
}

bool MyFrame::MaySaveLarge(const char* caption)
{
    // A text past the limit saves, but the person learns first that opening it again will be slow.
    return !m_text->LongerThan(kLargestText) ||
           wxMessageBox(wxString::Format(CatalogueText("fmt_save_large"), wxString(Megabytes(kLargestText))),
                        CatalogueText(caption), wxOK | wxCANCEL | wxICON_INFORMATION) == wxOK;
}

bool MyFrame::MayBreakProtection(const DiskDocument::SavePlan& plan, const wxString& path, const char* caption)
{
    const DiskDocument::Protection& protection = plan.protection;
    wxString owner = wxString::FromUTF8(protection.otherOwner.c_str());
    auto ask = [&](const wxString& message) {
        return wxMessageBox(message, CatalogueText(caption), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION) == wxYES;
    };
    // A replacement by this user takes the file from its owner: the question says so.
    wxString question;
    if (!owner.empty())
        question = wxString::Format(CatalogueText(protection.readOnly ? "fmt_read_only_other" : "fmt_other_owner"),
                                    path, owner);
    else if (protection.readOnly)
        question = wxString::Format(CatalogueText("fmt_read_only"), path);
    return (question.empty() || ask(question)) &&
           (!protection.otherLinks || ask(wxString::Format(CatalogueText("fmt_hard_links"), path)));
}

bool MyFrame::WritePlannedSave(const DiskDocument::SavePlan& plan, const Secret* password, const char* caption)
{
    DocumentResult result;
    {
        BusyCursor busy(this, m_text);
        result = password ? m_document.Save(plan, *password, m_text->Pieces()) : m_document.Save(plan, m_text->Pieces());
    }
    if (!result.Done())
    {
        if (caption)
            ShowSaveFailure(result, caption);
        return false;
    }
    m_text->DiscardEdits();
    m_recovery.Drop();
    SetDocument();
    return true;
}

bool MyFrame::SaveAs()
{
    wxFileName current(FileName());
    wxString folder = m_document.Named() ? current.GetPath(wxPATH_GET_VOLUME) : ChooserFolder(m_lastFolder);
    // Without the chooser's own overwrite question: it would ask about the name as typed, not as written.
    wxFileDialog files(this, CatalogueText("save_as"), wxString(), wxString(), ChooserFilters(), wxFD_SAVE,
                       wxDefaultPosition, wxDefaultSize, "filedlg");
    ChooserStartAt(files, folder, current.GetFullName());
    wxString path;
    std::optional<DiskDocument::SavePlan> plan;
    while ((plan = ChooseSavePath(files, path)))
    {
        Secret password;
        if (!AskNewPassword(path, password))
            continue;  // back to the chooser, where the person left it
        return MaySaveLarge("save_as") && WritePlannedSave(*plan, &password, "save_as");
    }
    return false;
}

std::optional<DiskDocument::SavePlan> MyFrame::ChooseSavePath(wxFileDialog& files, wxString& path)
{
    for (;;)
    {
        // Shown again, the chooser would forget its folder: it comes back with the name and folder left in it.
        if (!path.empty())
        {
            wxString left = ChosenPath(files);
            ChooserStartAt(files, wxPathOnly(left), wxFileName(left).GetFullName());
        }
        if (files.ShowModal() != wxID_OK)
            return std::nullopt;
        wxString typed = ChosenPath(files);
        const std::string name = SavedName(std::string(typed.utf8_str()), files.GetFilterIndex() == 0);
        path = wxString::FromUTF8(name.c_str());
        m_lastFolder = wxPathOnly(path);
        DiskDocument::SavePlan plan = DiskDocument::PlanSaveAs(PathBytes(path));
        if (!wxFileName::Exists(path, wxFILE_EXISTS_ANY) ||
            (AskToOverwrite(path) && MayBreakProtection(plan, path, "save_as")))
            return plan;
    }
}

bool MyFrame::AskToOverwrite(const wxString& path)
{
    return wxMessageBox(wxString::Format(CatalogueText("fmt_overwrite"), path), CatalogueText("save_as"),
                        wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION) == wxYES;
}

bool MyFrame::AskNewPassword(const wxString& path, Secret& password)
{
    for (;;)
    {
        PasswordDialog1 prompt(path);
        CentreOver(&prompt, this);
        KeepOnScreen(&prompt);
        if (prompt.ShowModal() != wxID_OK)
            return false;
        password = prompt.GetPassword();
        TellIfPasswordsMaySwap();
        if (password != prompt.GetPassword2())
        {
            password.clear();
            ShowError("confirm_error", "save_as");
            continue;
        }
        // Sealed under no password, the file opens for anyone: only on a clear yes.
        if (!password.empty() || wxMessageBox(CatalogueText("ask_empty_password"), CatalogueText("save_as"),
                                              wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION) == wxYES)
            return true;
    }
}

void MyFrame::TellIfPasswordsMaySwap()
{
    if (!g_secretLockRefused || m_toldPasswordsMaySwap)
        return;
    m_toldPasswordsMaySwap = true;
    wxMessageBox(CatalogueText("passwords_may_swap"), CatalogueText("appname"), wxOK | wxICON_EXCLAMATION);
}

void MyFrame::OpenWithDialog()
{
    wxString folder = m_document.Named() ? wxPathOnly(FileName()) : ChooserFolder(m_lastFolder);
    wxFileDialog files(this, CatalogueText("open"), wxString(), wxString(), ChooserFilters(),
                       wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
    ChooserStartAt(files, folder, wxString());
    // A cancelled password prompt brings the file dialog back, with the file it left selected.
    while (files.ShowModal() == wxID_OK)
    {
        wxString path = ChosenPath(files);
        m_lastFolder = wxPathOnly(path);
        if (OpenDocument(path) != Opened::kCancelled)
            return;
        ChooserStartAt(files, m_lastFolder, wxFileName(path).GetFullName());
    }
}

MyFrame::Opened MyFrame::OpenDocument(const wxString& path, const std::function<void()>& beforeAsking)
{
    bool ready = !beforeAsking;
    auto getReady = [&] {
        if (!ready)
            beforeAsking();
        ready = true;
    };
    // What cannot be a document is turned away before a password is asked: something that is not a regular
    // file (a pipe would never answer), or a text larger than this program opens.
    DocumentFile file;
    DocumentResult examined = file.Examine(PathBytes(path));
    if (!examined.Done())
    {
        getReady();
        ShowOpenFailure(examined, path);
        return Opened::kNo;
    }
    if (file.Large())
        getReady();
    // Every file can be reached, the largest too, but only on a clear yes.
    if (file.Large() &&
        wxMessageBox(wxString::Format(CatalogueText("fmt_ask_large"), path, wxString(Megabytes(file.Size())),
                                      wxString(Megabytes(kLargestText))),
                     CatalogueText("open"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION) != wxYES)
        return Opened::kNo;

    // A wrong password brings the prompt back for the same file, a few times; Cancel then ends the open.
    for (int tries = 1;; ++tries)
    {
        bool again = tries > 1;
        PasswordDialog2 prompt(path);
        getReady();
        CentreOver(&prompt, this);
        KeepOnScreen(&prompt);
        if (prompt.ShowModal() != wxID_OK)
            return again ? Opened::kNo : Opened::kCancelled;
        Secret password = prompt.GetPassword();
        TellIfPasswordsMaySwap();
        DocumentResult loaded = Load(file, password);
        if (loaded.Done())
        {
            OfferRecovery();
            return Opened::kYes;
        }
        ShowOpenFailure(loaded, path, tries);
        if (loaded.cause != DocumentResult::kWrongPassword || tries >= kTries)
            return Opened::kNo;
    }
}

DocumentResult MyFrame::Load(DocumentFile& file, const Secret& password)
{
    // The text goes straight from the file into a new editor control as it is unsealed, so it never lies in
    // memory whole outside the editor, and a file that fails half way leaves the document shown untouched.
    Damage damage;
    {
        BusyCursor busy(this, m_text);
        EditorLoader loader(CreateEditor(m_text->GetWindowStyleFlag()));
        Editor* text = loader.Fresh();
        // With the font and the width it will show, so that what the view lays out while the text comes in
        // holds when it is shown: a view that was never given a size lays out at a width of its own.
        text->SetFont(m_text->GetFont());
        text->GiveSize(GetClientSize());
        bool focusFirst = file.Size() >= kFocusFirstFrom;
        std::optional<BusyCursor> busyOverNew;
        // A close or a drop that comes while the loader waits is done once the open is over.
        auto opening = [this](const std::function<void()>& wait) {
            m_opening = true;
            wait();
            m_opening = false;
            for (std::function<void()>& later : m_afterOpening)
                CallAfter(later);
            m_afterOpening.clear();
        };
        if (focusFirst)
        {
            opening([&] { loader.FocusFirst(this, 150); });
            busyOverNew.emplace(this, text);
        }
        else
        {
            text->Hide();
        }
        // A large text shows its first screen as soon as that is in, and the title says the rest is on its way.
        const wxString title = GetTitle();
        bool firstScreen = false;
        auto take = [&](const char* piece, size_t size) {
            loader.Take(piece, size);
            if (focusFirst && !firstScreen)
            {
                firstScreen = true;
                SetTitle(wxString::Format(CatalogueText("fmt_frame"),
                                          wxString::Format(CatalogueText("fmt_opening"),
                                                           TitleName(wxString(file.Path().c_str(), *wxConvFileName))),
                                          CatalogueText("appname")));
                opening([&] { loader.ShowSoFar(this, 200); });
            }
            return true;
        };
        loader.Begin();
        DocumentResult result = m_document.Open(file, password, take, [&loader] { loader.Begin(); });
        if (!result.Done())
        {
            busyOverNew.reset();
            loader.Abandon();
            SetTitle(title);
            if (focusFirst)
                m_text->SetFocus();
            return result;
        }
        // The text shown before is let go, and its recovery copy with it.
        m_recovery.Drop();
        ReplaceEditor(loader.Commit());
        damage = result.damage;
    }
    SetDocument();
    m_text->SetFocus();
    // The new title reaches the display now, before GTK lays out what the view first shows (a paragraph of many
    // megabytes takes seconds): the person sees at once that the file is open.
    gdk_display_flush(gdk_display_get_default());
    if (damage.bytes > 0)
        ShowDamage(damage, FileName());
    return {};
}

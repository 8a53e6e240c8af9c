#pragma once
// The document flows' fixture: a frame, a temporary folder and sealed files made by the CLI.
#include "dialog_expect.h"
#include "gui_support.h"
#include "sealed/sealed.h"
#include "../unit/sealed_support.h"

#include <sys/stat.h>
#include <ostream>
#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

inline const long kError = wxOK | wxICON_EXCLAMATION;
inline const long kQuestion = wxYES_NO | wxCANCEL | wxICON_EXCLAMATION;

class DocumentTest : public FrameTest
{
protected:
    void Drop(std::vector<wxString> paths)
    {
        wxString* files = new wxString[paths.size()];
        for (size_t i = 0; i < paths.size(); ++i)
            files[i] = paths[i];
        wxDropFilesEvent event(wxEVT_DROP_FILES, static_cast<int>(paths.size()), files);
        m_frame->ProcessWindowEvent(event);
    }

    // A sealed file made by the CLI.
    wxString MakeFile(const std::string& name, const std::string& text, const std::string& password)
    {
        WriteBytes(m_dir.Path(name + ".plain"), FromString(text));
        EXPECT_TRUE(OpensslEnc(false, password, m_dir.Path(name + ".plain"), m_dir.Path(name)));
        return U(m_dir.Path(name));
    }

    // What the CLI reads from a file; "<refused>" when it cannot.
    std::string CliText(const wxString& path, const std::string& password)
    {
        std::string out = m_dir.Path("cli.out");
        if (!OpensslEnc(true, password, path.utf8_string(), out))
            return "<refused>";
        Bytes b = ReadBytes(out);
        return std::string(b.begin(), b.end());
    }

    // A named, modified document: the file holds "saved", the editor "edited".
    wxString ModifiedNamedDocument()
    {
        wxString path = MakeFile("doc.txts", "saved", "pw");
        EXPECT_TRUE(FrameAccess::Open(*m_frame, path, "pw"));
        Ed()->SetValue("edited");
        Ed()->MarkDirty();
        return path;
    }

    // What the window shows of its document: the text, the name in the title, and whether the guard would ask.
    struct State
    {
        wxString text, title;
        bool modified;
        bool operator==(const State& o) const
        {
            return text == o.text && title == o.title && modified == o.modified;
        }
        friend std::ostream& operator<<(std::ostream& out, const State& s)
        {
            return out << "{" << s.text.utf8_string() << ", " << s.title.utf8_string() << ", " << s.modified << "}";
        }
    };
    State Now() { return {Ed()->GetValue(), m_frame->GetTitle(), Ed()->IsModified()}; }
    // The state of a document with this text, read from or last written to path (untitled when empty).
    static State Doc(const wxString& text, const wxString& path, bool modified)
    {
        wxString name = path.empty() ? Text("untitled") : wxFileName(path).GetFullName();
        return {text, wxString::Format(Text("fmt_frame"), name, Text("appname")), modified};
    }

    // Whether a plain save of the open document seals its text under password: the password it remembers.
    bool SavesUnder(const wxString& path, const std::string& password)
    {
        wxString text = Ed()->GetValue();
        Menu("mi_save");
        return CliText(path, password) == text.utf8_string();
    }

    wxString AskText(const wxString& name) const { return wxString::Format(Text("fmt_ask_save"), name); }

    // Why a file did not open, as the window says it.
    static ExpectMessage OpenFailure(const char* format, const wxString& path)
    {
        return ExpectMessage(wxString::Format(Text(format), path), Text("open"), kError, wxID_OK);
    }

    // The question before a save over a file that is no longer the one read or written.
    static ExpectMessage ChangedOnDisk(const wxString& path, int answer)
    {
        return ExpectMessage(wxString::Format(Text("fmt_changed_on_disk"), path), Text("save"),
                             wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, answer);
    }

    // The question before a save replaces an existing file, about the name really written.
    static ExpectMessage Overwrite(const wxString& path, int answer)
    {
        return ExpectMessage(wxString::Format(Text("fmt_overwrite"), path), Text("save_as"),
                             wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, answer);
    }

    TempDir m_dir;
};

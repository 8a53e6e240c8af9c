#pragma once
// The document flows' fixture: a frame, a temporary folder and sealed files made by the CLI.
#include "dialog_expect.h"
#include "gui_support.h"
#include "sealed/sealed.h"
#include "../unit/sealed_support.h"

#include <sys/stat.h>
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
        EXPECT_TRUE(m_frame->LoadDocument(path, "pw"));
        m_frame->m_text->SetValue("edited");
        m_frame->m_text->MarkDirty();
        return path;
    }

    struct State
    {
        wxString text, name, password;
        bool modified;
        bool operator==(const State& o) const
        {
            return text == o.text && name == o.name && password == o.password && modified == o.modified;
        }
    };
    State Now() const
    {
        return {m_frame->m_text->GetValue(), m_frame->m_fileName, m_frame->m_password,
                m_frame->m_text->IsModified()};
    }

    wxString AskText(const wxString& name) const { return wxString::Format(Text("fmt_ask_save"), name); }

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

// The editor on 10 MB documents, in a real window, each figure against a toolkit operation on the same text in
// the same run: a search that finds nothing against one GetValue, Replace All and its undo against one
// ChangeValue, typing and loading with the undo history against the same without it, a wrap switch in place
// against building a second editor. Run it in a display (scripts/bench does).
#include "app/app.h"
#include "app/desktop.h"
#include "bench/editor_support.h"
#include "core/text_search.h"
#include "frame/frame.h"
#include "sealed/sealed_file.h"
#include "tests/support/frame_access.h"
#include "tests/support/pieces.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtk/gtk.h>
#include <string>
#include <vector>
#include <wx/init.h>
#include <wx/xrc/xmlres.h>

namespace
{
class BenchApp : public MyApp
{
public:
    bool OnInit() override
    {
        ReturnLargeBlocks();
        return LoadInterface();
    }
};

// Switching wrapping on a 10 MB document until the view is idle again: in place, against building a second
// editor with the other style and copying the text into it (as the switch was once done).
void WrapSwitch(MyFrame* frame, const std::string& doc)
{
    const int runs = 5;
    Editor* ed = ShownEditor(frame);
    ed->LoadUtf8(doc.data(), doc.size());
    SettleLayout();
    double inPlace = Median(runs, [] {}, [&] {
        frame->SetWrap(!ed->Wraps());
        SettleLayout();
    });
    double again = Median(runs, [] {}, [&] {
        Editor* copy = new Editor(frame, frame->GetClientSize(), ed->GetWindowStyleFlag() ^ wxHSCROLL);
        copy->StartLoading();
        TextPieces pieces = ed->Pieces();
        for (TextPiece piece; pieces(piece);)
            copy->AppendLoaded(piece.data(), piece.size());
        copy->EndLoading();
        copy->SetFont(ed->GetFont());
        ed->Hide();
        copy->Show();
        SettleLayout();
        copy->Destroy();
        ed->Show();
    });
    Settle();
    Report("switching wrap on 10 MB, in place / a new editor", inPlace, again, 1.0);
}

void Run()
{
    MyFrame* frame = new MyFrame;
    frame->Show(true);
    Settle();
    wxTextCtrl* plain = new wxTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxSize(400, 300),
                                       wxTE_MULTILINE | wxTE_NOHIDESEL);
    const int runs = 5;

    std::printf("Editor on 10 MB documents, median of %d runs each\n", runs);
    for (bool japanese : {false, true})
    {
        const std::string doc = Document(japanese);
        Editor* ed = ShownEditor(frame);
        ed->LoadUtf8(doc.data(), doc.size());
        double getValue = Median(runs, [] {}, [&] { wxString v = ed->GetValue(); });
        // A first search: the text loaded again, so that nothing an earlier search read is remembered.
        auto fresh = [&] { ed->LoadUtf8(doc.data(), doc.size()); };
        for (bool matchCase : {false, true})
        {
            wxString missing = japanese ? wxString::FromUTF8("存在しない言葉") : wxString("zebra crossing");
            double search = Median(runs, fresh, [&] { frame->FindForward(missing, matchCase); });
            std::string name = std::string("search finding nothing, ") + (japanese ? "Japanese" : "ASCII") +
                               (matchCase ? ", match case" : ", any case") + " / GetValue";
            Report(name.c_str(), search, getValue, 1.5);
            // Find Next again (F3) with nothing changed: what the first search read is not read again.
            double again = Median(runs, [] {}, [&] { frame->FindForward(missing, matchCase); });
            name = std::string("Find Next again, finding nothing, ") + (japanese ? "Japanese" : "ASCII") +
                   (matchCase ? ", match case" : ", any case");
            ReportTime(name.c_str(), again, 0.030);
        }

        // A pattern of ten thousand characters (pasted, say) costs what a short one does: the search never
        // compares from every position over again.
        for (bool matchCase : {false, true})
        {
            const wxString unit = japanese ? wxString::FromUTF8("秘密の鍵 ") : wxString("secret key ");
            wxString shortOne = unit, longOne;
            while (longOne.length() < 10000)
                longOne += unit;
            shortOne += "zz";
            longOne += "zz";
            double shortSearch = Median(runs, fresh, [&] { frame->FindForward(shortOne, matchCase); });
            double longSearch = Median(runs, fresh, [&] { frame->FindForward(longOne, matchCase); });
            std::string name = std::string("search for 10,000 characters / for ") +
                               std::to_string(shortOne.length()) + ", " + (japanese ? "Japanese" : "ASCII") +
                               (matchCase ? ", match case" : ", any case");
            Report(name.c_str(), longSearch, shortSearch, 2.0);
        }

        const wxString word = japanese ? wxString::FromUTF8("の") : wxString("the");
        const wxString with = japanese ? wxString::FromUTF8("ノ") : wxString("THE");
        SecretBytes replaced;
        ReplaceEvery(doc.data(), doc.size(), std::string(word.utf8_str()), std::string(with.utf8_str()), true, replaced);
        const wxString before = wxString::FromUTF8(doc.data(), doc.size());
        const wxString after = wxString::FromUTF8(replaced.data(), replaced.size());
        double changeValue = Median(runs, [&] { plain->ChangeValue(before); }, [&] { plain->ChangeValue(after); });
        plain->ChangeValue(wxString());
        double replaceAll = Median(runs, [&] { ed->LoadUtf8(doc.data(), doc.size()); },
                                   [&] { frame->ReplaceAll(word, with); });
        double undo = Median(
            runs,
            [&] {
                ed->LoadUtf8(doc.data(), doc.size());
                frame->ReplaceAll(word, with);
            },
            [&] { ed->Undo(); });
        std::string lang = japanese ? "Japanese" : "ASCII";

        Report(("Replace All, " + lang + " / ChangeValue").c_str(), replaceAll, changeValue, 2.0);
        Report(("undo of Replace All, " + lang + " / ChangeValue").c_str(), undo, changeValue, 2.0);
    }

    // Typing and loading: the same editor with its history recording and without.
    const std::string doc = Document(false);
    Editor* ed = ShownEditor(frame);
    GtkTextBuffer* buffer = ed->Buffer();
    const int keys = 2000;
    auto typing = [&](bool recording) {
        ed->SetRecording(recording);
        return Median(runs, [&] {
            ed->LoadUtf8(doc.data(), doc.size());
            ed->SetInsertionPoint(ed->GetLastPosition() / 2);
        }, [&] {
            for (int k = 0; k < keys; ++k)
            {
                TypeKey(buffer);
                frame->UpdateStatusLine();
                Rules(frame);
            }
        }) / keys;
    };
    double with = typing(true), without = typing(false);
    Report("typing one key in 10 MB, with history / without", with, without, 1.1);

    auto loading = [&](bool recording) {
        ed->SetRecording(recording);
        return Median(runs, [&] { ed->LoadUtf8(nullptr, 0); }, [&] { ed->LoadUtf8(doc.data(), doc.size()); });
    };
    double loadWith = loading(true), loadWithout = loading(false);
    ed->SetRecording(true);
    Report("loading 10 MB, with history / without", loadWith, loadWithout, 1.05);
    std::printf("  history after loading 10 MB: %zu bytes\n", ed->History().Bytes());
    failures += ed->History().Bytes() != 0;

    WrapSwitch(frame, doc);
    OpenAndSave(frame);
    TypingWithRecoveryCopies(frame);
    frame->Destroy();
}
}

int main(int argc, char** argv)
{
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    Run();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return failures ? 1 : 0;
}

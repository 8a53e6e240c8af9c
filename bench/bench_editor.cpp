// The editor on 10 MB documents, in a real window, each figure against a toolkit operation on the same text in
// the same run: a search that finds nothing against one GetValue, Replace All and its undo against one
// ChangeValue, typing and loading with the undo history against the same without it, a wrap switch in place
// against building a second editor. Run it in a display (scripts/bench does).
#include "app/app.h"
#include "app/desktop.h"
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

double Seconds(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of several runs; prepare runs untimed before each.
double Median(int runs, const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
    {
        prepare();
        times.push_back(Seconds(work));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// About 10 MB of lines of words; Japanese text when japanese is true. Every line holds "the" (or "の").
std::string Document(bool japanese)
{
    const char* const ascii[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "and", "cat"};
    const char* const kana[] = {"の", "日本語", "文章", "検索", "置換", "テキスト", "秘密", "鍵", "と", "窓"};
    std::string text;
    text.reserve(10u << 20);
    unsigned seed = 7;
    while (text.size() < (10u << 20))
    {
        text += japanese ? kana[0] : ascii[0];
        for (int w = 0; w < 11; ++w)
        {
            seed = seed * 1103515245 + 12345;
            text += ' ';
            text += japanese ? kana[(seed >> 16) % 10] : ascii[(seed >> 16) % 10];
        }
        text += '\n';
    }
    return text;
}

int failures = 0;

void Report(const char* what, double ours, double theirs, double goal)
{
    double ratio = ours / theirs;
    bool ok = ratio <= goal;
    failures += !ok;
    bool small = theirs < 1e-3;
    double scale = small ? 1e6 : 1e3;
    std::printf("  %-52s %8.1f %s / %8.1f %s = %5.2f  (goal <= %.2f) %s\n", what, ours * scale, small ? "us" : "ms",
                theirs * scale, small ? "us" : "ms", ratio, goal, ok ? "meets the goal" : "ABOVE THE GOAL");
}

void ReportTime(const char* what, double seconds, double goal)
{
    bool ok = seconds <= goal;
    failures += !ok;
    std::printf("  %-52s %8.2f ms                  (goal <= %.0f ms) %s\n", what, seconds * 1e3, goal * 1e3,
                ok ? "meets the goal" : "ABOVE THE GOAL");
}

std::string ReadFileBytes(const std::string& path)
{
    std::string bytes;
    int fd = open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0)
    {
        bytes.resize(static_cast<size_t>(st.st_size));
        if (read(fd, &bytes[0], bytes.size()) != static_cast<ssize_t>(bytes.size()))
            bytes.clear();
    }
    if (fd >= 0)
        close(fd);
    return bytes;
}

// Well-formed UTF-8, checked the simplest way a program would.
bool IsUtf8Text(const unsigned char* s, size_t n)
{
    return g_utf8_validate(reinterpret_cast<const char*>(s), static_cast<gssize>(n), nullptr) != 0;
}

void Settle()
{
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
}

// Until the view has laid out everything it will (its background layout runs in idle time and on the frame
// clock): nothing to do over a few frames in a row.
void SettleLayout()
{
    for (int quiet = 0; quiet < 3;)
    {
        bool busy = wxTheApp->Pending();
        Settle();
        g_usleep(20000);
        quiet = busy ? 0 : quiet + 1;
    }
}

// One key press as the text view handles it: a user action that inserts at the caret.
void TypeKey(GtkTextBuffer* buffer)
{
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_insert_interactive_at_cursor(buffer, "x", 1, TRUE);
    gtk_text_buffer_end_user_action(buffer);
}

// What the update rules ask of the editor when the menu is refreshed.
void Rules(MyFrame* frame)
{
    for (const char* item : {"mi_undo", "mi_cut", "mi_copy", "mi_paste", "mi_delete", "mi_find", "mi_find_next",
                             "mi_wrap", "mi_statusbar"})
    {
        wxUpdateUIEvent event(wxXmlResource::GetXRCID(item));
        frame->ProcessWindowEvent(event);
    }
}

// Opening and saving a sealed 10 MB document, each against the least any program must do with the same file:
// to open, read it, decrypt it and check it is UTF-8; to save, encrypt the text, write it and flush it.
void OpenAndSave(MyFrame* frame)
{
    const int runs = 11;  // the disk's flushes vary more than the processor's work
    const std::string doc = Document(true);
    const std::string dir = std::string(wxFileName::GetTempDir().utf8_str()) + "/quorvelle-bench";
    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    const std::string path = dir + "/ten.txts";
    const wxString wpath = wxString::FromUTF8(path.c_str());
    const Secret password("bench password");
    if (!WriteSealedText(HeldFolder(path, true), OnePiece(doc.data(), doc.size()), password))
    {
        std::printf("could not write %s\n", path.c_str());
        ++failures;
        return;
    }

    double floor = Median(runs, [] {}, [&] {
        std::string sealed = ReadFileBytes(path);
        SealedBuffer plain{nullptr, 0};
        if (Unseal(reinterpret_cast<const unsigned char*>(sealed.data()), static_cast<int>(sealed.size()),
                   password.data(), password.size(), &plain) != 0 ||
            !IsUtf8Text(plain.data, static_cast<size_t>(plain.size)))
            ++failures;
        free(plain.data);
    });
    double open = Median(runs, [&] { frame->NewDocument(); }, [&] {
        if (!FrameAccess::Open(*frame, wpath, password))
            ++failures;
    });
    Report("open of a sealed 10 MB document / read + decrypt + check", open, floor, 3.0);

    auto rawSave = [&] {
        std::vector<unsigned char> out(doc.size() + 32);
        unsigned char key[32], iv[16];
        const unsigned char salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), salt, password.data(), password.size(), 1, key, iv);
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int n = 0, m = 0;
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv, 1);
        EVP_CipherUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(doc.data()),
                         static_cast<int>(doc.size()));
        EVP_CipherFinal_ex(ctx, out.data() + n, &m);
        EVP_CIPHER_CTX_free(ctx);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);  // the same file, in place
        if (fd < 0 || write(fd, out.data(), static_cast<size_t>(n + m)) != n + m || fsync(fd) != 0)
            ++failures;
        close(fd);
    };
    // The disk's flushes vary from one moment to the next: each save is timed right after a raw one.
    std::vector<double> raws, saves;
    for (int i = 0; i < runs; ++i)
    {
        raws.push_back(Seconds(rawSave));
        saves.push_back(Seconds([&] {
            if (!FrameAccess::Save(*frame, wpath, password))
                ++failures;
        }));
    }
    std::sort(raws.begin(), raws.end());
    std::sort(saves.begin(), saves.end());
    Report("save of a 10 MB document / encrypt + write + fsync", saves[saves.size() / 2], raws[raws.size() / 2], 1.5);
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

// Typing in a 10 MB sealed document while its recovery copy is taken, a piece at a time between the keys, against
// typing in the same text with no copy (untitled): the mean time of a key with what the event loop then runs,
// and the longest, which a person would feel as a stall.
void TypingWithRecoveryCopies(MyFrame* frame)
{
    const int runs = 5, keys = 3000;
    const std::string doc = Document(false);
    const std::string dir = std::string(wxFileName::GetTempDir().utf8_str()) + "/quorvelle-bench-copies";
    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    const std::string path = dir + "/ten.txts";
    const Secret password("bench password");
    if (!WriteSealedText(HeldFolder(path, true), OnePiece(doc.data(), doc.size()), password))
    {
        ++failures;
        return;
    }
    auto events = [] {
        Settle();
        wxTheApp->ProcessPendingEvents();
    };
    // Until the copy is due: past the pause after the last key that the program waits for.
    auto pause = [&] {
        for (auto start = std::chrono::steady_clock::now();
             std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2300);)
        {
            events();
            g_usleep(1000);
        }
    };
    auto typing = [&](bool named, double& longest) {
        std::vector<double> means;
        longest = 0;
        for (int r = 0; r < runs; ++r)
        {
            frame->NewDocument();
            if (named ? !FrameAccess::Open(*frame, wxString::FromUTF8(path.c_str()), password)
                      : (ShownEditor(frame)->LoadUtf8(doc.data(), doc.size()), false))
                ++failures;
            Editor* ed = ShownEditor(frame);
            ed->SetInsertionPoint(ed->GetLastPosition() / 2);
            TypeKey(ed->Buffer());
            pause();
            double total = 0;
            for (int k = 0; k < keys; ++k)
            {
                double one = Seconds([&] {
                    TypeKey(ed->Buffer());
                    frame->UpdateStatusLine();
                    events();
                });
                total += one;
                longest = std::max(longest, one);
            }
            means.push_back(total / keys);
            ed->DiscardEdits();
        }
        std::sort(means.begin(), means.end());
        return means[means.size() / 2];
    };
    double longestWith = 0, longestWithout = 0;
    double with = typing(true, longestWith), without = typing(false, longestWithout);
    Report("typing one key in 10 MB, recovery copies / none", with, without, 1.05);
    std::printf("  longest key with copies %.1f ms, without %.1f ms (goal <= 20 ms)\n", longestWith * 1e3,
                longestWithout * 1e3);
    failures += longestWith > 0.020;
    frame->NewDocument();
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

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

// The document on disk under the editor: a sealed 10 MB document opened and saved against the least any program
// must do with the same file, and typing while its recovery copy is taken against typing with none.
#include "bench/editor_support.h"
#include "document/disk_document.h"
#include "editor/editor.h"
#include "frame/recovery_copies.h"
#include "sealed/sealed_file.h"
#include "tests/support/frame_access.h"
#include "tests/support/pieces.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <openssl/evp.h>
#include <optional>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/filename.h>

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

static bool CopyFound(const RecoveryFolder& folder, const DiskDocument& document)
{
    return folder.Find(document.Path(), document.Password(), document.Form()).has_value();
}

// Typing in a 10 MB sealed document while its recovery copy is taken, a piece at a time between the keys, against
// typing in the same text with no copy: the mean time of a key with what the event loop then runs,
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
    // The same text loaded the same way in both: the one difference is the copies that follow each key, as the
    // window's own follow the document it shows. Runs alternate, so that the machine's drift falls on both.
    DocumentFile file;
    DiskDocument document;
    if (!file.Examine(path).Done() ||
        !document.Open(file, password, [](const char*, size_t) { return true; }, nullptr).Done())
        ++failures;
    // none: an untitled text's editor; usual: copies as the window takes them; always: a copy under way at every
    // key, as when typing never pauses for long, each key followed by at most one step of it.
    enum Copies { kNone, kUsual, kAlways };
    auto typing = [&](Copies mode, double& longest) {
        frame->NewDocument();
        Editor* ed = ShownEditor(frame);
        ed->LoadUtf8(doc.data(), doc.size());
        std::optional<RecoveryCopies> copies;
        if (mode == kUsual)
            copies.emplace([ed] { return ed; }, document);
        else if (mode == kAlways)
            copies.emplace([ed] { return ed; }, document, RecoveryTimes{std::chrono::milliseconds(2000), {}});
        if (copies)
            ed->SetEditHandler([&](long at, long removed, long inserted) { copies->Edited(at, removed, inserted); });
        auto key = [&] {
            TypeKey(ed->Buffer());
            if (copies)
                copies->Changed();
        };
        ed->SetInsertionPoint(ed->GetLastPosition() / 2);
        key();
        pause();
        double total = 0;
        for (int k = 0; k < keys; ++k)
        {
            double one = Seconds([&] {
                key();
                frame->UpdateStatusLine();
                events();
                g_main_context_iteration(nullptr, FALSE);
            });
            total += one;
            longest = std::max(longest, one);
        }
        if (copies && !CopyFound(copies->Folder(), document))
            ++failures;
        ed->SetEditHandler(nullptr);
        ed->DiscardEdits();
        return total / keys;
    };
    double longest[3] = {};
    std::vector<double> means[3];
    for (int r = 0; r < runs; ++r)
        for (Copies mode : {kUsual, kNone, kAlways})
            means[mode].push_back(typing(mode, longest[mode]));
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    Report("typing one key in 10 MB, recovery copies / none", median(means[kUsual]), median(means[kNone]), 1.05);
    ReportTime("the longest key with copies", longest[kUsual], 0.020);
    std::printf("  the longest key without copies %.2f ms\n", longest[kNone] * 1e3);
    std::printf("  with a copy under way at every key: %.1f us a key (%.2f of none)\n", median(means[kAlways]) * 1e6,
                median(means[kAlways]) / median(means[kNone]));
    ReportTime("the longest key with a copy under way at every key", longest[kAlways], 0.020);
    frame->NewDocument();
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

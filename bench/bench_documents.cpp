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
    auto typing = [&](bool copying, double& longest) {
        frame->NewDocument();
        Editor* ed = ShownEditor(frame);
        ed->LoadUtf8(doc.data(), doc.size());
        std::optional<RecoveryCopies> copies;
        if (copying)
            copies.emplace([ed] { return ed; }, document);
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
            });
            total += one;
            longest = std::max(longest, one);
        }
        if (copies && !CopyFound(copies->Folder(), document))
            ++failures;
        ed->DiscardEdits();
        return total / keys;
    };
    double longestWith = 0, longestWithout = 0;
    std::vector<double> withs, withouts;
    for (int r = 0; r < runs; ++r)
    {
        withs.push_back(typing(true, longestWith));
        withouts.push_back(typing(false, longestWithout));
    }
    std::sort(withs.begin(), withs.end());
    std::sort(withouts.begin(), withouts.end());
    double with = withs[withs.size() / 2], without = withouts[withouts.size() / 2];
    Report("typing one key in 10 MB, recovery copies / none", with, without, 1.05);
    std::printf("  longest key with copies %.1f ms, without %.1f ms (goal <= 20 ms)\n", longestWith * 1e3,
                longestWithout * 1e3);
    failures += longestWith > 0.020;

    // Typing that never leaves a copy time to be taken between its keys: once the copy is overdue, the key that
    // interrupts it waits while it is taken whole. Here every copy is overdue at once.
    frame->NewDocument();
    Editor* ed = ShownEditor(frame);
    ed->LoadUtf8(doc.data(), doc.size());
    RecoveryCopies overdue([&] { return ed; }, document, {std::chrono::milliseconds(2000), std::chrono::milliseconds(0)});
    double stall = Median(runs, [&] {
        TypeKey(ed->Buffer());
        overdue.Changed();  // begins a copy, a piece at a time
    }, [&] {
        TypeKey(ed->Buffer());
        while (g_main_context_iteration(nullptr, FALSE))  // the copy's next step, due at once
        {
        }
    });
    if (!CopyFound(overdue.Folder(), document))
        ++failures;
    ReportTime("a key that brings an overdue copy of 10 MB", stall, 0.050);
    ed->DiscardEdits();
    frame->NewDocument();
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

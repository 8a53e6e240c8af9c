// One save of a sealed file, as the editor makes it, for the crash tests: save_once PATH PASSWORD PLAIN_FILE.
// Everything but the save happens before it prints "ready" and waits for a line on standard input, so that a
// tracer attached then sees the save's own system calls only. Exit status 0 when the save succeeded, 1 when it
// failed, 2 on a usage error. With SAVE_ONCE_AS_COPY=1, PATH is a recovery copy of the document /doc.txts,
// written as the window writes one: on a thread of its own, the text handed over in pieces.
#include "document/disk_document.h"
#include "document/recovery.h"
#include "tests/support/pieces.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <openssl/crypto.h>
#include <string>
#include <sys/prctl.h>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr);
    std::string text;
    {
        std::ifstream in(argv[3], std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const Secret password(argv[2]);
    DiskDocument document;
    // Planned first, as the window plans a save before it asks anything: the folder is held from here on.
    const DiskDocument::SavePlan plan = DiskDocument::PlanSaveAs(argv[1]);

    // A tracer that is not our parent may attach, where the system asks for that.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    const char* asCopy = std::getenv("SAVE_ONCE_AS_COPY");
    if (asCopy && std::string(asCopy) == "1")
    {
        const std::string path = argv[1];
        RecoveryWriter writer;
        writer.Begin(RecoveryFolder(path.substr(0, path.rfind('/'))), path.substr(path.rfind('/') + 1), "/doc.txts",
                     password, KeyForm::kMd5, 2);
        for (size_t at = 0; at < text.size(); at += 1 << 16)
        {
            const size_t n = std::min<size_t>(1 << 16, text.size() - at);
            auto* piece = static_cast<char*>(malloc(n));
            memcpy(piece, text.data() + at, n);
            writer.Add(TextPiece(piece, n, [](char* data) { free(data); }));
        }
        writer.Finish();
        std::_Exit(writer.Wait() ? 0 : 1);
    }
    const bool saved = document.Save(plan, password, OnePiece(text.data(), text.size())).Done();
    // Ended at once: the calls the tracer counts are the save's, not those of the clean-up after it (the folder
    // held for the save closed, say).
    std::_Exit(saved ? 0 : 1);
}

// One save of a sealed file, as the editor makes it, for the crash tests: save_once PATH PASSWORD PLAIN_FILE.
// Everything but the save happens before it prints "ready" and waits for a line on standard input, so that a
// tracer attached then sees the save's own system calls only. Exit status 0 when the save succeeded, 1 when it
// failed, 2 on a usage error.
#include "document/disk_document.h"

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

    // A tracer that is not our parent may attach, where the system asks for that.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    const DiskDocument::SavePlan plan = DiskDocument::PlanSaveAs(argv[1], [](long long) { return false; });
    return document.Save(plan, password, OnePiece(text.data(), text.size())).Done() ? 0 : 1;
}

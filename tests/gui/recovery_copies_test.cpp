// Recovery copies taken while the person types: after a pause, and at least every so often while typing goes on,
// however long the text.
#include "document_fixture.h"
#include "document/disk_document.h"
#include "frame/recovery_copies.h"

#include <chrono>

namespace
{
// The text of the copy kept for document, empty when there is none.
std::string CopiedText(const RecoveryFolder& folder, const DiskDocument& document)
{
    std::optional<RecoveryFolder::Copy> copy = folder.Find(document.Path(), document.Password(), document.Form());
    std::string text;
    if (copy && folder.Read(*copy, document.Password(), document.Form(), [&](const char* piece, size_t size) {
            text.append(piece, size);
            return true;
        }) != UnsealResult::kDone)
        text.clear();
    return text;
}
}

// A long text's copy is taken a piece at a time between keys. Keys that never leave it time enough, wherever they
// fall, still bring one: what they change is followed, and the copy holds the text as it stood at one moment.
TEST_F(DocumentTest, TypingThatNeverPausesStillBringsACopyOfALongText)
{
    using namespace std::chrono;
    std::string text;
    for (int i = 0; text.size() < (4u << 20); ++i)
        text += "line " + std::to_string(i) + " of a long note\n";
    const wxString path = MakeFile("long.txts", text, "pw");
    DocumentFile file;
    ASSERT_TRUE(file.Examine(PathBytes(path)).Done());
    DiskDocument document;
    ASSERT_TRUE(document.Open(file, Secret("pw"), [](const char*, size_t) { return true; }, nullptr).Done());
    const long middle = static_cast<long>(text.size() / 2);  // ASCII: characters are bytes

    const struct
    {
        const char* name;
        long at;
        bool typing;  // a letter typed at at, or the character at at deleted
    } cases[] = {
        {"typing near the start", 10, true},
        {"typing in the middle", middle, true},
        {"deleting in the middle", middle, false},
        {"typing at the end", static_cast<long>(text.size()), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Load(text);
        Editor* editor = Ed();
        RecoveryCopies copies([&] { return editor; }, document, {milliseconds(200), milliseconds(500)});
        editor->SetEditHandler([&](long at, long removed, long inserted) { copies.Edited(at, removed, inserted); });
        // The text after n of the case's keys.
        auto after = [&](size_t n) {
            return c.typing ? text.substr(0, c.at) + std::string(n, 'x') + text.substr(c.at)
                            : text.substr(0, c.at) + text.substr(c.at + n);
        };

        // A key every few milliseconds, each followed by one round of the event loop: one step of the copy.
        const auto start = steady_clock::now();
        std::string copied;
        while (copied.empty() && steady_clock::now() - start < milliseconds(kHangMs))
        {
            if (c.typing)
                editor->Replace(c.at, c.at, "x");
            else
                editor->Remove(c.at, c.at + 1);
            copies.Changed();
            g_main_context_iteration(nullptr, FALSE);
            g_usleep(1000);
            copied = CopiedText(copies.Folder(), document);
        }
        ASSERT_FALSE(copied.empty());
        const size_t keys = c.typing ? copied.size() - text.size() : text.size() - copied.size();
        EXPECT_TRUE(copied == after(keys)) << "a copy of " << copied.size() << " bytes";

        // Once the typing pauses, the copy holds the text as it stands.
        GtkText now = editor->GetUtf8();
        EXPECT_TRUE(WaitFor([&] { return CopiedText(copies.Folder(), document) == std::string(now.data(), now.size()); }));
        editor->SetEditHandler(nullptr);
        copies.Drop();
    }
}

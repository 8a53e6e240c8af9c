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

// A long text's copy is taken a piece at a time between keys, and a key meanwhile starts it again: keys that
// never leave it time enough would never see one, but once it is overdue it is taken whole.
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
    Load(text);
    Editor* editor = Ed();
    RecoveryCopies copies([&] { return editor; }, document, {milliseconds(200), milliseconds(500)});

    // A key every few milliseconds, each followed by one round of the event loop, as a fast typist's are.
    const auto start = steady_clock::now();
    std::string copied;
    while (copied.empty() && steady_clock::now() - start < milliseconds(kHangMs))
    {
        editor->AppendText("x");
        copies.Changed();
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
        copied = CopiedText(copies.Folder(), document);
    }
    ASSERT_FALSE(copied.empty());
    EXPECT_EQ(copied.substr(0, text.size() + 1), text + "x");

    // Once the typing pauses, the copy holds the text as it stands.
    GtkText now = editor->GetUtf8();
    EXPECT_TRUE(WaitFor([&] { return CopiedText(copies.Folder(), document) == std::string(now.data(), now.size()); }));
}

/*
 * Drives UndoHistory through Doc, a small text model that makes each edit on its own string and
 * reports it to the history. Undo and Redo hand back a step whose edits Doc applies to the same
 * string, so a wrong position, order or caret shows up as wrong text. The tests cover how edits
 * join into steps, how nested groups behave, how the byte capacity trims old steps, and when the
 * text counts as modified. Doc and its history stay in step only if every change to the text is
 * also reported.
 */
#include "core/undo_history.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A text that applies what the history hands back, as the editor does, so tests read the outcome as text.
struct Doc
{
    std::string text;  // ASCII in these tests: one byte is one character
    // Index in characters; edits report its value from before the change, and Apply sets it from
    // the step.
    long caret = 0;
    UndoHistory history;

    explicit Doc(size_t capacity = UndoHistory::kDefaultCapacity) : history(capacity) {}

    // Sends each character as a separate group, as single keystrokes would arrive, so any joining
    // into a longer step is done by the history. All characters of one call share the same time.
    void Type(const std::string& s, double now = 0)
    {
        for (char c : s)
        {
            history.Begin(false);
            text.insert(static_cast<size_t>(caret), 1, c);
            history.Inserted(caret, &c, 1, 1, caret, now);
            ++caret;
            history.End();
        }
    }
    // Needs a caret of at least 1. The removed character is copied before the erase because the
    // history has to be given its bytes, and it is reported outside any group.
    void Backspace(double now = 0)
    {
        std::string gone = text.substr(static_cast<size_t>(caret - 1), 1);
        text.erase(static_cast<size_t>(caret - 1), 1);
        history.Deleted(caret - 1, gone.data(), 1, 1, caret, now);
        --caret;
    }
    // Needs a character after the caret. The caret stays put, so a run of these reports the same
    // position each time, where a run of Backspace reports falling ones.
    void DeleteForward(double now = 0)
    {
        std::string gone = text.substr(static_cast<size_t>(caret), 1);
        text.erase(static_cast<size_t>(caret), 1);
        history.Deleted(caret, gone.data(), 1, 1, caret, now);
    }
    // Replaces the range from..to as one group: the deletion first, then the insertion at the same
    // place. With from equal to to, a deletion of zero bytes is still reported.
    void Command(long from, long to, const std::string& with)
    {
        history.Begin(true);
        std::string gone = text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
        text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
        history.Deleted(from, gone.data(), gone.size(), to - from, caret, 0);
        text.insert(static_cast<size_t>(from), with);
        // The caret given here is from, where the deletion left it; undoing the command must still
        // restore the one given to Deleted.
        history.Inserted(from, with.data(), with.size(), static_cast<long>(with.size()), from, 0);
        caret = from + static_cast<long>(with.size());
        history.End();
    }
    void Apply(const UndoStep* step, bool undo)
    {
        ASSERT_NE(step, nullptr);
        const auto& edits = step->Edits();
        for (size_t k = 0; k < edits.size(); ++k)
        {
            // Each position refers to the text as the edits before it left it, so undo walks them
            // backwards. Undoing "two" to "three" at 4 first erases the five new characters, then
            // puts "two" back.
            const UndoEdit& e = edits[undo ? edits.size() - 1 - k : k];
            // Text goes in when redoing an insertion or undoing a deletion, and comes out in the
            // other two cases.
            if (e.insert != undo)
                text.insert(static_cast<size_t>(e.pos), std::string(step->Text(e), e.bytes));
            else
                text.erase(static_cast<size_t>(e.pos), static_cast<size_t>(e.chars));
        }
        caret = undo ? step->CaretBefore() : step->CaretAfter();
    }
    void Undo() { Apply(history.Undo(), true); }
    void Redo() { Apply(history.Redo(), false); }
};
}

TEST(UndoHistory, TypingRunsAreStepsBrokenByNewlinePauseAndCaretMoves)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> undone;  // the text after each undo, until nothing is left
    };
    Doc newline;
    newline.Type("abc\ndef");
    Doc paused;
    paused.Type("abc", 10.0);
    // The only gap lies between the two calls: 0.5 over kPause here starts a new step, while 0.5
    // under it, in kept below, continues the old one.
    paused.Type("def", 10.0 + UndoHistory::kPause + 0.5);
    Doc moved;
    moved.Type("abc");
    // Stands for a caret move: the caret is in fact unchanged, so only this call can split the
    // run.
    moved.history.Break();
    moved.Type("def");
    Doc kept;
    kept.Type("abc", 1.0);
    kept.Type("def", 1.0 + UndoHistory::kPause - 0.5);

    for (auto [doc, expected] : {std::pair<Doc*, std::vector<std::string>>{&newline, {"abc\n", ""}},
                                 {&paused, {"abc", ""}},
                                 {&moved, {"abc", ""}},
                                 {&kept, {""}}})
    {
        for (const std::string& text : expected)
        {
            ASSERT_TRUE(doc->history.CanUndo());
            doc->Undo();
            EXPECT_EQ(doc->text, text);
        }
        EXPECT_FALSE(doc->history.CanUndo());
        EXPECT_EQ(doc->caret, 0);
    }
}

TEST(UndoHistory, BackspaceAndDeleteRunsAreOneStepEachAndPutTheCaretBack)
{
    Doc doc;
    doc.Type("hello world");
    doc.history.Break();
    doc.Backspace();
    doc.Backspace();
    doc.Backspace();
    EXPECT_EQ(doc.text, "hello wo");
    doc.caret = 0;
    // The caret was set directly, which the history does not see, so the run has to be ended by
    // hand.
    doc.history.Break();
    doc.DeleteForward();
    doc.DeleteForward();
    EXPECT_EQ(doc.text, "llo wo");

    doc.Undo();
    EXPECT_EQ(doc.text, "hello wo");
    EXPECT_EQ(doc.caret, 0);
    doc.Undo();
    EXPECT_EQ(doc.text, "hello world");
    // The caret from before the first of the three backspaces, not the last: 11, where "hello
    // world" ends.
    EXPECT_EQ(doc.caret, 11);
    doc.Undo();
    EXPECT_EQ(doc.text, "");

    // Typing, then a backspace, is two steps.
    doc.Type("ab");
    doc.Backspace();
    doc.Undo();
    EXPECT_EQ(doc.text, "ab");
}

TEST(UndoHistory, CommandsAreStepsOfTheirOwnAndRedoReplaysThem)
{
    Doc doc;
    doc.Type("one two");
    doc.Command(4, 7, "three");
    doc.Type("!");  // typing after a command is a step of its own
    EXPECT_EQ(doc.text, "one three!");

    doc.Undo();
    EXPECT_EQ(doc.text, "one three");
    doc.Undo();
    EXPECT_EQ(doc.text, "one two");
    EXPECT_EQ(doc.caret, 7);  // where it stood before the command
    doc.Redo();
    EXPECT_EQ(doc.text, "one three");
    EXPECT_EQ(doc.caret, 9);
    doc.Redo();
    EXPECT_EQ(doc.text, "one three!");
    EXPECT_FALSE(doc.history.CanRedo());

    // A new change drops what could be redone.
    doc.Undo();
    doc.Type("?");
    EXPECT_FALSE(doc.history.CanRedo());
    EXPECT_EQ(doc.text, "one three?");
}

TEST(UndoHistory, GroupsNestAndEmptyGroupsLeaveNothing)
{
    Doc doc;
    doc.history.Begin(true);
    doc.history.Begin(false);
    doc.history.End();
    doc.history.End();
    EXPECT_FALSE(doc.history.CanUndo());

    doc.Type("xy");
    doc.history.Begin(true);
    doc.Type("ab");  // the control's own actions inside a command belong to the command
    doc.history.End();
    // One step for "xy" and one for the command. The groups Type opens for "a" and "b" are nested,
    // so their End calls do not close the outer one.
    EXPECT_EQ(doc.history.Steps(), 2u);
    doc.Undo();
    EXPECT_EQ(doc.text, "xy");
}

TEST(UndoHistory, OldestStepsGoWhenTheHistoryIsFull)
{
    // The capacity counts bytes of text held by the steps, so three 4-byte insertions are enough
    // to pass 10.
    Doc doc(10);
    doc.Command(0, 0, "aaaa");
    doc.Command(4, 4, "bbbb");
    EXPECT_EQ(doc.history.Steps(), 2u);
    EXPECT_EQ(doc.history.Bytes(), 8u);
    doc.Command(8, 8, "cccc");  // 12 bytes: the first step goes
    EXPECT_EQ(doc.history.Steps(), 2u);
    EXPECT_EQ(doc.history.Bytes(), 8u);
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(doc.text, "aaaa");
    EXPECT_FALSE(doc.history.CanUndo());

    // A single change larger than the whole allowance cannot be kept.
    doc.Command(0, 4, "0123456789ab");
    // The command holds 16 bytes, 4 removed and 12 inserted, against a capacity of 10. The two
    // undone steps are dropped by the new change as well, which leaves 0 bytes.
    EXPECT_FALSE(doc.history.CanUndo());
    EXPECT_EQ(doc.history.Bytes(), 0u);
}

TEST(UndoHistory, ClearForgetsEverything)
{
    Doc doc;
    doc.Type("abc");
    doc.Undo();
    doc.Type("x");
    doc.history.Clear();
    EXPECT_FALSE(doc.history.CanUndo());
    EXPECT_FALSE(doc.history.CanRedo());
    EXPECT_EQ(doc.history.Bytes(), 0u);
}

TEST(UndoHistory, TheSavedPointIsUnchangedWhereverUndoAndRedoLeadBackToIt)
{
    // Each case acts on a document saved with "abc" typed, and says whether it then counts as changed.
    struct Case
    {
        const char* name;
        void (*act)(Doc&);
        bool modified;
    };
    // What counts is the place in the history, not the text: undoing and typing "abc" again gives
    // the saved text but is still a change. Once a new change has replaced the undone step, no
    // undo can reach the saved point.
    const Case cases[] = {
        {"nothing", [](Doc&) {}, false},
        {"typing on", [](Doc& d) { d.Type("d"); }, true},
        {"typing then its undo", [](Doc& d) { d.Type("d"); d.Undo(); }, false},
        {"undo past the save", [](Doc& d) { d.Undo(); }, true},
        {"undo then redo", [](Doc& d) { d.Undo(); d.Redo(); }, false},
        {"a command then its undo", [](Doc& d) { d.Command(0, 1, "x"); d.Undo(); }, false},
        {"undo, then a new change", [](Doc& d) { d.Undo(); d.Type("abc"); }, true},
        {"undo, a new change, its undo", [](Doc& d) { d.Undo(); d.Type("q"); d.Undo(); }, true},
        {"a change outside the history", [](Doc& d) { d.history.MarkChanged(); }, true},
        {"cleared after a change", [](Doc& d) { d.Type("d"); d.history.Clear(); }, true},
        {"an open group", [](Doc& d) { d.history.Begin(true); d.Type("d"); }, true},
    };
    for (const Case& c : cases)
    {
        Doc doc;
        EXPECT_FALSE(doc.history.Modified());
        doc.Type("abc");
        EXPECT_TRUE(doc.history.Modified());
        // Saving has to end the typing run. If "d" joined the step of "abc", undoing it would go
        // past the saved point to the empty text.
        doc.history.MarkSaved();
        c.act(doc);
        EXPECT_EQ(doc.history.Modified(), c.modified) << c.name;
    }
}

TEST(UndoHistory, TheSavedPointFollowsTrimmingAndStepsTooLargeToKeep)
{
    Doc doc(10);
    doc.Command(0, 0, "aaaa");
    doc.history.MarkSaved();
    doc.Command(4, 4, "bbbb");
    doc.Command(8, 8, "cccc");  // the saved step goes; the text it made is where undoing now ends
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(doc.text, "aaaa");
    EXPECT_FALSE(doc.history.Modified());
    EXPECT_FALSE(doc.history.CanUndo());
    // Brings back "bbbb", one step beyond the saved point, which now lies at the bottom of the
    // history.
    doc.Redo();
    EXPECT_TRUE(doc.history.Modified());
    doc.history.MarkSaved();
    doc.Command(0, 0, "0123456789ab");  // kept nowhere, and still a change
    EXPECT_FALSE(doc.history.CanUndo());
    EXPECT_TRUE(doc.history.Modified());
}

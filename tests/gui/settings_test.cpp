/*
 * Checks that the window's placement, font, wrapping and status bar wish pass from one run to the
 * next, and that a damaged or unreadable store leaves the defaults. A test puts raw text in the
 * store, or leaves it absent, opens a frame and looks at what the window shows. Closing the frame
 * writes the store, so a test that checks the result closes first and then reads the file back as
 * plain text. The fixture holds one frame at a time in m_frame, and a test that opens a second
 * closes the first before it.
 */
#include "gui_support.h"
#include "dialog_expect.h"
#include "frame/window_frame.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/statusbr.h>

namespace
{
// Each test writes the store first, then builds the window that reads it.
class SettingsTest : public testing::Test
{
protected:
    // Closing comes first because it writes the store: removed earlier, the file would come back
    // and set up the next test's window. The folder check serves the test that puts a folder in
    // the file's place, should it stop before clearing it.
    void TearDown() override
    {
        Close();
        wxRemoveFile(Store());
        if (wxDirExists(Store()))
            wxFileName::Rmdir(Store(), wxPATH_RMDIR_RECURSIVE);
    }

    // Where the toolkit's file configuration for this program lives in the XDG layout.
    static wxString Store()
    {
        return wxString(getenv("XDG_CONFIG_HOME")) + "/" + wxTheApp->GetAppName() + ".conf";
    }
    // The stream is a temporary, flushed and closed by the end of the statement, so a window
    // opened next finds the whole content. Binary mode keeps bad bytes as given.
    static void WriteStore(const std::string& content)
    {
        std::ofstream(Store().utf8_string(), std::ios::binary) << content;
    }
    // A missing or unreadable file gives an empty string, not an error.
    static std::string ReadStore()
    {
        std::ifstream in(Store().utf8_string(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    Editor* Ed() { return ShownEditor(m_frame); }
    bool StatusBarWished() { return StatusBarWishedIn(m_frame); }

    // A frame that never reaches the screen is recorded as a failure, yet the pointer is still
    // returned. A test that must look at the frame before it is shown builds it without Open.
    MyFrame* Open()
    {
        m_frame = new MyFrame;
        m_frame->Show(true);
        EXPECT_TRUE(WaitFor([&] { return m_frame->IsShownOnScreen(); }));
        Idle();
        return m_frame;
    }
    // Closes the window as its close box would; true when it went.
    bool Close()
    {
        if (!m_frame)
            return true;
        // Not forced, so the frame may refuse, as when the question about unsaved text is
        // cancelled; m_frame then stays set and the test can go on with it.
        bool closed = m_frame->Close(false);
        if (closed)
        {
            // A closed top-level window is deleted in idle time; this lets it go before another is
            // opened.
            wxTheApp->ProcessIdle();
            m_frame = nullptr;
        }
        return closed;
    }

    // Null while no window is open, which makes a further Close, such as TearDown's, do nothing.
    MyFrame* m_frame = nullptr;
};

wxRect OuterRect(wxTopLevelWindow* frame)
{
    return FramedRect(frame);
}
}

TEST_F(SettingsTest, WhatTheCloseLeavesTheNextStartRestores)
{
    Open();
    EXPECT_FALSE(wxFileExists(Store()));
    m_frame->Move(123, 87);
    // The window manager moves the window in its own time; without the wait, closedAt could hold
    // the old place.
    EXPECT_TRUE(WaitFor([&] { return OuterRect(m_frame).GetPosition() == wxPoint(123, 87); }));
    wxFont font(wxFontInfo(19).FaceName("Noto Sans CJK JP"));
    Ed()->SetFont(font);
    m_frame->SetWrap(false);
    m_frame->ShowStatusBar(true);
    wxRect closedAt = OuterRect(m_frame);
    wxString fontDesc = Ed()->GetFont().GetNativeFontInfoDesc();
    ASSERT_TRUE(Close());

    // Exactly the eight keys, in the store named after the program.
    std::string store = ReadStore();
    std::string expected = "WindowMaximized=0\n" + wxString::Format("WindowPosX=%d\nWindowPosY=%d\n", closedAt.x,
                                                                   closedAt.y).utf8_string() +
                           wxString::Format("WindowPosWidth=%d\nWindowPosHeight=%d\n", closedAt.width,
                                            closedAt.height).utf8_string() +
                           "FontInfo=" + fontDesc.utf8_string() + "\nWrap=0\nStatusBar=1\n";
    // Comparing the whole text also catches an extra key or a changed order.
    EXPECT_EQ(store, expected);

    Open();
    EXPECT_TRUE(WaitFor([&] { return OuterRect(m_frame) == closedAt; }))
        << OuterRect(m_frame).x << "," << OuterRect(m_frame).y << " " << OuterRect(m_frame).width << "x"
        << OuterRect(m_frame).height;
    EXPECT_FALSE(m_frame->IsMaximized());
    EXPECT_EQ(Ed()->GetFont().GetNativeFontInfoDesc(), fontDesc);
    // The horizontal scrollbar flag is how these tests tell that wrapping is off.
    EXPECT_TRUE(Ed()->HasFlag(wxHSCROLL));
    EXPECT_TRUE(StatusBarWished());
    EXPECT_NE(m_frame->GetStatusBar(), nullptr);
    EXPECT_FALSE(Ed()->IsModified());
}

TEST_F(SettingsTest, AMaximisedWindowComesBackToItsSizeAndPlaceWhenUnmaximised)
{
    WriteStore("WindowMaximized=1\nWindowPosX=300\nWindowPosY=200\nWindowPosWidth=700\nWindowPosHeight=500\n");
    Open();
    ASSERT_TRUE(WaitFor([&] { return m_frame->IsMaximized(); }));
    m_frame->Maximize(false);
    EXPECT_TRUE(WaitFor([&] { return !m_frame->IsMaximized() && OuterRect(m_frame) == wxRect(300, 200, 700, 500); }))
        << OuterRect(m_frame).x << "," << OuterRect(m_frame).y << " " << OuterRect(m_frame).width << "x"
        << OuterRect(m_frame).height;
    ASSERT_TRUE(Close());
    std::string store = ReadStore();
    // Searching backwards from position 0 can match only there, so this asks whether the store
    // begins with these lines.
    EXPECT_EQ(store.rfind("WindowMaximized=0\nWindowPosX=300\nWindowPosY=200\nWindowPosWidth=700\nWindowPosHeight=500\n",
                          0),
              0u)
        << store;
}

TEST_F(SettingsTest, MaximisedStartsMaximisedAndKeepsTheEarlierPlacement)
{
    WriteStore("WindowMaximized=1\nWindowPosX=40\nWindowPosY=50\nWindowPosWidth=700\nWindowPosHeight=500\n");
    Open();
    EXPECT_TRUE(WaitFor([&] { return m_frame->IsMaximized(); }));
    EXPECT_NE(OuterRect(m_frame), wxRect(40, 50, 700, 500));
    ASSERT_TRUE(Close());
    std::string store = ReadStore();
    EXPECT_NE(store.find("WindowMaximized=1\n"), std::string::npos) << store;
    // The 700 by 500 placement must survive, not the rectangle the maximised window had at the
    // close, or a later run would have no earlier size to return to.
    EXPECT_NE(store.find("WindowPosX=40\nWindowPosY=50\nWindowPosWidth=700\nWindowPosHeight=500\n"),
              std::string::npos)
        << store;
}

TEST_F(SettingsTest, UnusableOrMissingValuesLeaveTheirDefaults)
{
    wxRect screen = wxDisplay(0u).GetGeometry();
    struct Case
    {
        const char* name;
        // A std::string with an explicit length where needed: the binary case begins with a zero
        // byte, at which a C string would end.
        std::string store;
        bool wraps, wish;
    } cases[] = {
        {"empty", "", true, false},
        {"three of four position keys", "WindowPosX=40\nWindowPosY=50\nWindowPosWidth=700\n", true, false},
        {"garbage", "this is not a settings file\n{{{}}}\n[[[\n", true, false},
        // A line of bad bytes takes only itself away: the next line's Wrap=0 stays.
        {"binary", std::string("\0\xff\xfe\x01\x80Wrap=0\n\xc3", 12), true, false},
        {"bad bytes in one line", "FontInfo=\xff\xfe\x80\nWrap=0\nStatusBar=1\n", false, true},
        {"lines without =", "WindowMaximized\nWrap\nStatusBar\n", true, false},
        {"wrong types", "WindowMaximized=yes\nWindowPosX=a\nWindowPosY=1.5\nWindowPosWidth=-5\nWindowPosHeight=0\n"
                        "FontInfo=\nWrap=2\nStatusBar=true\n", true, false},
        {"a bad font", "FontInfo=\x01\x02 -7\nWrap=0\n", false, false},
        // Sizes the font dialog does not offer (6 to 72 points): hundreds of pixels show no text at all.
        {"a font of 900 pixels", "FontInfo=Sans 900px\n", true, false},
        {"a font of 500 points", "FontInfo=Sans 500\n", true, false},
        {"a font of 3 points", "FontInfo=Sans 3\n", true, false},
        {"wrap on, bar wished", "Wrap=1\nStatusBar=1\n", true, true},
        {"wrap off, bar wished", "Wrap=0\nStatusBar=1\n", false, true},
    };
    // Read before any store is written here. The temporary frame is destroyed at the end of the
    // statement, and the description outlives it.
    const wxString defaultFont = ShownEditor(std::make_unique<MyFrame>().get())->GetFont().GetNativeFontInfoDesc();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteStore(c.store);
        Open();  // an unexpected message box fails the test
        EXPECT_FALSE(m_frame->IsMaximized());
        EXPECT_EQ(Ed()->GetFont().GetNativeFontInfoDesc(), defaultFont);
        EXPECT_EQ(!Ed()->HasFlag(wxHSCROLL), c.wraps);
        EXPECT_EQ(StatusBarWished(), c.wish);
        // Wishing for the bar is not enough: with Wrap=1 and StatusBar=1 the wish is kept but no
        // bar is there, while Wrap=0 brings it.
        EXPECT_EQ(m_frame->GetStatusBar() != nullptr, c.wish && !c.wraps);
        // No placement: a usable window, two thirds of the screen or at least 640 by 480.
        wxSize size = m_frame->GetSize();
        // On a screen 1200 wide two thirds is 800, so 799 passes; on one 800 wide it is 533, and
        // the 640 minimum counts. The 1 taken off allows for rounding.
        EXPECT_GE(size.x, std::max(640, screen.width * 2 / 3) - 1);
        EXPECT_GE(size.y, std::max(480, screen.height * 2 / 3) - 1);
        // The next close writes a clean store.
        ASSERT_TRUE(Close());
        std::string store = ReadStore();
        EXPECT_EQ(store.rfind("WindowMaximized=0\nWindowPosX=", 0), 0u) << store;
        // One line for each of the eight keys, so nothing of the damaged content is carried over.
        EXPECT_EQ(std::count(store.begin(), store.end(), '\n'), 8) << store;
    }
}

TEST_F(SettingsTest, AStoreThatCannotBeReadOrWrittenStartsWithDefaults)
{
    // A folder where the file should be.
    wxMkdir(Store());
    Open();
    EXPECT_FALSE(StatusBarWished());
    EXPECT_FALSE(Ed()->HasFlag(wxHSCROLL));
    // The close must succeed even though nothing can be written, and the folder must still be
    // there afterwards.
    EXPECT_TRUE(Close());
    EXPECT_TRUE(wxDirExists(Store()));
    wxFileName::Rmdir(Store(), wxPATH_RMDIR_RECURSIVE);

    if (geteuid() != 0)  // root reads any file
    {
        WriteStore("Wrap=0\n");
        chmod(Store().utf8_str(), 0);
        Open();
        // Had the file been read, its Wrap=0 would have set this flag; wrapping still on shows the
        // default was used.
        EXPECT_FALSE(Ed()->HasFlag(wxHSCROLL));
        Close();
    }
}

// A size no screen can show is damaged: the window fits the screen, and the next close writes what it showed.
TEST_F(SettingsTest, AnOversizedWindowIsCutToTheScreenAndNotWrittenBack)
{
    // The largest value a signed 32-bit integer holds: a valid number, but no possible size.
    WriteStore("WindowPosX=0\nWindowPosY=0\nWindowPosWidth=2147483647\nWindowPosHeight=2147483647\n");
    Open();
    wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_LE(m_frame->GetSize().x, screen.width);
    EXPECT_LE(m_frame->GetSize().y, screen.height);
    ASSERT_TRUE(Close());
    std::string stored = ReadStore();
    EXPECT_EQ(stored.find("2147483647"), std::string::npos) << stored;
}

// What the window asks of the window manager before it is shown; the window manager may still keep a window
// partly on the screen.
TEST_F(SettingsTest, AStoredPlacementOffEveryScreenIsLeftToTheWindowManager)
{
    WriteStore("WindowPosX=-300\nWindowPosY=20\nWindowPosWidth=701\nWindowPosHeight=503\n");
    // Built without Open, which would show it and give the window manager a say in the rectangle.
    // From -300, a width of 701 still leaves 401 pixels to the right of the screen's left edge.
    m_frame = new MyFrame;
    EXPECT_EQ(m_frame->GetRect(), wxRect(-300, 20, 701, 503));  // partly on the screen: as it stands
    Close();

    WriteStore("WindowPosX=-5000\nWindowPosY=-4000\nWindowPosWidth=701\nWindowPosHeight=503\n");
    m_frame = new MyFrame;
    EXPECT_NE(m_frame->GetRect().GetPosition(), wxPoint(-5000, -4000));
    m_frame->Show(true);
    EXPECT_TRUE(WaitFor([&] {
        // Only the place is given up; the stored size still holds.
        return wxDisplay(0u).GetGeometry().Intersects(OuterRect(m_frame)) &&
               OuterRect(m_frame).GetSize() == wxSize(701, 503);
    }));
}

TEST_F(SettingsTest, ACancelledCloseWritesNothing)
{
    Open();
    Ed()->SetValue("unsaved");
    // Marks the text as changed, so that the close asks and can be cancelled.
    Ed()->MarkDirty();
    m_frame->SetWrap(false);
    wxTEST_DIALOG(EXPECT_FALSE(Close()), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    EXPECT_FALSE(wxFileExists(Store()));
    // Without this, the close in TearDown would ask again, with no expected dialog to answer it.
    Ed()->DiscardEdits();
}

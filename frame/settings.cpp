// The window's remembered settings: read once while the window is built, written once when it closes.
//
// The store is the toolkit's file configuration in this platform's place for it, $XDG_CONFIG_HOME/<name>.conf,
// named after the executable. It is read and written here rather than by the configuration object itself: a
// damaged file must start the program quietly with defaults (the toolkit would show its complaints in message
// boxes), and a write must never leave half a file behind.
#include "core/settings_keys.h"
#include "frame/frame.h"
#include "frame/window_frame.h"
#include "replace/replace_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pango/pango.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

namespace
{
const size_t kLargestStore = 1 << 20;

std::string StorePath()
{
    return settings::StorePath(std::string(wxTheApp->GetAppName().fn_str()));
}

// Whether the store is a link of this user's own (settings kept with their other dotfiles, say).
bool OwnLink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid == geteuid();
}

// Where the store may be written: a file of this user's, a new one, or a link that was theirs when the program
// started and still is (follow is set then). Anything else there (a link another user planted in a folder others
// may write, another user's file) is left alone, and nothing is written.
bool MayWriteStore(const std::string& path, bool ownLinkAtStart, bool& follow)
{
    struct stat st;
    follow = false;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (S_ISLNK(st.st_mode))
    {
        follow = ownLinkAtStart && st.st_uid == geteuid();
        return follow;
    }
    return S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

// The store's bytes; none when it is missing, unreadable, not a plain file or larger than any store can be.
std::string ReadStore(const std::string& path)
{
    std::string bytes;
    Fd file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0)
        return bytes;
    struct stat st;
    if (fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kLargestStore)
    {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // What could be read before an error is used like any other damaged store.
        ReadUpTo(file.fd, reinterpret_cast<unsigned char*>(&bytes[0]), bytes.size(), got);
        bytes.resize(got);
    }
    return bytes;
}

std::unique_ptr<wxFileConfig> ConfigFrom(const std::string& stored)
{
    wxLogNull quiet;
    // The toolkit reads nothing of a store that is not UTF-8 throughout: the lines that are go to it alone.
    const std::string bytes = settings::ReadableLines(stored);
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return std::make_unique<wxFileConfig>(in, wxConvUTF8);
}

settings::Stored LoadStore()
{
    std::unique_ptr<wxFileConfig> config = ConfigFrom(ReadStore(StorePath()));
    return settings::Parse([&](const char* key) -> std::optional<std::string> {
        wxLogNull quiet;
        wxString value;
        if (!config->Read(key, &value))
            return std::nullopt;
        return std::string(value.utf8_str());
    });
}

std::vector<settings::Rect> Screens()
{
    std::vector<settings::Rect> screens;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
    {
        wxRect r = wxDisplay(i).GetGeometry();
        screens.push_back(settings::Rect{r.x, r.y, r.width, r.height});
    }
    return screens;
}

// The sizes the font dialog offers, in points: its list and its slider go from 6 to 72.
const double kSmallestFont = 6, kLargestFont = 72;

// A font description of the store, when it makes a font the font dialog could have chosen. This platform makes a
// font of any text at all, and one of no size, or of hundreds of pixels, shows no text in the window.
bool FontFrom(const std::string& description, wxFont& font)
{
    PangoFontDescription* pango = pango_font_description_from_string(description.c_str());
    double points = pango_font_description_get_size(pango) / static_cast<double>(PANGO_SCALE);
    // A size in pixels ("900px"), at the 96 pixels to the inch of the desktop's fonts.
    if (pango_font_description_get_size_is_absolute(pango))
        points = points * 72 / 96;
    pango_font_description_free(pango);
    wxFont candidate;
    if (points < kSmallestFont || points > kLargestFont ||
        !candidate.SetNativeFontInfo(wxString::FromUTF8(description.c_str())) || !candidate.IsOk())
        return false;
    font = candidate;
    return true;
}

bool MakeFolders(const std::string& path)
{
    // A folder that cannot be made (a file in its place) is no reason to hold up quitting with a message.
    wxLogNull quiet;
    wxFileName dir = wxFileName::DirName(wxFileName(wxString(path.c_str(), *wxConvFileName)).GetPath());
    return dir.DirExists() || dir.Mkdir(0700, wxPATH_MKDIR_FULL);
}
}

void MyFrame::LoadSettings()
{
    m_settingsLinkOurs = OwnLink(StorePath());
    settings::Stored stored = LoadStore();
    const bool maximized = stored.maximized.value_or(false);
    if (stored.size)
    {
        // A size stored without a position (from a session that could not tell it) is placed by the window
        // manager.
        settings::Rect r = stored.placement.value_or(settings::Rect{0, 0, stored.size->width, stored.size->height});
        settings::Size size = settings::Fit({r.width, r.height}, Screens());
        r.width = size.width;
        r.height = size.height;
        // Where no part of the window would show on any screen (a screen that is gone), the window manager
        // places it; the size stays.
        bool place = stored.placement && settings::Reachable(r, Screens());
        if (place)
            SetSize(r.x, r.y, r.width, r.height, wxSIZE_AUTO);
        else
            SetSize(r.width, r.height);
        // Shown maximised, the window has this size and place once it is no longer.
        if (maximized)
            FrameWhenRestored(this, wxRect(r.x, r.y, r.width, r.height), place);
        else
            FrameWhenShown(this, wxRect(r.x, r.y, r.width, r.height), place);
    }
    else
    {
        // A window that was never placed gets a usable size; the window manager places it.
        wxRect screen = wxDisplay(0u).GetClientArea();
        settings::Size size = settings::FirstWindow(settings::Rect{screen.x, screen.y, screen.width, screen.height});
        SetSize(size.width, size.height);
    }
    if (stored.maximized)
        Maximize(maximized);
    wxFont font;
    if (stored.font && FontFrom(*stored.font, font))
        m_text->SetFont(font);
    if (stored.wrap)
        SetWrap(*stored.wrap);
    if (stored.statusBar)
        ShowStatusBar(*stored.statusBar);
}

void MyFrame::SaveSettings()
{
    std::string path = StorePath();
    settings::Stored old = LoadStore();
    std::unique_ptr<wxFileConfig> config = ConfigFrom(std::string());

    config->Write(settings::kWindowMaximized, IsMaximized());
    settings::Stored kept = old;
    if (!IsMaximized() && !IsIconized())
    {
        wxRect rect = FramedRect(this);
        settings::Remember(kept, settings::Rect{rect.x, rect.y, rect.width, rect.height},
                           wxGetDisplayInfo().type != wxDisplayWayland);
    }
    if (kept.placement)
    {
        config->Write(settings::kWindowPosX, kept.placement->x);
        config->Write(settings::kWindowPosY, kept.placement->y);
    }
    if (kept.size)
    {
        config->Write(settings::kWindowPosWidth, kept.size->width);
        config->Write(settings::kWindowPosHeight, kept.size->height);
    }
    config->Write(settings::kFontInfo, m_text->GetFont().GetNativeFontInfoDesc());
    config->Write(settings::kWrap, m_text->Wraps());
    config->Write(settings::kStatusBar, m_showStatusBar);

    wxMemoryOutputStream out;
    {
        wxLogNull quiet;
        if (!config->Save(out, wxConvUTF8))
            return;
    }
    std::vector<unsigned char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    // Failures are not reported: the next start finds the old settings, or none.
    bool follow = false;
    if (MakeFolders(path) && MayWriteStore(path, m_settingsLinkOurs, follow))
        ReplaceFile(path, [&](const ByteSink& sink) { return sink(bytes.data(), bytes.size()); }, follow);
}

#pragma once
// The window's remembered settings as the store holds them: eight keys at its root, their values as text.
// Whatever cannot be used (a missing key, a value of the wrong type or out of range) is left out, so the
// window keeps its default for it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace settings
{
extern const char* const kWindowMaximized;
extern const char* const kWindowPosX;
extern const char* const kWindowPosY;
extern const char* const kWindowPosWidth;
extern const char* const kWindowPosHeight;
extern const char* const kFontInfo;
extern const char* const kWrap;
extern const char* const kStatusBar;

struct Rect
{
    int x, y, width, height;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

struct Size
{
    int width, height;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

struct Stored
{
    std::optional<bool> maximized;
    std::optional<Rect> placement;  // the four position keys act only together
    std::optional<Size> size;       // the two size keys, also where no position was stored
    std::optional<std::string> font;
    std::optional<bool> wrap;
    std::optional<bool> statusBar;
};

// "1" or "0", as the store writes a truth value.
std::optional<bool> ParseBool(const std::string& text);
// A whole decimal number within the range of int: an optional sign and digits, nothing else.
std::optional<int> ParseInt(const std::string& text);

// The lines of a store's bytes that can be read: a line that is not well-formed UTF-8 (a few bad bytes) is left
// out, and every other line stays, whatever the others hold.
std::string ReadableLines(const std::string& bytes);

// The usable settings, from a lookup of the raw text under each key (nothing for a missing key).
Stored Parse(const std::function<std::optional<std::string>(const char* key)>& lookup);

// Whether a window at rect can be reached on any of the screens: some part of it lies on one.
bool Reachable(const Rect& rect, const std::vector<Rect>& screens);

// Records a window now at current (neither maximised nor minimised). Where the platform cannot tell a window's
// position (Wayland), the stored position stays with the new size, or the size is kept alone: a position
// written as 0,0 would put the window in the corner at the next session that can place it.
void Remember(Stored& stored, const Rect& current, bool positionKnown);

// A stored size no larger than the widest and tallest of the screens: a size no screen can show is a damaged
// value, not a wish.
Size Fit(const Size& stored, const std::vector<Rect>& screens);
// The size of a window without a stored placement: two thirds of the screen, and no smaller than 640 by 480.
Size FirstWindow(const Rect& screen);

// Where the store lives: $XDG_CONFIG_HOME only when it is an absolute path, as the XDG rules say; the user's
// ~/.config otherwise ($HOME, else the home folder of the account).
std::string StorePath(const std::string& program);
}

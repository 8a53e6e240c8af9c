/*
 * Turns a settings store's raw text into typed window settings, and works out window sizes and
 * positions from them. Parse pulls each value through a caller's lookup and drops what fails
 * ParseBool or ParseInt, so later code meets an absent optional instead of a bad number.
 * Reachable, Fit and FirstWindow then judge a placement or size against the screens they are
 * given, while Remember updates the same Stored value from a live window. Nothing here keeps state
 * between calls.
 */
#include "core/settings_keys.h"
#include "core/numbers.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace
{
// Whether the bytes are well-formed UTF-8 without NUL.
bool WellFormed(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        // Lead bytes 0xc0 and 0xc1 could only start overlong forms, and those above 0xf4 lie past
        // U+10FFFF; they get length 0, as does a stray continuation byte. The bounds test that
        // follows also makes reading text[i + 1] valid.
        size_t length = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        // The second byte has a narrower range after four leads: 0xe0 and 0xf0 would otherwise
        // allow overlong forms, 0xed surrogates (ed a0 80 is U+D800), and 0xf4 values past
        // U+10FFFF.
        if ((c == 0xe0 && second < 0xa0) || (c == 0xed && second > 0x9f) || (c == 0xf0 && second < 0x90) ||
            (c == 0xf4 && second > 0x8f))
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80)
                return false;
        i += length;
    }
    return true;
}
}

namespace settings
{
std::string ReadableLines(const std::string& bytes)
{
    std::string kept;
    for (size_t at = 0; at < bytes.size();)
    {
        size_t end = bytes.find('\n', at);
        // The line keeps its newline, so kept lines join up unchanged; a last line without one
        // runs to the end of the bytes.
        end = end == std::string::npos ? bytes.size() : end + 1;
        const std::string line = bytes.substr(at, end - at);
        if (WellFormed(line))
            kept += line;
        at = end;
    }
    return kept;
}

const char* const kWindowMaximized = "WindowMaximized";
const char* const kWindowPosX = "WindowPosX";
const char* const kWindowPosY = "WindowPosY";
const char* const kWindowPosWidth = "WindowPosWidth";
const char* const kWindowPosHeight = "WindowPosHeight";
const char* const kFontInfo = "FontInfo";
const char* const kWrap = "Wrap";
const char* const kStatusBar = "StatusBar";

std::optional<bool> ParseBool(const std::string& text)
{
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return std::nullopt;
}

std::optional<int> ParseInt(const std::string& typed)
{
    const std::optional<long> value = WholeNumber(AsciiDigits(typed));
    // A long can be wider than an int, so the range is checked before the cast narrows it.
    if (!value || *value < INT_MIN || *value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(*value);
}

Stored Parse(const std::function<std::optional<std::string>(const char* key)>& lookup)
{
    auto boolean = [&](const char* key) -> std::optional<bool> {
        std::optional<std::string> text = lookup(key);
        return text ? ParseBool(*text) : std::nullopt;
    };
    auto number = [&](const char* key) -> std::optional<int> {
        std::optional<std::string> text = lookup(key);
        return text ? ParseInt(*text) : std::nullopt;
    };

    Stored stored;
    stored.maximized = boolean(kWindowMaximized);
    std::optional<int> x = number(kWindowPosX), y = number(kWindowPosY), width = number(kWindowPosWidth),
                       height = number(kWindowPosHeight);
    // A window of no size is no placement at all.
    if (width && height && *width > 0 && *height > 0)
    {
        // The size stands without a position, but a placement needs all four numbers. Negative x
        // and y are accepted.
        stored.size = Size{*width, *height};
        if (x && y)
            stored.placement = Rect{*x, *y, *width, *height};
    }
    std::optional<std::string> font = lookup(kFontInfo);
    if (font && !font->empty())
        stored.font = font;
    stored.wrap = boolean(kWrap);
    stored.statusBar = boolean(kStatusBar);
    return stored;
}

void Remember(Stored& stored, const Rect& current, bool positionKnown)
{
    stored.size = Size{current.width, current.height};
    if (positionKnown)
        stored.placement = current;
    else if (stored.placement)
        stored.placement = Rect{stored.placement->x, stored.placement->y, current.width, current.height};
}

bool Reachable(const Rect& rect, const std::vector<Rect>& screens)
{
    for (const Rect& s : screens)
    {
        // Widened before adding, since a stored x near INT_MAX plus a width would overflow int.
        // Edges that only touch do not count: x = 1920 beside a screen spanning 0 to 1920 gives
        // left = right = 1920.
        long long left = std::max<long long>(rect.x, s.x);
        long long right = std::min<long long>(static_cast<long long>(rect.x) + rect.width,
                                              static_cast<long long>(s.x) + s.width);
        long long top = std::max<long long>(rect.y, s.y);
        long long bottom = std::min<long long>(static_cast<long long>(rect.y) + rect.height,
                                               static_cast<long long>(s.y) + s.height);
        if (left < right && top < bottom)
            return true;
    }
    return false;
}

Size Fit(const Size& stored, const std::vector<Rect>& screens)
{
    int widest = 0, tallest = 0;
    for (const Rect& s : screens)
    {
        widest = std::max(widest, s.width);
        tallest = std::max(tallest, s.height);
    }
    // With no usable screen there is nothing to measure against, so the size passes unchanged.
    if (widest <= 0 || tallest <= 0)
        return stored;
    return Size{std::min(stored.width, widest), std::min(stored.height, tallest)};
}

Size FirstWindow(const Rect& screen)
{
    // A 1920 by 1080 screen gives 1280 by 720; 800 by 600 would give 533 by 400, so the minimums
    // apply.
    return Size{std::max(640, screen.width * 2 / 3), std::max(480, screen.height * 2 / 3)};
}

std::string StorePath(const std::string& program)
{
    const char* config = getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/" + program + ".conf";
    const char* home = getenv("HOME");
    std::string folder = home && home[0] ? home : "";
    if (folder.empty())
        if (const passwd* account = getpwuid(getuid()))
            folder = account->pw_dir;
    return folder + "/.config/" + program + ".conf";
}
}

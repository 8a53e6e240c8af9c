/*
 * Tests how stored window settings are read, combined and fitted to the screens. Parse takes a
 * lookup function, so a map plays the store here, and screens are passed in as plain rectangles.
 * Values that cannot be used come back as empty optionals, which keeps them apart from real values
 * such as 0 or false.
 */
#include "core/settings_keys.h"

#include <gtest/gtest.h>
#include <map>

using namespace settings;

TEST(SettingsKeys, ValuesParseStrictly)
{
    // Both ends of the int range are in, with the first value past the upper one. The lowest is
    // written as a subtraction because 2147483648 is not itself an int literal.
    const std::pair<const char*, std::optional<int>> ints[] = {
        {"0", 0}, {"-12", -12}, {"+7", 7}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {" 1", std::nullopt},
        {"1 ", std::nullopt}, {"1.5", std::nullopt}, {"0x10", std::nullopt}, {"99999999999999", std::nullopt},
    };
    for (const auto& [text, value] : ints)
        EXPECT_EQ(ParseInt(text), value) << text;
    const std::pair<const char*, std::optional<bool>> bools[] = {
        {"1", true}, {"0", false}, {"true", std::nullopt}, {"2", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, value] : bools)
        EXPECT_EQ(ParseBool(text), value) << text;
}

TEST(SettingsKeys, PositionKeysActOnlyTogether)
{
    using Store = std::map<std::string, std::string>;
    auto parse = [](const Store& store) {
        // A key that is absent gives no value, while a key stored as an empty string gives an
        // empty string, so Parse can treat the two differently.
        return Parse([&](const char* key) -> std::optional<std::string> {
            auto it = store.find(key);
            return it == store.end() ? std::nullopt : std::optional<std::string>(it->second);
        });
    };
    Store full{{"WindowPosX", "-10"}, {"WindowPosY", "20"}, {"WindowPosWidth", "640"}, {"WindowPosHeight", "480"},
               {"WindowMaximized", "0"}, {"FontInfo", "Sans 12"}, {"Wrap", "0"}, {"StatusBar", "1"}};
    Stored all = parse(full);
    EXPECT_EQ(all.placement, (Rect{-10, 20, 640, 480}));
    // An empty optional is not equal to false, so this also shows that the key was found and
    // parsed.
    EXPECT_EQ(all.maximized, false);
    EXPECT_EQ(all.font, std::string("Sans 12"));
    EXPECT_EQ(all.wrap, false);
    EXPECT_EQ(all.statusBar, true);

    EXPECT_EQ(all.size, (Size{640, 480}));
    for (const char* key : {"WindowPosX", "WindowPosY", "WindowPosWidth", "WindowPosHeight"})
    {
        // Without a position the size still counts; without a size nothing does.
        const bool sizeStays = std::string(key) == "WindowPosX" || std::string(key) == "WindowPosY";
        Store partial = full;
        partial.erase(key);
        EXPECT_FALSE(parse(partial).placement) << key;
        EXPECT_EQ(parse(partial).size.has_value(), sizeStays) << key;
        partial = full;
        // A value that does not parse must count exactly like a key that is absent.
        partial[key] = "x";
        EXPECT_FALSE(parse(partial).placement) << key;
        EXPECT_EQ(parse(partial).size.has_value(), sizeStays) << key;
    }
    for (const char* key : {"WindowPosWidth", "WindowPosHeight"})
    {
        // Zero is a valid integer but no usable width or height, and one bad side takes the size
        // and the placement away.
        Store empty = full;
        empty[key] = "0";
        EXPECT_FALSE(parse(empty).placement) << key;
        EXPECT_FALSE(parse(empty).size) << key;
    }
    Stored none = parse(Store{{"FontInfo", ""}, {"Wrap", "yes"}});
    EXPECT_FALSE(none.font);
    EXPECT_FALSE(none.wrap);
    EXPECT_FALSE(none.maximized);
}

TEST(SettingsKeys, WhereThePositionIsUnknownTheStoredOneStays)
{
    const Rect now{0, 0, 900, 700};
    struct Case
    {
        std::optional<Rect> before;
        bool positionKnown;
        std::optional<Rect> placement;
    } cases[] = {
        {Rect{120, 80, 640, 480}, true, now},
        {std::nullopt, true, now},
        {Rect{120, 80, 640, 480}, false, Rect{120, 80, 900, 700}},
        {std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases)
    {
        Stored stored;
        stored.placement = c.before;
        // With an unknown position the old corner is kept and only the size is new: 120, 80 stays
        // and 640 by 480 becomes 900 by 700. With no old corner either, no placement is made up,
        // yet the size is still remembered.
        Remember(stored, now, c.positionKnown);
        EXPECT_EQ(stored.placement, c.placement) << c.positionKnown;
        EXPECT_EQ(stored.size, (Size{900, 700}));
    }
}

TEST(SettingsKeys, AWindowIsReachableWhenAnyOfItLiesOnAScreen)
{
    // Side by side the screens cover x from 0 up to but not including 3200. The window at -600,
    // -400 reaches 40, 80, so a corner shows; the one at -640 ends at 0 and shows nothing.
    const std::vector<Rect> screens{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    EXPECT_TRUE(Reachable({100, 100, 640, 480}, screens));
    EXPECT_TRUE(Reachable({-600, -400, 640, 480}, screens));   // a corner on the first screen
    EXPECT_TRUE(Reachable({3000, 500, 640, 480}, screens));    // on the second screen
    EXPECT_FALSE(Reachable({-640, 0, 640, 480}, screens));     // touches the edge only
    EXPECT_FALSE(Reachable({3200, 0, 640, 480}, screens));     // right of every screen
    EXPECT_FALSE(Reachable({0, 2000, 640, 480}, {screens[0]}));
    // With no screens known nothing is reachable, whereas Fit below leaves the size alone in that
    // case.
    EXPECT_FALSE(Reachable({0, 0, 640, 480}, {}));
}

TEST(SettingsKeys, TheFirstWindowIsTwoThirdsOfTheScreenAndNoSmallerThan640By480)
{
    // 1920 * 2 / 3 is 1280 and 1080 * 2 / 3 is 720. An 800 by 600 screen would give about 533 by
    // 400, so both sides rise to the minimum.
    EXPECT_EQ(FirstWindow({0, 0, 1920, 1080}).width, 1280);
    EXPECT_EQ(FirstWindow({0, 0, 1920, 1080}).height, 720);
    EXPECT_EQ(FirstWindow({0, 0, 800, 600}).width, 640);
    EXPECT_EQ(FirstWindow({0, 0, 800, 600}).height, 480);
}

TEST(SettingsKeys, AStoredSizeNoScreenCanShowIsCutToTheLargestScreen)
{
    // Width and height are limited separately. The widest screen gives 1920 and the tallest 1024,
    // so the limit is a size that neither screen has.
    const std::vector<settings::Rect> screens = {{0, 0, 1280, 1024}, {1280, 0, 1920, 900}};
    struct Case
    {
        settings::Size stored, fitted;
    } cases[] = {
        {{800, 600}, {800, 600}},
        {{2147483647, 2147483647}, {1920, 1024}},
        {{1920, 1024}, {1920, 1024}},
        {{5000, 300}, {1920, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings::Fit(c.stored, screens), c.fitted) << c.stored.width << "x" << c.stored.height;
    EXPECT_EQ(settings::Fit({5000, 5000}, {}), (settings::Size{5000, 5000}));  // no screen known: as it stands
}

TEST(SettingsKeys, ALineOfBadBytesTakesOnlyItselfAway)
{
    EXPECT_EQ(settings::ReadableLines("Wrap=0\nFontInfo=\xff\xfe bad\nStatusBar=1\n"), "Wrap=0\nStatusBar=1\n");
    // 0xc3 opens a two-byte UTF-8 character that the line end cuts off, so that line goes together
    // with its newline. The last line has no newline and gets none.
    EXPECT_EQ(settings::ReadableLines("FontInfo=日本語 10\n\xc3\nWrap=1"), "FontInfo=日本語 10\nWrap=1");
    // The length is given because the constructor would otherwise stop at the zero byte. A zero
    // byte makes a line unreadable too.
    EXPECT_EQ(settings::ReadableLines(std::string("a\0b\nc\n", 6)), "c\n");
    EXPECT_EQ(settings::ReadableLines(""), "");
}

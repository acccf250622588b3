#include <gtest/gtest.h>

#include <windows.h>

#include <deque>
#include <string>

#include "crash/capture/FocusSnapshot.h"
#include "crash/capture/handling/BugIdentifier.h"
#include "crash/capture/handling/DisplayRouting.h"
#include "crash/capture/handling/MessageCleanUp.h"
#include "crash/capture/handling/RepeatRule.h"

namespace {

TEST(FocusSnapshot, ReadOnlyTextIsLeftOutAndPasswordsAreMasked) {
    const struct {
        const char* className;
        LONG style;
        const char* expected;
    } cases[] = {
        {"Edit", 0, "secret"},
        {"Edit", ES_PASSWORD, "******"},
        {" tedit ", ES_PASSWORD, "******"},
        {"Edit", ES_READONLY, ""},
        {"TMemo", ES_READONLY | ES_MULTILINE, ""},
        {"TMemo", ES_MULTILINE, "secret"},
        {"TMemo", ES_PASSWORD, "secret"},   // the password style means something only to an edit
        {"Button", ES_READONLY, "secret"},  // the same bit means something else to other classes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + std::to_string(c.style));
        EXPECT_EQ(faultra::MaskedControlText(c.className, c.style, "secret"), c.expected);
    }
}

TEST(MessageCleanUp, ControlCharactersBecomeBlanksButLineEndsStay) {
    EXPECT_EQ(faultra::CleanedMessage("a\tb\r\nc\x01\x1F"
                                      "d\xE7"),
              "a b\r\nc  d\xE7");
}

FILETIME MinutesFromStart(double minutes) {
    const uint64_t ticks = static_cast<uint64_t>(minutes * 60 * 10000000);
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// With 3 errors a minute the third one within the minute is too many.
TEST(RepeatRule, CountErrorsWithinTheMinutes) {
    const struct {
        std::vector<double> times;
        bool tooOften;
    } cases[] = {
        {{0, 0.5, 0.9}, true}, {{0, 0.5, 1.0}, true},    {{0, 0.5, 1.5}, false},
        {{0, 0.5}, false},     {{0, 2, 2.1, 2.5}, true},  // the oldest drops out
    };
    for (const auto& c : cases) {
        std::deque<FILETIME> times;
        for (double t : c.times) faultra::NoteCrashTime(times, MinutesFromStart(t), 3);
        EXPECT_LE(times.size(), 3u);
        EXPECT_EQ(faultra::RepeatsTooOften(times, 3, 1), c.tooOften) << c.times.back();
    }
}

TEST(DisplayRouting, ModesGoToTheirDisplays) {
    using faultra::Display;
    using faultra::DisplayMode;
    const struct {
        DisplayMode mode;
        bool web, console;
        Display expected;
    } cases[] = {
        {DisplayMode::Automatic, false, false, Display::Dialog},
        {DisplayMode::Automatic, false, true, Display::Console},
        {DisplayMode::Automatic, true, true, Display::WebPage},
        {DisplayMode::Desktop, false, true, Display::Console},
        {DisplayMode::Desktop, true, false, Display::Dialog},
        {DisplayMode::WebPage, false, false, Display::WebPage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(faultra::RouteOf(c.mode, c.web, c.console), c.expected) << static_cast<int>(c.mode);
}

// The identifier is the CRC-16/XMODEM of the texts joined as they are: it
// changes with any of them, frames included, and keeps its value otherwise.
TEST(BugIdentifier, FourHexDigitsOfTheJoinedTexts) {
    // "123456789" is the check input of CRC-16/XMODEM: 0x31C3.
    EXPECT_EQ(faultra::BugIdentifier("1234", "56", "789", {}), "31C3");
    const std::vector<faultra::IdentifierFrame> frames = {{"Unit.cpp", "TClass", "Method", 3}};
    EXPECT_EQ(faultra::BugIdentifier("12", "", "", frames),
              faultra::BugIdentifier("12Unit.cpp", "TClass", "Method3", {}));
    EXPECT_NE(faultra::BugIdentifier("a", "b", "c", frames), faultra::BugIdentifier("a", "b", "c", {}));
}

}  // namespace

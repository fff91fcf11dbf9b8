// The choice of Qt's platform: a Wayland session runs the programs through
// XWayland when it is there; an explicit choice is kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "QtPlatformChoice.h"

namespace {

// Sets four environment variables from a table row, calls qt_platform::choose() and compares what
// QT_QPA_PLATFORM holds afterwards. In the rows a null pointer means an unset variable, which
// differs from an empty one. The fixture saves the variables before each case and restores them
// after it, so cases don't affect each other or the rest of the test program.
struct ChoiceCase {
	const char* name;
	const char* platform;
	const char* waylandDisplay;
	const char* display;
	const char* sessionType;
	const char* expected; // QT_QPA_PLATFORM afterwards, null for unset
};

const ChoiceCase kChoices[] = {
	{"X11SessionLeftToQt", nullptr, nullptr, ":0", "x11", nullptr},
	{"WaylandWithXWaylandRunsOnX", nullptr, "wayland-0", ":0", "wayland", "xcb"},
	{"WaylandSessionTypeAloneCounts", nullptr, nullptr, ":1", "wayland", "xcb"},
	{"WaylandWithoutXWaylandStaysWayland", nullptr, "wayland-0", nullptr, "wayland", nullptr},
	{"ExplicitWaylandIsKept", "wayland", "wayland-0", ":0", "wayland", "wayland"},
	{"ExplicitOffscreenIsKept", "offscreen", "wayland-0", ":0", "wayland", "offscreen"},
	{"EmptyPlatformCountsAsUnset", "", "wayland-0", ":0", nullptr, "xcb"},
};

// Null removes the variable; an empty string sets it to empty.
void SetOrUnset(const char* name, const char* value)
{
	if (value != nullptr)
		setenv(name, value, 1);
	else
		unsetenv(name);
}

class QtPlatformChoice : public testing::TestWithParam<ChoiceCase> {
protected:
	void SetUp() override
	{
		for (const char* name : kNames) {
			const char* value = getenv(name);
			// The flag keeps an unset variable apart from an empty one, as both give an empty
			// string here.
			fSaved.push_back({value != nullptr, value ? value : ""});
		}
	}
	void TearDown() override
	{
		// Relies on fSaved having the order of kNames.
		for (size_t i = 0; i < fSaved.size(); i++)
			SetOrUnset(kNames[i], fSaved[i].first ? fSaved[i].second.c_str() : nullptr);
	}

	static constexpr const char* kNames[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY",
		"XDG_SESSION_TYPE"};
	std::vector<std::pair<bool, std::string>> fSaved;
};

TEST_P(QtPlatformChoice, PicksThePlatform)
{
	const ChoiceCase& c = GetParam();
	SetOrUnset("QT_QPA_PLATFORM", c.platform);
	SetOrUnset("WAYLAND_DISPLAY", c.waylandDisplay);
	SetOrUnset("DISPLAY", c.display);
	SetOrUnset("XDG_SESSION_TYPE", c.sessionType);
	qt_platform::choose();
	const char* platform = getenv("QT_QPA_PLATFORM");
	// A variable left empty passes as unset too.
	if (c.expected == nullptr)
		EXPECT_TRUE(platform == nullptr || platform[0] == '\0') << platform;
	else
		EXPECT_STREQ(platform, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, QtPlatformChoice, testing::ValuesIn(kChoices),
	[](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

} // namespace

// The form's box: its launcher regions start the text editor, the date and
// time settings and the file manager on the people folder, or switch the
// window's view; moving over them highlights one at a time. Program starts
// are seen through a recording stand-in put in the programs' place.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BAlert.h"
#include "BBitmap.h"
#include "BEntry.h"
#include "ControlsTestSupport.h"
#include "EBox.h"
#include "EventQueries.h"
#include "InterfaceTesting.h"
#include "LauncherImage.h"
#include "TestEnvironment.h"

using namespace controls_test;

namespace {

BPoint Centre(BRect rect)
{
	return BPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

class LauncherBoxTest : public testing::Test {
protected:
	void SetUp() override
	{
		EnsureApplication();
		// The count makes a new folder for each test, so log lines and links of one test never
		// show up in another.
		fRoot = testenv::Root() + "/launcher-" + std::to_string(++sCount);
		fBin = fRoot + "/bin";
		fLog = fRoot + "/programs.log";
		std::filesystem::create_directories(fBin);
		fLogGuard = std::make_unique<EnvGuard>("AGENDO_PROGRAM_LOG", fLog.c_str());
		// The desktop's default applications as a plain desktop answers
		// them, from the files of the test home.
		// The system's folders are left out, so that no installed program
		// is ever started.
		for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
				 "GNOME_DESKTOP_SESSION_ID"})
			fDesktopGuards.push_back(std::make_unique<EnvGuard>(name, nullptr));
		const std::string system = fRoot + "/system";
		std::filesystem::create_directories(system + "/share/applications");
		std::filesystem::create_directories(system + "/xdg");
		fDesktopGuards.push_back(
			std::make_unique<EnvGuard>("XDG_DATA_DIRS", (system + "/share").c_str()));
		fDesktopGuards.push_back(
			std::make_unique<EnvGuard>("XDG_CONFIG_DIRS", (system + "/xdg").c_str()));
		StandIn("Tracker");
		// The file manager is set by its full path, so the people region works whatever PATH a
		// test sets.
		SetTrackerPath((fBin + "/Tracker").c_str());
		set_alert_test_hook([this](const char*, const char* text, const char*[3]) {
			fAlerts.push_back(text != nullptr ? text : "");
			return int32(0);
		});

		fWindow = new RecordingWindow(BRect(100, 100, 699, 399));
		// The box is one pixel larger than the window on each side, so its border lies outside the
		// view. Its own coordinates are therefore shifted: point (45, 25) of the box is (44, 24)
		// of the window, which is why the tests pass points through ConvertToParent.
		fBox = new EBox(fWindow->Bounds().InsetByCopy(-1, -1), nullptr, B_FOLLOW_ALL,
			B_WILL_DRAW | B_FRAME_EVENTS, B_PLAIN_BORDER);
		fWindow->AddChild(fBox);
		ShowAndSettle(fWindow);
	}

	void TearDown() override
	{
		CloseWindow(fWindow);
		// The hook holds a pointer to this fixture and must be gone before the fixture is.
		set_alert_test_hook(alert_test_hook());
		SetTrackerPath(nullptr);
		// The test home is shared by all tests, so a default editor left here would be found by
		// the next one.
		testenv::RemoveTree(testenv::Home() + "/.local/share/applications");
		testenv::RemoveTree(testenv::Home() + "/.config/mimeapps.list");
	}

	// A recording stand-in under the given program name.
	void StandIn(const char* name)
	{
		// The log lines begin with the name of the link, which is how one recorder stands for many
		// programs. Making a link that already exists throws, so each name may be used once per
		// folder.
		std::filesystem::create_symlink(AGENDO_PROGRAM_RECORDER, fBin + "/" + name);
	}

	// A desktop entry of the test home, made the default for plain text.
	void DefaultTextEditor(const std::string& exec)
	{
		const char* dataHome = getenv("XDG_DATA_HOME");
		const char* configHome = getenv("XDG_CONFIG_HOME");
		// A std::string must not be made from null, so both variables are checked before the paths
		// are built.
		ASSERT_NE(dataHome, nullptr);
		ASSERT_NE(configHome, nullptr);
		// The command goes into the entry as it stands, so a test can also pass one with broken
		// quoting.
		ASSERT_TRUE(testenv::WriteFile(std::string(dataHome) + "/applications/agendo-test-editor.desktop",
			"[Desktop Entry]\nType=Application\nName=Test editor\nExec=" + exec + "\n"));
		ASSERT_TRUE(testenv::WriteFile(std::string(configHome) + "/mimeapps.list",
			"[Default Applications]\ntext/plain=agendo-test-editor.desktop\n"));
	}

	// Clicks the centre of a hot rectangle.
	void ClickHot(int32 index)
	{
		// Hot rectangles are in the box's coordinates, while test_click takes the window's.
		BPoint where = fBox->ConvertToParent(Centre(EBox::HotRect(index)));
		test_click(fWindow, where);
		test_process_events();
	}

	// The lines the stand-ins wrote, once there are count of them (or
	// after a few seconds).
	std::vector<std::string> Starts(size_t count)
	{
		// Programs run on their own and may write late, so the log is read up to 100 times, 50
		// milliseconds apart, about five seconds in all. With a count of 0 the first reading is
		// returned at once.
		std::vector<std::string> lines;
		for (int i = 0; i < 100; i++) {
			lines.clear();
			std::string text = testenv::ReadFile(fLog);
			size_t start = 0;
			// Only lines closed by a newline are taken, so a line still being written waits for
			// the next reading.
			for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
				lines.push_back(text.substr(start, end - start));
			if (lines.size() >= count)
				break;
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		return lines;
	}

	static int sCount;
	std::string fRoot;
	std::string fBin;
	std::string fLog;
	std::unique_ptr<EnvGuard> fLogGuard;
	std::vector<std::unique_ptr<EnvGuard>> fDesktopGuards;
	std::vector<std::string> fAlerts;
	RecordingWindow* fWindow = nullptr;
	EBox* fBox = nullptr;
};

int LauncherBoxTest::sCount = 0;

TEST_F(LauncherBoxTest, ThePeopleRegionOpensThePeopleFolderMadeWhenMissing)
{
	const std::string people = testenv::Home() + "/people";
	// The folder is removed first so that the click itself has to make it.
	testenv::RemoveTree(people);
	ClickHot(2);
	// A log line is the program's name followed by its arguments, with tabs between them.
	EXPECT_EQ(Starts(1), std::vector<std::string>{"Tracker\t" + people});
	EXPECT_TRUE(std::filesystem::is_directory(people));
	EXPECT_TRUE(fAlerts.empty());
}

TEST_F(LauncherBoxTest, TheCalendarRegionSwitchesTheWindowsView)
{
	ClickHot(3);
	EXPECT_EQ(fWindow->Received(EBOX_SWITCH_VIEW).size(), 1u);
	EXPECT_TRUE(Starts(0).empty());
	// Outside every region a click does nothing.
	test_click(fWindow, fBox->ConvertToParent(BPoint(66, 5)));
	test_click(fWindow, fBox->ConvertToParent(BPoint(300, 200)));
	test_process_events();
	// Received still holds the message of the first click, so a count of 1 means the two clicks
	// outside added none.
	EXPECT_EQ(fWindow->Received(EBOX_SWITCH_VIEW).size(), 1u);
	EXPECT_TRUE(Starts(0).empty());
}

TEST_F(LauncherBoxTest, TheTextEditorIsTheDesktopsDefaultStartedThroughItsEntry)
{
	EnvGuard path("PATH", (fBin + ":/usr/bin:/bin").c_str());
	StandIn("agendo-test-editor");
	// %F stands for the files to open. A click passes none, so it must vanish and not arrive as an
	// argument, as the expected line shows.
	DefaultTextEditor("agendo-test-editor --new-window %F");
	ClickHot(0);
	EXPECT_EQ(Starts(1), std::vector<std::string>{"agendo-test-editor\t--new-window"});
	EXPECT_TRUE(fAlerts.empty());
}

TEST_F(LauncherBoxTest, TheTextEditorRegionWinsWhereItOverlapsThePeopleRegion)
{
	EnvGuard path("PATH", (fBin + ":/usr/bin:/bin").c_str());
	StandIn("agendo-test-editor");
	DefaultTextEditor("agendo-test-editor");
	const BPoint both(45, 25);
	// The test means something only where the two rectangles overlap, so this is made sure of
	// before the click.
	ASSERT_TRUE(EBox::HotRect(0).Contains(both));
	ASSERT_TRUE(EBox::HotRect(2).Contains(both));
	test_click(fWindow, fBox->ConvertToParent(both));
	test_process_events();
	EXPECT_EQ(Starts(1), std::vector<std::string>{"agendo-test-editor"});
}

TEST_F(LauncherBoxTest, WithoutATextEditorAnAlertSaysSo)
{
	struct Case {
		const char* name;
		const char* exec;	// null: no default at all
	};
	// The case without a default has to come first, as the later ones leave their desktop entry in
	// place until TearDown. In the last case the quote is never closed; its program does exist, so
	// only the command line can be the cause.
	const Case cases[] = {
		{"no default application", nullptr},
		{"a default whose program is missing", "agendo-no-such-editor %U"},
		{"a default with a broken command line", "\"agendo-test-editor"},
	};
	EnvGuard path("PATH", (fBin + ":/usr/bin:/bin").c_str());
	StandIn("agendo-test-editor");
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// Cleared for each case, so the single alert expected below is this case's own.
		fAlerts.clear();
		if (c.exec != nullptr)
			DefaultTextEditor(c.exec);
		ClickHot(0);
		test_process_events();
		ASSERT_EQ(fAlerts.size(), 1u);
		EXPECT_EQ(fAlerts[0], kTextEditorMissing);
		EXPECT_TRUE(Starts(0).empty());
	}
}

TEST_F(LauncherBoxTest, TheTimeSettingsAreTheFirstSettingsProgramThatExists)
{
	struct Case {
		const char* name;
		std::vector<const char*> installed;
		const char* expected;
	};
	// The first three rows also install a program that ranks lower, so they check the order of the
	// search as well as the arguments. For example, kcmshell5 must win over time-admin.
	const Case cases[] = {
		{"GNOME", {"gnome-control-center", "kcmshell5"}, "gnome-control-center\tdatetime"},
		{"Plasma", {"systemsettings", "cinnamon-settings"}, "systemsettings\tkcm_clock"},
		{"Plasma 5", {"kcmshell5", "time-admin"}, "kcmshell5\tclock"},
		{"Cinnamon", {"cinnamon-settings"}, "cinnamon-settings\tcalendar"},
		{"system tools", {"time-admin"}, "time-admin"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// The loop variable is a reference into the array, so its distance from the start is the
		// row's index and gives each row its own folder.
		const std::string bin = fRoot + "/bin-" + std::to_string(&c - cases);
		std::filesystem::create_directories(bin);
		for (const char* program : c.installed)
			std::filesystem::create_symlink(AGENDO_PROGRAM_RECORDER, bin + "/" + program);
		// PATH holds nothing but this row's folder, so settings programs installed on the machine
		// cannot be found.
		EnvGuard path("PATH", bin.c_str());
		// With the old log still there, Starts(1) would return at once with the line of the row
		// before.
		testenv::RemoveTree(fLog);
		ClickHot(1);
		EXPECT_EQ(Starts(1), std::vector<std::string>{c.expected});
		EXPECT_TRUE(fAlerts.empty());
	}
}

TEST_F(LauncherBoxTest, WithoutTimeSettingsAnAlertSaysSo)
{
	EnvGuard path("PATH", fBin.c_str());
	ClickHot(1);
	ASSERT_EQ(fAlerts.size(), 1u);
	EXPECT_EQ(fAlerts[0], kTimeSettingsMissing);
	EXPECT_TRUE(Starts(0).empty());
}

TEST_F(LauncherBoxTest, MovingTheMouseHighlightsOneRegionAtATime)
{
	struct Step {
		BPoint where;
		int32 highlighted;	// hot rectangle index, or -1 for none
	};
	// The steps build on each other and must stay in this order. Moving off the launcher keeps the
	// last highlight, as at (200, 40), while a place inside it that belongs to no region clears
	// it, as at (66, 5).
	const Step steps[] = {
		{BPoint(50, 24), 0},	// editor over people
		{BPoint(30, 45), 2},
		{BPoint(31, 46), 2},	// within 3 pixels: ignored
		{BPoint(45, 66), 1},
		{BPoint(10, 40), 3},
		{BPoint(66, 5), -1},	// in the box, on no region
		{BPoint(12, 33), 3},
		{BPoint(200, 40), 3},	// right of the launcher: ignored
		{BPoint(10, 120), 3},	// below it: ignored
		{BPoint(60, 78), -1},
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(testing::Message() << step.where.x << ", " << step.where.y);
		test_mouse_moved(fWindow, fBox->ConvertToParent(step.where));
		test_process_events();
		// No highlight is told by the small rectangle (2, 2, 3, 3) and not by an empty one; the
		// painting test below passes the same one to Highlight to clear it.
		BRect expected = step.highlighted >= 0 ? EBox::HotRect(step.highlighted)
			: BRect(2, 2, 3, 3);
		EXPECT_EQ(fBox->Highlighted(), expected);
	}
}

TEST_F(LauncherBoxTest, AHighlightPaintsOnlyItsRegion)
{
	// The image's corner in window coordinates, added to each x and y below because the bitmaps
	// show the whole window.
	const BPoint origin = fBox->ConvertToParent(EBox::ImageOrigin());
	// This has to be taken before the highlight, as the later pictures are compared with it.
	std::unique_ptr<BBitmap> plain(test_render_window(fWindow));
	fBox->Highlight(EBox::HotRect(2));
	test_process_events();
	std::unique_ptr<BBitmap> lit(test_render_window(fWindow));
	ASSERT_NE(plain, nullptr);
	ASSERT_NE(lit, nullptr);
	uint8 pixels[kLauncherWidth * kLauncherHeight];
	uint8 regions[kLauncherWidth * kLauncherHeight];
	BuildLauncherImage(pixels, regions);
	int changedInside = 0, changedOutside = 0;
	for (int32 y = 0; y < kLauncherHeight; y++)
		for (int32 x = 0; x < kLauncherWidth; x++) {
			rgb_color a = plain->ColorAt(int32(origin.x) + x, int32(origin.y) + y);
			rgb_color b = lit->ColorAt(int32(origin.x) + x, int32(origin.y) + y);
			bool changed = a.red != b.red || a.green != b.green || a.blue != b.blue;
			if (!changed)
				continue;
			// The region map holds one byte per pixel, row after row. It is used instead of the
			// hot rectangle because rectangles overlap: people and text editor share (45, 25), and
			// a highlight may change only the pixels of its own region.
			if (regions[y * kLauncherWidth + x] == LAUNCHER_PEOPLE)
				changedInside++;
			else
				changedOutside++;
		}
	// More than 100 changed pixels rule out a highlight that hardly shows, while outside the
	// region not a single one may differ.
	EXPECT_GT(changedInside, 100);
	EXPECT_EQ(changedOutside, 0);
	// The same rectangle again changes nothing; another clears it.
	fBox->Highlight(EBox::HotRect(2));
	EXPECT_EQ(fBox->Highlighted(), EBox::HotRect(2));
	fBox->Highlight(BRect(2, 2, 3, 3));
	test_process_events();
	std::unique_ptr<BBitmap> cleared(test_render_window(fWindow));
	// One image pixel compared with the first picture shows that clearing brings back the plain
	// colour.
	rgb_color a = plain->ColorAt(int32(origin.x) + 30, int32(origin.y) + 35);
	rgb_color b = cleared->ColorAt(int32(origin.x) + 30, int32(origin.y) + 35);
	EXPECT_TRUE(ColorsMatchExactly(a, b));
}

TEST_F(LauncherBoxTest, TheImageUsesTheReplacedIndicesAndTheTriangle)
{
	uint8 pixels[kLauncherWidth * kLauncherHeight];
	uint8 regions[kLauncherWidth * kLauncherHeight];
	BuildLauncherImage(pixels, regions);
	// Each launcher has pixels of its own.
	for (uint8 region : {LAUNCHER_TEXT_EDITOR, LAUNCHER_TIME_SETTINGS, LAUNCHER_PEOPLE,
			 LAUNCHER_OVERVIEW})
		EXPECT_NE(std::count(regions, regions + sizeof(regions), region), 0) << int(region);
	// The replacement works in place on the pixels, so the counts below look at the changed image.
	// Both arrays hold single bytes, so sizeof is also the number of pixels.
	ReplaceLauncherIndices(pixels, sizeof(pixels));
	for (uint8 replaced : {96, 250, 227, 73, 93})
		EXPECT_EQ(std::count(pixels, pixels + sizeof(pixels), replaced), 0) << int(replaced);
	for (uint8 used : {26, 63, 27, 30, 31})
		EXPECT_NE(std::count(pixels, pixels + sizeof(pixels), used), 0) << int(used);

	std::unique_ptr<BBitmap> shot(test_render_window(fWindow));
	// The point is given in the box's coordinates and must show the triangle's colour exactly, so
	// a blended edge pixel would fail.
	BPoint tip = fBox->ConvertToParent(BPoint(8, 52));
	EXPECT_TRUE(ColorsMatchExactly(make_color(60, 60, 220),
		shot->ColorAt(int32(tip.x), int32(tip.y))));
}

// The launcher, plain and with each region highlighted, for a look with
// one's own eyes.
TEST_F(LauncherBoxTest, Renderings)
{
	// BRect edges are inclusive, so the window is 450 by 90 pixels: five columns of 90, each with
	// a box 86 wide and a gap of 4.
	RecordingWindow* window = new RecordingWindow(BRect(100, 100, 100 + 5 * 90 - 1, 189));
	std::vector<EBox*> boxes;
	for (int i = 0; i < 5; i++) {
		EBox* box = new EBox(BRect(i * 90, 0, i * 90 + 85, 89), nullptr, B_FOLLOW_NONE,
			B_WILL_DRAW, B_PLAIN_BORDER);
		window->AddChild(box);
		boxes.push_back(box);
	}
	ShowAndSettle(window);
	// The first box stays plain, and box i shows region i - 1 highlighted.
	for (int i = 1; i < 5; i++)
		boxes[i]->Highlight(EBox::HotRect(i - 1));
	RenderToFile(window, "launcher.png");
	// TearDown closes only fWindow, so this extra window has to be closed here.
	CloseWindow(window);
}

} // namespace

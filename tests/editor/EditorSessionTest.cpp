// The Agendo program on a private X display, driven as a user drives it:
// real pointer and key events through xdotool. A new event typed, an alarm
// chosen and saved through the save panel; the menus opened; the overview
// and back; the date format; the queries in Tracker; a second Agendo handing
// its file to the first; the second-to-last window closing without quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BDeskbar.h"
#include "BEntry.h"
#include "BFile.h"
#include "BMimeType.h"
#include "EventType.h"
#include "entry_ref.h"
#include "Datum.h"
#include "BNode.h"
#include "Clock.h"
#include "EventFile.h"
#include "EventFixture.h"
#include "OverviewFixture.h"
#include "SharedSettings.h"
#include "TestEnvironment.h"
#include "XSession.h"

namespace {

struct Place {
	int x = 0, y = 0;
};

class EditorSessionTest : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string missing = XSession::MissingPrograms(false);
		if (!missing.empty())
			GTEST_SKIP() << "not installed: " << missing;
		if (fSession.Run({"xdotool", "--version"}) != 0 || fSession.Run({"import", "-version"}) != 0)
			GTEST_SKIP() << "xdotool or import (imagemagick) is missing";
		ResetFixtureFolders();
		std::string error;
		ASSERT_TRUE(fSession.Start(false, &error, "1024x768x24")) << error;
		fAgendo = testenv::BinDir() + "/Agendo";
	}
	void TearDown() override
	{
		fSession.EndProgram(&fEditor);
		fSession.Stop();
	}

	std::string Xdo(const std::vector<std::string>& args)
	{
		std::vector<std::string> argv{"xdotool"};
		argv.insert(argv.end(), args.begin(), args.end());
		std::string out;
		fSession.Run(argv, &out);
		return out;
	}
	// The visible windows of that exact name.
	std::vector<std::string> Windows(const std::string& name, bool visible = true)
	{
		std::vector<std::string> args{"search"};
		if (visible)
			args.push_back("--onlyvisible");
		args.insert(args.end(), {"--name", "^" + name + "$"});
		std::istringstream ids(Xdo(args));
		std::vector<std::string> found;
		for (std::string id; ids >> id;)
			found.push_back(id);
		return found;
	}
	// The names of every window, for failure messages.
	std::string AllNames()
	{
		std::istringstream ids(Xdo({"search", "--onlyvisible", "--name", ".*"}));
		std::string names;
		for (std::string id; ids >> id;)
			names += "[" + Xdo({"getwindowname", id}) + "]";
		return names;
	}
	std::string WaitWindow(const std::string& name)
	{
		std::vector<std::string> found;
		WaitFor([&] { return !(found = Windows(name)).empty(); }, 20000);
		return found.empty() ? std::string() : found.front();
	}
	Place Where(const std::string& id)
	{
		Place p;
		std::istringstream in(Xdo({"getwindowgeometry", "--shell", id}));
		for (std::string line; std::getline(in, line);) {
			if (line.rfind("X=", 0) == 0)
				p.x = atoi(line.c_str() + 2);
			if (line.rfind("Y=", 0) == 0)
				p.y = atoi(line.c_str() + 2);
		}
		return p;
	}
	// A click at a point of the window.
	void Click(const Place& window, int x, int y)
	{
		Xdo({"mousemove", std::to_string(window.x + x), std::to_string(window.y + y)});
		Xdo({"click", "1"});
		Pause(250);
	}
	// Gives the window the keyboard (there is no window manager to do it).
	void Focus(const std::string& id)
	{
		Xdo({"windowfocus", "--sync", id});
		Pause(200);
	}
	void Keys(const std::vector<std::string>& keys)
	{
		for (const std::string& key : keys) {
			Xdo({"key", key});
			Pause(120);
		}
	}
	void Pause(int ms) { fSession.Run({"sleep", std::to_string(ms / 1000.0)}); }
	// The screen around the window (with what drops out of it) as a picture.
	void Shot(const Place& window, const char* name, int width = 579, int height = 309)
	{
		Pause(300);
		char crop[64];
		snprintf(crop, sizeof(crop), "%dx%d+%d+%d", width, height, std::max(0, window.x - 4),
			std::max(0, window.y - 4));
		EXPECT_EQ(fSession.Run({"import", "-display", fSession.Display(), "-window", "root",
					  "-crop", crop, OutputPath(name)}),
			0) << name;
	}
	// The shared one-button alert (such as "no Event-Daemon running", which
	// every new window shows while no watcher is in the tray), answered.
	void DismissWatcherAlert()
	{
		const std::string alert = WaitWindow("AgendoInfo");
		ASSERT_FALSE(alert.empty());
		// A key that comes before the alert has the keyboard is lost: again.
		for (int i = 0; i < 4; i++) {
			Focus(alert);
			Keys({"Return"});
			if (WaitFor([&] {
					const std::vector<std::string> left = Windows("AgendoInfo");
					return std::find(left.begin(), left.end(), alert) == left.end();
				}, 2000))
				break;
		}
	}
	void StartEditor(const std::vector<std::string>& args = {})
	{
		std::vector<std::string> argv{fAgendo};
		argv.insert(argv.end(), args.begin(), args.end());
		fEditor = fSession.Launch(argv);
		ASSERT_GT(fEditor, 0);
	}

	// Answers every shared one-button alert that is shown.
	// A visible window named after the program (an alert without a title).
	std::string Untitled()
	{
		std::istringstream ids(Xdo({"search", "--onlyvisible", "--name", ".*"}));
		for (std::string id; ids >> id;)
			if (Xdo({"getwindowname", id}) == "Agendo\n")
				return id;
		return std::string();
	}
	// Answers that many of them, each waited for, by a click on its button
	// (alerts shown at once lie on each other; the top one has the
	// keyboard's and the pointer's turn), then any left.
	void DismissWatcherAlerts(int count = 1)
	{
		for (int i = 0; i < count + 4; i++) {
			std::vector<std::string> shown;
			if (i < count)
				WaitFor([&] { return !(shown = Windows("AgendoInfo")).empty(); }, 20000);
			else if ((shown = Windows("AgendoInfo")).empty())
				break;
			if (shown.empty())
				break;
			const Place at = Where(shown.back());
			const Place size = Size(shown.back());
			Click(at, size.x - 52, size.y - 24);
			Pause(300);
		}
	}
	// The size of a window.
	Place Size(const std::string& id)
	{
		Place p;
		std::istringstream in(Xdo({"getwindowgeometry", "--shell", id}));
		for (std::string line; std::getline(in, line);) {
			if (line.rfind("WIDTH=", 0) == 0)
				p.x = atoi(line.c_str() + 6);
			if (line.rfind("HEIGHT=", 0) == 0)
				p.y = atoi(line.c_str() + 7);
		}
		return p;
	}
	// The middles of the buttons in an alert's bottom row, left to right
	// (found on the screen: stretches that differ from the alert's ground),
	// relative to the alert.
	std::vector<Place> AlertButtons(const Place& at, const Place& size)
	{
		std::vector<Place> buttons;
		Screenshot shot;
		if (!fSession.Capture(&shot))
			return buttons;
		auto pixel = [&](int x, int y) {
			return &shot.rgb[size_t((at.y + y) * shot.width + at.x + x) * 3];
		};
		for (int row = std::max(0, size.y - 50); row < size.y - 4; row++) {
			const unsigned char* ground = pixel(2, row);
			std::vector<Place> found;
			int start = -1;
			for (int x = 0; x <= size.x; x++) {
				bool differs = false;
				if (x < size.x) {
					const unsigned char* p = pixel(x, row);
					for (int c = 0; c < 3; c++)
						differs = differs || std::abs(p[c] - ground[c]) > 3;
				}
				if (differs && start < 0)
					start = x;
				if (!differs && start >= 0) {
					if (x - start >= 40)
						found.push_back(Place{(start + x) / 2, row + 10});
					start = -1;
				}
			}
			if (found.size() >= 2)
				return found;
		}
		return buttons;
	}

	XSession fSession;
	std::string fAgendo;
	pid_t fEditor = -1;
};

std::string SummaryOf(const std::string& path)
{
	char text[256] = "";
	BNode(path.c_str()).ReadAttr(EVENT_ATTR_SUMMARY, B_STRING_TYPE, 0, text, sizeof(text) - 1);
	return text;
}

std::vector<std::string> AttributeNames(const std::string& path)
{
	std::vector<std::string> names;
	BNode node(path.c_str());
	char name[B_ATTR_NAME_LENGTH];
	while (node.GetNextAttrName(name) == B_OK)
		names.push_back(name);
	std::sort(names.begin(), names.end());
	return names;
}

TEST_F(EditorSessionTest, ANewEventIsTypedSavedAndTheMenusAndOverviewWork)
{
	// The overview's events, and a fixed day to show them on.
	PrepareEditorSettings();
	testenv::WriteFile(testenv::Home() + "/.config/Agendo/Vigilo_settings", "");
	// The rule events' alarms lie in the past: no missed-alarm list at start.
	SetWarningState(false);
	MakeRuleEvent("Christmas", "YM1 12 D1 24 18:00  #", LocalTime(2020, 12, 24, 18));
	MakeRuleEvent("Gym", "W1 MO WE FR 08:15  #", LocalTime(2027, 1, 4, 8, 15), 0, "Hall");
	MakeEvent({.name = "Dentist", .alarm = "PT15M", .start = LocalTime(2027, 12, 15, 14)});
	setenv("AGENDO_CLOCK_START", std::to_string(LocalTime(2027, 12, 15, 10)).c_str(), 1);
	StartEditor();
	const std::string id = WaitWindow("New Event");
	ASSERT_FALSE(id.empty());
	DismissWatcherAlert();
	const Place w = Where(id);
	Shot(w, "session-new-event.png");

	// The summary typed, the alarm "1 Hour" chosen from its menu.
	Click(w, 364, 71);
	Keys({"ctrl+a"});
	Xdo({"type", "--delay", "30", "Team lunch"});
	Click(w, 495, 41);
	Shot(w, "session-alarm-menu.png", 579, 330);
	Click(w, 489, 62 + 22 * 5);
	Pause(800);
	Shot(w, "session-typed.png");

	// Saved through the panel, which proposes the summary in ~/events.
	Focus(id);
	Keys({"ctrl+s"});
	ASSERT_FALSE(WaitWindow("Save").empty()) << AllNames();
	Keys({"Return"});
	const std::string saved = EventsFolder() + "/Team lunch";
	ASSERT_TRUE(WaitFor([&] { return AttrSize(saved, EVENT_ATTR_TSTART) == 4; }, 10000));
	ASSERT_FALSE(WaitWindow("Team lunch").empty());
	const std::vector<std::string> want{"BEOS:TYPE", "EVENT:Alarm", "EVENT:Categorie",
		"EVENT:Description", "EVENT:Extd", "EVENT:Group", "EVENT:Location", "EVENT:Summary",
		"EVENT:tEnd", "EVENT:tStart"};
	EXPECT_EQ(AttributeNames(saved), want);
	std::string alarm;
	EXPECT_EQ(fSession.Run({testenv::BinDir() + "/catattr", EVENT_ATTR_ALARM, saved}, &alarm), 0);
	EXPECT_NE(alarm.find("PT1H"), std::string::npos) << alarm;
	std::string summary;
	fSession.Run({testenv::BinDir() + "/catattr", EVENT_ATTR_SUMMARY, saved}, &summary);
	EXPECT_NE(summary.find("Team lunch"), std::string::npos) << summary;

	// Each menu open.
	const std::pair<int, const char*> menus[] = {{20, "editor-menu-file.png"},
		{57, "editor-menu-edit.png"}, {112, "editor-menu-attributes.png"}};
	for (const auto& menu : menus) {
		Click(w, menu.first, 8);
		Shot(w, menu.second);
		Keys({"Escape"});
	}
	// The submenus of Attributes: the queries and the date format.
	Click(w, 112, 8);
	Keys({"Down", "Right"});
	Shot(w, "editor-menu-open-query.png");
	Keys({"Escape", "Escape", "Escape"});
	Click(w, 112, 8);
	Keys({"Up", "Right"});
	Shot(w, "editor-menu-date-format.png");
	// "MDY": the stored order follows.
	Keys({"Down", "Return"});
	EXPECT_TRUE(WaitFor([&] { return GetGlobalDateFormat() == 1; }, 5000));
	Shot(w, "session-date-mdy.png");

	// The overview through the launcher's corner, its modes, and back.
	Click(w, 12, 80);
	Shot(w, "session-overview-day.png");
	Click(w, 17, 152);
	Shot(w, "session-overview-month.png");
	Click(w, 17, 173);
	Shot(w, "session-overview-week.png");
	Click(w, 12, 80);
	Shot(w, "session-form-again.png");

	// The warn query opens in Tracker's query window.
	Click(w, 112, 8);
	Keys({"Down", "Right", "Return"});
	EXPECT_FALSE(WaitWindow(".*Ev_Warn.*").empty());
}

TEST_F(EditorSessionTest, ASecondAgendoHandsItsFileToTheFirst)
{
	const std::string first = MakeEvent({.name = "Dentist", .alarm = "PT15M",
		.start = LocalTime(2027, 12, 15, 14)});
	const std::string second = MakeEvent({.name = "Board", .alarm = "PT15M",
		.start = LocalTime(2027, 12, 16, 9)});
	StartEditor({first});
	ASSERT_FALSE(WaitWindow("Dentist").empty());
	DismissWatcherAlert();
	ASSERT_EQ(Windows("Agendo", false).size(), 1u);

	// A second start ends at once; the running one opens the file.
	EXPECT_EQ(fSession.Run({fAgendo, second}), 0);
	ASSERT_FALSE(WaitWindow("Board").empty());
	DismissWatcherAlert();
	EXPECT_EQ(Windows("Agendo", false).size(), 1u);
	EXPECT_FALSE(fSession.Ended(fEditor));
	// The same file again: still one window for it.
	EXPECT_EQ(fSession.Run({fAgendo, second}), 0);
	Pause(1000);
	EXPECT_EQ(Windows("Board").size(), 1u);
	EXPECT_TRUE(Windows("AgendoInfo").empty());

	// A missing file is reported; the program goes on.
	std::string out;
	EXPECT_EQ(fSession.Run({fAgendo, testenv::Home() + "/nothing-here"}), 0);
	ASSERT_FALSE(WaitWindow("AgendoInfo").empty());
	DismissWatcherAlert();

	// The second-to-last window closes without quitting; the last quits.
	ASSERT_EQ(Windows("Board").size(), 1u);
	Focus(Windows("Board").front());
	Keys({"ctrl+q"});
	EXPECT_TRUE(WaitFor([&] { return Windows("Board").empty(); }, 10000)) << AllNames();
	Pause(500);
	EXPECT_FALSE(fSession.Ended(fEditor));
	ASSERT_EQ(Windows("Dentist").size(), 1u);
	Focus(Windows("Dentist").front());
	Keys({"ctrl+q"});
	int status = -1;
	EXPECT_TRUE(WaitFor([&] { return fSession.Ended(fEditor, &status); }, 10000));
	EXPECT_EQ(status, 0);
	fEditor = -1;
}

// With the watcher absent, an alarm missed yesterday: the editor's start
// marks the event and opens "Ev_Warn"; at the watcher's next start the
// tray's count is red.
TEST_F(EditorSessionTest, AMissedAlarmFoundAtStartTurnsTheTrayCountRed)
{
	if (!XSession::MissingPrograms(true).empty())
		GTEST_SKIP() << "not installed: " << XSession::MissingPrograms(true);
	fSession.Stop();
	std::string error;
	ASSERT_TRUE(fSession.Start(true, &error, "1024x768x24")) << error;
	const int64 now = real_time_clock();
	const std::string missed = MakeEvent({.name = "Yesterday", .alarm = "PT15M",
		.start = now - 86400, .warn = "wait"});
	StartEditor();
	const std::string id = WaitWindow("New Event");
	ASSERT_FALSE(id.empty());
	DismissWatcherAlert();
	EXPECT_TRUE(WaitFor([&] { return WarnOf(missed) == "OOPS"; }, 10000));
	EXPECT_TRUE(HasOwnIcons(missed));
	EXPECT_FALSE(WaitWindow(".*Ev_Warn.*").empty()) << AllNames();
	// An alert whose answer came before it had the keyboard is still there.
	for (int i = 0; i < 5 && !Windows("AgendoInfo").empty(); i++)
		DismissWatcherAlert();
	Focus(id);
	Keys({"ctrl+q"});
	int status = -1;
	const bool ended = WaitFor([&] { return fSession.Ended(fEditor, &status); }, 10000);
	if (!ended)
		Shot(Place(), "session-not-ended.png", 1024, 768);
	ASSERT_TRUE(ended) << AllNames();
	fEditor = -1;

	ASSERT_EQ(fSession.Run({testenv::BinDir() + "/Vigilbar"}), 0);
	const rgb_color missedRed = {230, 10, 10, 255};
	Screenshot shot;
	auto redInTray = [&] {
		if (!fSession.Capture(&shot))
			return false;
		int count = 0;
		for (int y = 0; y < std::min(shot.height, 40); y++)
			for (int x = 0; x < shot.width; x++) {
				const unsigned char* p = &shot.rgb[size_t(y * shot.width + x) * 3];
				if (std::abs(p[0] - missedRed.red) <= 20 && std::abs(p[1] - missedRed.green) <= 20
					&& std::abs(p[2] - missedRed.blue) <= 20)
					count++;
			}
		return count > 4;
	};
	EXPECT_TRUE(WaitFor(redInTray, 20000));
	fSession.Run({"import", "-display", fSession.Display(), "-window", "root", "-crop",
		"400x40+0+0", OutputPath("session-tray-missed.png")});
	// The tray item ends with its display; its removal is the watcher's own test.
}

// Closing a window with unsaved changes asks " Save before quitting?";
// each answer, clicked on the alert, does what it says: Cancel keeps the
// window and the file, Save writes the file and closes the window (the
// program goes on with its other window), Quit closes without saving and,
// for the last window, ends the program.
TEST_F(EditorSessionTest, ClosingWithUnsavedChangesAsksAndEachAnswerDoesWhatItSays)
{
	const std::string dentist = MakeEvent({.name = "Dentist", .alarm = "PT15M",
		.start = LocalTime(2027, 12, 15, 14)});
	const std::string board = MakeEvent({.name = "Board", .alarm = "PT15M",
		.start = LocalTime(2027, 12, 16, 9)});
	StartEditor({dentist, board});
	const std::string dentistId = WaitWindow("Dentist");
	const std::string boardId = WaitWindow("Board");
	ASSERT_FALSE(dentistId.empty());
	ASSERT_FALSE(boardId.empty());
	DismissWatcherAlerts(2);

	// Types a new summary, asks to close, and clicks the answer (0 Cancel,
	// 1 Quit, 2 Save).
	auto closeAnswering = [&](const std::string& id, const std::string& summary, int answer,
							  const char* shot) {
		const Place w = Where(id);
		Focus(id);
		Click(w, 364, 71);
		Keys({"ctrl+a"});
		Xdo({"type", "--delay", "30", summary});
		Pause(300);
		// File > Quit.
		Click(w, 20, 8);
		Click(w, 46, 167);
		// An untitled alert shows the program's name, which a search by
		// name does not see: looked for among all visible windows.
		std::string alert;
		WaitFor([&] { return !(alert = Untitled()).empty(); }, 10000);
		ASSERT_FALSE(alert.empty()) << "no question: " << AllNames();
		const Place at = Where(alert);
		const Place size = Size(alert);
		Pause(300);
		Shot(at, shot, size.x + 8, size.y + 8);
		std::vector<Place> buttons = AlertButtons(at, size);
		ASSERT_EQ(buttons.size(), 3u) << "the buttons of the question were not found";
		Click(at, buttons[answer].x, buttons[answer].y);
		EXPECT_TRUE(WaitFor([&] { return Untitled().empty(); }, 5000)) << AllNames();
	};

	// Cancel: the window stays and its file is as it was.
	closeAnswering(boardId, "Board moved", 0, "session-close-question.png");
	Pause(500);
	EXPECT_EQ(Windows("Board").size(), 1u);
	EXPECT_EQ(SummaryOf(board), "Board");
	EXPECT_FALSE(fSession.Ended(fEditor));
	// Save: the file has the change, the window closes, the program goes on.
	closeAnswering(boardId, "Board moved", 2, "session-close-question-again.png");
	EXPECT_TRUE(WaitFor([&] { return SummaryOf(board) == "Board moved"; }, 5000))
		<< SummaryOf(board);
	EXPECT_TRUE(WaitFor([&] { return Windows("Board moved").empty() && Windows("Board").empty(); },
		5000)) << AllNames();
	Pause(500);
	EXPECT_FALSE(fSession.Ended(fEditor));
	// Quit: nothing is written and the last window ends the program.
	closeAnswering(dentistId, "Dentist moved", 1, "session-close-question-last.png");
	int status = -1;
	EXPECT_TRUE(WaitFor([&] { return fSession.Ended(fEditor, &status); }, 10000)) << AllNames();
	EXPECT_EQ(status, 0);
	fEditor = -1;
	EXPECT_EQ(SummaryOf(dentist), "Dentist");
}

// "Launch Watcher" starts the watcher when the tray has none; once the
// tray holds it, the command of another window starts no second one.
TEST_F(EditorSessionTest, LaunchWatcherStartsTheWatcherOnlyWhenTheTrayHasNone)
{
	if (!XSession::MissingPrograms(true).empty())
		GTEST_SKIP() << "not installed: " << XSession::MissingPrograms(true);
	fSession.Stop();
	std::string error;
	ASSERT_TRUE(fSession.Start(true, &error, "1024x768x24")) << error;
	// A fresh home: the editor finds the watcher of its build by itself.
	entry_ref hint;
	EXPECT_NE(BMimeType(WATCHER_SIGNATURE).GetAppHint(&hint), B_OK) << "a hint is stored";
	ASSERT_FALSE(BDeskbar().HasItem("Vigilbar"));

	StartEditor();
	const std::string first = WaitWindow("New Event");
	ASSERT_FALSE(first.empty());
	DismissWatcherAlerts();
	Focus(first);
	Keys({"ctrl+n"});
	ASSERT_TRUE(WaitFor([&] { return Windows("New Event").size() == 2; }, 10000)) << AllNames();
	DismissWatcherAlerts();
	std::vector<std::string> both = Windows("New Event");
	const std::string second = both[0] == first ? both[1] : both[0];

	// File > Launch Watcher in the first window.
	const Place w = Where(first);
	Focus(first);
	Click(w, 20, 8);
	Click(w, 80, 119);
	EXPECT_TRUE(WaitFor([] { return BDeskbar().HasItem("Vigilbar"); }, 20000))
		<< "the watcher did not come into the tray";

	// The same command in the other window, made before: no second watcher
	// (which would say "oops is running").
	const Place v = Where(second);
	Focus(second);
	Click(v, 20, 8);
	Shot(v, "session-launch-watcher-again.png");
	Click(v, 80, 119);
	EXPECT_FALSE(WaitFor([&] { return !Windows(".*oops.*").empty(); }, 4000)) << AllNames();
	EXPECT_TRUE(BDeskbar().HasItem("Vigilbar"));
	BDeskbar().RemoveItem("Vigilbar");
	WaitFor([] { return !BDeskbar().HasItem("Vigilbar"); }, 10000);
}

// Every closing window tells the running programs, with its file when it
// has one.
TEST_F(EditorSessionTest, AClosingWindowBroadcastsItsClose)
{
	const std::string log = testenv::Root() + "/broadcasts.log";
	setenv("AGENDO_BROADCAST_LOG", log.c_str(), 1);
	pid_t recorder = fSession.Launch({AGENDO_BROADCAST_RECORDER});
	ASSERT_GT(recorder, 0);
	ASSERT_TRUE(WaitFor([&] { return testenv::ReadFile(log) == "ready\n"; }, 10000));
	const std::string dentist = MakeEvent({.name = "Dentist", .alarm = "PT15M",
		.start = LocalTime(2027, 12, 15, 14)});
	StartEditor({dentist});
	const std::string id = WaitWindow("Dentist");
	ASSERT_FALSE(id.empty());
	DismissWatcherAlerts();
	Focus(id);
	Keys({"ctrl+n"});
	const std::string fresh = WaitWindow("New Event");
	ASSERT_FALSE(fresh.empty());
	DismissWatcherAlerts();
	// File > Quit in each: the new window first, then the last.
	for (const std::string& window : {fresh, id}) {
		const Place w = Where(window);
		Focus(window);
		Click(w, 20, 8);
		Click(w, 46, 167);
		EXPECT_TRUE(WaitFor([&] {
			const std::vector<std::string> shown = Windows(".*");
			return std::find(shown.begin(), shown.end(), window) == shown.end();
		}, 5000)) << AllNames();
	}
	int status = -1;
	EXPECT_TRUE(WaitFor([&] { return fSession.Ended(fEditor, &status); }, 10000)) << AllNames();
	fEditor = -1;
	const std::string want = "ready\nAgendo-Window close|(m4) 0.938|\n"
		"Agendo-Window close|(m4) 0.938|" + dentist + "\n";
	EXPECT_TRUE(WaitFor([&] { return testenv::ReadFile(log) == want; }, 5000))
		<< testenv::ReadFile(log);
	fSession.EndProgram(&recorder);
	unsetenv("AGENDO_BROADCAST_LOG");
}

// `Agendo FILE` for a file the running editor shows already brings that
// window to the front (there is no window manager here: the program raises
// it itself).
TEST_F(EditorSessionTest, TheSameFileAgainComesToTheFront)
{
	const std::string first = MakeEvent({.name = "Dentist", .alarm = "PT15M",
		.start = LocalTime(2027, 12, 15, 14)});
	const std::string second = MakeEvent({.name = "Board", .alarm = "PT15M",
		.start = LocalTime(2027, 12, 16, 9)});
	StartEditor({first});
	const std::string dentist = WaitWindow("Dentist");
	ASSERT_FALSE(dentist.empty());
	DismissWatcherAlerts();
	EXPECT_EQ(fSession.Run({fAgendo, second}), 0);
	const std::string board = WaitWindow("Board");
	ASSERT_FALSE(board.empty());
	DismissWatcherAlerts();
	// The stacking order of the screen's windows (xwininfo lists the root's
	// children in it): whether the first window lies above the second.
	auto above = [&](const std::string& upper, const std::string& lower) {
		std::string tree;
		fSession.Run({"xwininfo", "-display", fSession.Display(), "-root", "-children"}, &tree);
		char hexUpper[32], hexLower[32];
		snprintf(hexUpper, sizeof(hexUpper), "0x%lx ", strtoul(upper.c_str(), nullptr, 10));
		snprintf(hexLower, sizeof(hexLower), "0x%lx ", strtoul(lower.c_str(), nullptr, 10));
		const size_t u = tree.find(hexUpper), l = tree.find(hexLower);
		if (u == std::string::npos || l == std::string::npos)
			return -1;
		return u < l ? 1 : 0;
	};
	// The window opened last lies in front: that is what "in front" reads as.
	const int boardFront = above(board, dentist);
	ASSERT_GE(boardFront, 0) << "the windows are not in the tree";
	EXPECT_EQ(fSession.Run({fAgendo, first}), 0);
	EXPECT_TRUE(WaitFor([&] { return above(dentist, board) == boardFront; }, 5000));
	EXPECT_EQ(Windows("Dentist").size(), 1u);
	const Place d = Where(dentist);
	Shot(d, "session-same-file-front.png", 620, 340);
}

} // namespace

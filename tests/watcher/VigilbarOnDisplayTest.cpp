// The watcher program with a real tray (Xvfb and trayer): it installs its
// icon and ends, a second start says "oops is running", two starts at once
// leave one icon, alarms open their events through Tracker, and the icon's
// clicks and menu do what the replicant's messages say. Recorders stand in
// for the editor and the desktop's file opener.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BApplication.h"
#include "BArchivable.h"
#include "BBitmap.h"
#include "BDeskbar.h"
#include "BFile.h"
#include "BMessage.h"
#include "BMimeType.h"
#include "BWindow.h"
#include "Clock.h"
#include "DeskbarEventView.h"
#include "InterfaceTesting.h"
#include "LabelTable.h"
#include "LxLabel.h"
#include "EventFixture.h"
#include "EventQueries.h"
#include "EventType.h"
#include "LanguageSettings.h"
#include "MessageBus.h"
#include "ReplicantProtocol.h"
#include "SharedSettings.h"
#include "TestEnvironment.h"
#include "XSession.h"
#include "entry_ref.h"

extern char** environ;

namespace {

const char* const kWatcher = WATCHER_PROGRAM;
const char* const kEditorSignature = "application/x-vnd.agendo-test-editor";


// The watcher processes of this test: a program still starting or the host.
std::vector<pid_t> Watchers()
{
	return testenv::TestProcesses(kWatcher);
}

// A shell script that appends a line to log: the time with nanoseconds, its
// arguments and the files it was started for.
void MakeRecorder(const std::string& path, const std::string& log)
{
	ASSERT_TRUE(testenv::WriteFile(path,
		"#!/bin/sh\nprintf '%s %s|%s\\n' \"$(date +%s.%N)\" \"$*\" \"$BE_LAUNCH_REFS\" >> '"
			+ log + "'\n"));
	ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

int CountColor(const Screenshot& shot, rgb_color color, int tolerance, int* left = nullptr,
	int* top = nullptr, int* right = nullptr, int* bottom = nullptr)
{
	int count = 0;
	int l = shot.width, t = shot.height, r = -1, b = -1;
	for (int y = 0; y < shot.height; y++) {
		for (int x = 0; x < shot.width; x++) {
			const unsigned char* p = &shot.rgb[size_t(y * shot.width + x) * 3];
			if (std::abs(p[0] - color.red) <= tolerance && std::abs(p[1] - color.green) <= tolerance
				&& std::abs(p[2] - color.blue) <= tolerance) {
				count++;
				l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
			}
		}
	}
	if (left)
		*left = l, *top = t, *right = r, *bottom = b;
	return count;
}

const rgb_color kBox = {224, 224, 224, 255};

// The icon's count box (its exact colour) in the tray, the screen's top
// 40 rows.
bool IconBox(const Screenshot& shot, int* l, int* t, int* r, int* b)
{
	Screenshot tray = shot;
	tray.height = std::min(shot.height, 40);
	tray.rgb.resize(size_t(tray.width * tray.height * 3));
	return CountColor(tray, kBox, 0, l, t, r, b) >= 20;
}

// The pixels of the box close to a colour, and their bounding box.
int CountInBox(const Screenshot& shot, rgb_color color, int* left = nullptr, int* top = nullptr,
	int* right = nullptr, int* bottom = nullptr)
{
	int l, t, r, b;
	if (!IconBox(shot, &l, &t, &r, &b))
		return -1;
	Screenshot box;
	box.width = r - l + 1;
	box.height = b - t + 1;
	for (int y = t; y <= b; y++)
		for (int x = l; x <= r; x++)
			for (int c = 0; c < 3; c++)
				box.rgb.push_back(shot.rgb[size_t(y * shot.width + x) * 3 + c]);
	const int count = CountColor(box, color, 40, left, top, right, bottom);
	if (left)
		*left += l, *right += l, *top += t, *bottom += t;
	return count;
}
const rgb_color kDigit = {10, 10, 10, 255};
const rgb_color kMissed = {230, 10, 10, 255};

std::string OutputPath(const char* name)
{
	std::filesystem::create_directories(AGENDO_TEST_OUTPUT_DIR);
	return std::string(AGENDO_TEST_OUTPUT_DIR) + "/" + name;
}

struct Geometry {
	int x = -1, y = -1, width = 0, height = 0;
};

class VigilbarOnDisplay : public testing::Test {
protected:
	void SetUp() override
	{
		std::string missing = XSession::MissingPrograms(true);
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << " (Debian packages xvfb and trayer)";
		if (XSession::MissingPrograms(false).empty() && system("command -v xdotool >/dev/null") != 0)
			GTEST_SKIP() << "needs xdotool";
		ResetFixtureFolders();
		PrepareIndexes();
		RegisterEventType();
		char folder[B_PATH_NAME_LENGTH];
		ASSERT_TRUE(GetSettingsFolder(folder, sizeof(folder)));
		testenv::RemoveTree(folder);
		testenv::RemoveTree(testenv::Home() + "/.config/boot");
		// The language store's folder, as the set-up script makes it.
		testenv::RemoveTree(testenv::Home() + "/.config/_LP_x-vnd.Lx");
		mkdir((testenv::Home() + "/.config/_LP_x-vnd.Lx").c_str(), 0755);

		// The stand-ins: the editor (preferred application of events and
		// the program "New Event" starts) and the desktop's opener.
		fLog = testenv::Root() + "/opened.log";
		std::remove(fLog.c_str());
		const std::string tools = testenv::Root() + "/stand-ins";
		MakeRecorder(tools + "/editor", fLog);
		MakeRecorder(tools + "/xdg-open", fLog);
		fSavedPath = getenv("PATH") ? getenv("PATH") : "";
		setenv("PATH", (tools + ":" + fSavedPath).c_str(), 1);
		entry_ref editor;
		ASSERT_EQ(get_ref_for_path((tools + "/editor").c_str(), &editor), B_OK);
		BMimeType editorType(kEditorSignature);
		editorType.Install();
		ASSERT_EQ(editorType.SetAppHint(&editor), B_OK);
		BMimeType eventType("text/x-Agendo");
		ASSERT_EQ(eventType.SetPreferredApp(kEditorSignature), B_OK);
		BMimeType watcherEditor("application/x-Event");
		watcherEditor.Install();
		ASSERT_EQ(watcherEditor.SetAppHint(&editor), B_OK);

		std::string error;
		ASSERT_TRUE(fSession.Start(true, &error, "640x480x24")) << error;
	}

	void TearDown() override
	{
		for (pid_t pid : fStarted) {
			if (waitpid(pid, nullptr, WNOHANG) == 0) {
				kill(pid, SIGKILL);
				waitpid(pid, nullptr, 0);
			}
		}
		for (pid_t pid : testenv::TestProcesses())
			kill(pid, SIGKILL);
		fSession.Stop();
		if (!fSavedPath.empty())
			setenv("PATH", fSavedPath.c_str(), 1);
	}

	// Starts the watcher without waiting; its output goes to a log.
	pid_t Start()
	{
		pid_t pid = testenv::SpawnLogged(kWatcher, testenv::Root() + "/vigilbar.out");
		EXPECT_GT(pid, 0);
		fStarted.push_back(pid);
		return pid;
	}

	// Waits for the end of a started watcher; its exit code, or -1.
	int Wait(pid_t pid, int timeoutMs = 20000)
	{
		int code = -1;
		WaitFor([&]() {
			int status = 0;
			if (waitpid(pid, &status, WNOHANG) != pid)
				return false;
			code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
			return true;
		}, timeoutMs);
		return code;
	}

	// Installs the watcher; true when it ended and left its host.
	bool Install()
	{
		pid_t pid = Start();
		return Wait(pid) == 0 && BDeskbar().HasItem("Vigilbar");
	}

	// A visible window (by title, or by program with byClass); with
	// near, the one whose top left corner lies there.
	bool FindWindow(const char* title, Geometry* geometry = nullptr, bool byClass = false,
		const Geometry* near = nullptr)
	{
		std::string ids;
		if (fSession.Run({"xdotool", "search", "--onlyvisible", byClass ? "--classname" : "--name",
				title}, &ids) != 0)
			return false;
		std::istringstream lines(ids);
		std::string id;
		while (std::getline(lines, id)) {
			std::string text;
			if (fSession.Run({"xdotool", "getwindowgeometry", id}, &text) != 0)
				continue;
			Geometry g;
			size_t at = text.find("Position: ");
			size_t size = text.find("Geometry: ");
			if (at == std::string::npos || size == std::string::npos
				|| sscanf(text.c_str() + at, "Position: %d,%d", &g.x, &g.y) != 2
				|| sscanf(text.c_str() + size, "Geometry: %dx%d", &g.width, &g.height) != 2)
				continue;
			if (near != nullptr && (std::abs(g.x - near->x) > 1 || std::abs(g.y - near->y) > 1))
				continue;
			if (geometry)
				*geometry = g;
			return true;
		}
		return false;
	}

	// The icon's menu, opened at the pointer.
	bool MenuAt(int x, int y, Geometry* menu = nullptr)
	{
		Geometry at;
		at.x = x, at.y = y;
		return FindWindow("Vigilbar", menu, true, &at);
	}

	// Answers the "oops" alert with its button; false when none is shown.
	bool AnswerOops()
	{
		Geometry alert;
		if (!FindWindow("oops", &alert))
			return false;
		return Click(alert.x + alert.width - 50, alert.y + alert.height - 22, 1) == 0;
	}

	// Waits until the icon shows its count box; the box's middle.
	bool FindIcon(int* x, int* y)
	{
		int l, t, r, b;
		bool found = WaitFor([&]() {
			Screenshot shot;
			return fSession.Capture(&shot) && IconBox(shot, &l, &t, &r, &b);
		});
		*x = (l + r) / 2;
		*y = (t + b) / 2;
		return found;
	}

	int Click(int x, int y, int button)
	{
		return fSession.Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y),
			"click", std::to_string(button)});
	}

	// Opens the icon's menu and chooses the n-th item (separators not
	// counted, 1 the first) with the keyboard, then the sub-item when given.
	void Choose(int n, int sub = 0)
	{
		int x, y;
		ASSERT_TRUE(FindIcon(&x, &y));
		// A click that comes while the last menu is still closing is lost:
		// click again then.
		bool open = false;
		for (int attempt = 0; attempt < 4 && !open; attempt++) {
			ASSERT_EQ(Click(x, y, 3), 0);
			open = WaitFor([&]() { return MenuAt(x, y); }, 1500);
		}
		if (!open) {
			fSession.Run({"import", "-window", "root", OutputPath("vigilbar-no-menu.png")});
			FAIL() << "the menu did not open at " << x << "," << y;
		}
		std::vector<std::string> keys = {"xdotool", "key", "--delay", "40"};
		for (int i = 0; i < n; i++)
			keys.push_back("Down");
		if (sub > 0) {
			keys.push_back("Right");
			for (int i = 1; i < sub; i++)
				keys.push_back("Down");
		}
		keys.push_back("Return");
		ASSERT_EQ(fSession.Run(keys), 0);
	}

	// The recorder's lines that contain the text.
	int Recorded(const std::string& text)
	{
		int count = 0;
		for (const std::string& line : testenv::ReadLines(fLog))
			count += line.find(text) != std::string::npos;
		return count;
	}

	XSession fSession;
	std::string fLog;
	std::string fSavedPath;
	std::vector<pid_t> fStarted;
};

TEST_F(VigilbarOnDisplay, InstallsTheIconWithTodaysCountAndEnds)
{
	const int64 now = real_time_clock();
	for (int i = 0; i < 3; i++)
		MakeEvent({.name = "Later " + std::to_string(i), .alarm = "PT5M",
			.start = now + 3600 + i * 60});
	ASSERT_TRUE(Install());
	EXPECT_EQ(Watchers().size(), 1u);  // the host alone
	int x, y;
	ASSERT_TRUE(FindIcon(&x, &y));
	Screenshot shot;
	ASSERT_TRUE(fSession.Capture(&shot));
	EXPECT_GT(CountInBox(shot, kDigit), 4) << "no digit in the icon";
	EXPECT_EQ(CountInBox(shot, kMissed), 0);
	// The preferences file is complete and the start recorded.
	BFile prefs((testenv::Home() + "/.config/Agendo/Vigilo_settings").c_str(), B_READ_ONLY);
	for (const char* name : {"prefs_window_rect", "nextE_window_rect", "window_by_begin",
			"use_sound", "time_format", "on_workspace", "last_startup"}) {
		attr_info info;
		EXPECT_EQ(prefs.GetAttrInfo(name, &info), B_OK) << name;
	}
}

TEST_F(VigilbarOnDisplay, IconIsRedWithAMissedAlarmAndShowsXForTen)
{
	const int64 now = real_time_clock();
	for (int i = 0; i < 10; i++)
		MakeEvent({.name = "Later " + std::to_string(i), .alarm = "PT5M",
			.start = now + 3600 + i * 60});
	MakeEvent({.name = "Missed", .alarm = "PT5M", .start = now - 3600});
	ASSERT_TRUE(Install());
	int x, y;
	ASSERT_TRUE(FindIcon(&x, &y));
	Screenshot shot;
	ASSERT_TRUE(fSession.Capture(&shot));
	int l, t, r, b;
	ASSERT_GT(CountInBox(shot, kMissed, &l, &t, &r, &b), 4);
	EXPECT_EQ(CountInBox(shot, kDigit), 0);
	// An "X": its red strokes reach all four corners of their box.
	auto red = [&](int px, int py) {
		for (int dy = -1; dy <= 1; dy++)
			for (int dx = -1; dx <= 1; dx++) {
				int qx = px + dx, qy = py + dy;
				if (qx < 0 || qy < 0 || qx >= shot.width || qy >= shot.height)
					continue;
				const unsigned char* p = &shot.rgb[size_t(qy * shot.width + qx) * 3];
				if (p[0] > 150 && p[1] < 120 && p[2] < 120)
					return true;
			}
		return false;
	};
	fSession.Run({"import", "-window", "root", OutputPath("vigilbar-icon-x.png")});
	EXPECT_TRUE(red(l, t) && red(r, t) && red(l, b) && red(r, b));
	const unsigned char* middle = &shot.rgb[size_t(t * shot.width + (l + r) / 2) * 3];
	EXPECT_FALSE(middle[0] > 150 && middle[1] < 120) << "the top middle of an X is empty";
}

TEST_F(VigilbarOnDisplay, SecondStartSaysOopsAndLeavesOneIcon)
{
	ASSERT_TRUE(Install());
	pid_t second = Start();
	Geometry alert;
	ASSERT_TRUE(WaitFor([&]() { return FindWindow("oops", &alert); }))
		<< "no \"oops\" alert";
	ASSERT_TRUE(AnswerOops());
	EXPECT_EQ(Wait(second), 0);
	EXPECT_EQ(Watchers().size(), 1u);
	EXPECT_EQ(BDeskbar().CountItems(), 1);
}

TEST_F(VigilbarOnDisplay, TwoStartsAtOnceLeaveOneIcon)
{
	pid_t first = Start();
	pid_t second = Start();
	// Whichever comes second either hands over to the first or finds the
	// icon and says so; answer the alert when it comes.
	WaitFor([&]() {
		AnswerOops();
		int status = 0;
		return waitpid(first, &status, WNOHANG) == first;
	});
	WaitFor([&]() {
		AnswerOops();
		int status = 0;
		return waitpid(second, &status, WNOHANG) == second;
	});
	EXPECT_TRUE(WaitFor([]() { return BDeskbar().HasItem("Vigilbar"); }));
	EXPECT_EQ(Watchers().size(), 1u);
	EXPECT_EQ(BDeskbar().CountItems(), 1);
	EXPECT_FALSE(FindWindow("Event-DaemonWin")) << "a fallback window stayed";
}

TEST_F(VigilbarOnDisplay, AlarmOpensTheEventThroughTrackerWithinTwoSeconds)
{
	const int64 alarm = real_time_clock() + 6;
	const std::string path = MakeEvent({.name = "Due soon", .alarm = "PT5M", .start = alarm + 300});
	ASSERT_TRUE(Install());
	ASSERT_TRUE(WaitFor([&]() { return Recorded("Due soon") > 0; }, 20000))
		<< "the event was never opened";
	std::vector<std::string> lines = testenv::ReadLines(fLog);
	double at = 0;
	for (const std::string& line : lines)
		if (line.find(path) != std::string::npos)
			at = atof(line.c_str());
	EXPECT_GE(at, double(alarm));
	EXPECT_LE(at, double(alarm) + 2.0) << "opened " << at - double(alarm) << " s after its alarm";
	EXPECT_EQ(Recorded("Due soon"), 1);
}

TEST_F(VigilbarOnDisplay, PrimaryClickOpensTheEventsFolder)
{
	MakeEvent({.name = "Some day", .alarm = "None", .start = real_time_clock() + 86400});
	ASSERT_TRUE(Install());
	int x, y;
	ASSERT_TRUE(FindIcon(&x, &y));
	ASSERT_EQ(Click(x, y, 1), 0);
	EXPECT_TRUE(WaitFor([&]() { return Recorded(EventsFolder() + "|") > 0; }))
		<< testenv::ReadFile(fLog);
}

TEST_F(VigilbarOnDisplay, SecondaryClickOpensTheMenuAtThePointer)
{
	ASSERT_TRUE(Install());
	int x, y;
	ASSERT_TRUE(FindIcon(&x, &y));
	ASSERT_EQ(Click(x, y, 3), 0);
	Geometry menu;
	ASSERT_TRUE(WaitFor([&]() { return MenuAt(x, y, &menu); })) << "no menu at the pointer";
	// Fifteen entries, ten of them items.
	EXPECT_GT(menu.height, 10 * 18);
	Screenshot shot;
	ASSERT_TRUE(fSession.Capture(&shot));
	ASSERT_EQ(fSession.Run({"import", "-window", "root",
		OutputPath("vigilbar-menu.png")}), 0);
	fSession.Run({"xdotool", "key", "Escape"});
}

TEST_F(VigilbarOnDisplay, MenuItemsDoWhatTheirMessagesSay)
{
	ASSERT_TRUE(Install());
	// Countdown: the next-events window.
	Choose(2);
	EXPECT_TRUE(WaitFor([&]() { return FindWindow("Agendo_NextWin"); }));
	// About: the about window.
	Choose(9);
	EXPECT_TRUE(WaitFor([&]() { return FindWindow("Agendo_InfoWin"); }));
	// New Event: the file manager starts the editor.
	Choose(1);
	EXPECT_TRUE(WaitFor([&]() { return Recorded("|") > 0; })) << testenv::ReadFile(fLog);
	// Start via UserBootscript: shown active while there is no block, so
	// the choice switches it off, which makes the script.
	Choose(7);
	EXPECT_TRUE(WaitFor([&]() {
		return testenv::ReadFile(testenv::Home() + "/.config/boot/UserBootscript") == "#!/bin/sh\n\n";
	}));
	// Workspace "2".
	Choose(8, 3);
	EXPECT_TRUE(WaitFor([&]() { return SGWorkspace(0, false) == 2; }));
	// Language: the first dictionary, remembered for both programs.
	Choose(10, 1);
	EXPECT_TRUE(WaitFor([&]() {
		return std::string(AskStrSetting("Agendo", "", false)) == "deDE";
	})) << AskStrSetting("Agendo", "", false);
	// The menu now speaks German.
	int x, y;
	ASSERT_TRUE(FindIcon(&x, &y));
	ASSERT_EQ(Click(x, y, 3), 0);
	if (WaitFor([&]() { return MenuAt(x, y); }))
		fSession.Run({"import", "-window", "root", OutputPath("vigilbar-menu-german.png")});
	fSession.Run({"xdotool", "key", "Escape"});
}

// The pixels of the icon's count box.
std::vector<unsigned char> BoxPixels(const Screenshot& shot)
{
	std::vector<unsigned char> pixels;
	int l, t, r, b;
	if (!IconBox(shot, &l, &t, &r, &b))
		return pixels;
	for (int y = t; y <= b; y++)
		for (int x = l; x <= r; x++)
			for (int c = 0; c < 3; c++)
				pixels.push_back(shot.rgb[size_t(y * shot.width + x) * 3 + c]);
	return pixels;
}

TEST_F(VigilbarOnDisplay, QueriesAndRescanFromTheMenu)
{
	CreateSavedQueries();
	ASSERT_TRUE(Install());
	// Warn, and Active of "Open Query": their query windows in Tracker.
	Choose(4);
	EXPECT_TRUE(WaitFor([&]() { return FindWindow("^Ev_Warn$"); }));
	Choose(5, 1);
	EXPECT_TRUE(WaitFor([&]() { return FindWindow("^Ev_Aktiv$"); }));

	// ReScan Events: an event made since the start shows in the count.
	Screenshot before;
	ASSERT_TRUE(fSession.Capture(&before));
	MakeEvent({.name = "New today", .alarm = "PT5M", .start = real_time_clock() + 3600});
	Choose(3);
	EXPECT_TRUE(WaitFor([&]() {
		Screenshot after;
		return fSession.Capture(&after) && BoxPixels(after) != BoxPixels(before);
	})) << "the count did not change";
}

TEST_F(VigilbarOnDisplay, OtherProgramsReachTheReplicant)
{
	ASSERT_TRUE(Install());
	const std::string host = replicant::HostSignature("Vigilbar");
	ASSERT_EQ(message_bus_send(host.c_str(), BMessage('RFID')), B_OK);
	EXPECT_TRUE(WaitFor([&]() { return FindWindow("^Info$"); })) << "no alert for 'RFID'";
	EXPECT_TRUE(BDeskbar().HasItem("Vigilbar"));
}

TEST_F(VigilbarOnDisplay, RemoveFromDeskbarEndsTheHostAndRecordsTheTime)
{
	ASSERT_TRUE(Install());
	Choose(6);
	EXPECT_TRUE(WaitFor([]() { return !BDeskbar().HasItem("Vigilbar"); }));
	EXPECT_TRUE(WaitFor([]() { return Watchers().empty(); }));
	BFile prefs((testenv::Home() + "/.config/Agendo/Vigilo_settings").c_str(), B_READ_ONLY);
	int32 shutdown = 0;
	EXPECT_EQ(prefs.ReadAttr("last_shutdown", B_TIME_TYPE, 0, &shutdown, 4), 4);
	EXPECT_NEAR(double(shutdown), double(real_time_clock()), 30);
	Screenshot shot;
	ASSERT_TRUE(fSession.Capture(&shot));
	int l, t, r, b;
	EXPECT_FALSE(IconBox(shot, &l, &t, &r, &b)) << "the icon stayed";
}

// The tray shows the count exactly as the replicant draws it: the icon's
// count box on the screen against the same view rendered off the screen.
TEST_F(VigilbarOnDisplay, TheIconShowsTheCountAsTheReplicantDrawsIt)
{
	const int64 now = real_time_clock();
	for (int i = 0; i < 3; i++)
		MakeEvent({.name = "Later " + std::to_string(i), .alarm = "PT5M",
			.start = now + 3600 + i * 60});
	ASSERT_TRUE(Install());
	int x, y;
	ASSERT_TRUE(FindIcon(&x, &y));
	Screenshot shot;
	ASSERT_TRUE(fSession.Capture(&shot));
	int l, t, r, b;
	ASSERT_TRUE(IconBox(shot, &l, &t, &r, &b));

	// The replicant as the host makes it, drawn here.
	if (be_app == nullptr)
		new BApplication("application/x-vnd.agendo-vigilbar-display-test");
	LxLabel::getLxLabel("Agendo")->FillMirrorList(eLabel, true);
	DeskbarEventView handed(BRect(0, 0, 15, 14));
	BMessage archive;
	ASSERT_EQ(handed.Archive(&archive), B_OK);
	DeskbarEventView* view = dynamic_cast<DeskbarEventView*>(instantiate_object(&archive));
	ASSERT_NE(view, nullptr);
	BWindow* window = new BWindow(BRect(100, 100, 115, 114), "replicant", B_TITLED_WINDOW, 0);
	ASSERT_TRUE(window->Lock());
	window->AddChild(view);
	EXPECT_EQ(view->CountCharacter(), '3');
	BBitmap* picture = test_render_window(window);
	window->Quit();
	ASSERT_NE(picture, nullptr);

	// The box: 8 by 11 pixels at (8, 2) of the view.
	EXPECT_EQ(r - l + 1, 8);
	EXPECT_EQ(b - t + 1, 11);
	int differing = 0, dark = 0;
	for (int py = 0; py <= std::min(b - t, 10); py++) {
		for (int px = 0; px <= std::min(r - l, 7); px++) {
			const rgb_color want = picture->ColorAt(8 + px, 2 + py);
			const unsigned char* got = &shot.rgb[size_t((t + py) * shot.width + l + px) * 3];
			if (std::abs(got[0] - want.red) > 8 || std::abs(got[1] - want.green) > 8
				|| std::abs(got[2] - want.blue) > 8)
				differing++;
			dark += want.red < 100 ? 1 : 0;
		}
	}
	delete picture;
	EXPECT_GT(dark, 4) << "no digit in the rendering";
	EXPECT_EQ(differing, 0) << "the tray's count box differs from the replicant's drawing";
	fSession.SavePicture(OutputPath("vigilbar-icon-three.png"));
}

} // namespace

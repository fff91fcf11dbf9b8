// The road of one event through the real programs on a private X display
// with a real tray (Xvfb, trayer), driven with xdotool: the event is made in
// Agendo's form and saved through the save panel, Vigilbar's scan marks it
// and counts it in its icon, and at its alarm second the event opens in
// Agendo through Tracker. In the second run neither program runs at the
// alarm: the next start of the editor marks it missed and opens "Ev_Warn",
// and the watcher's icon turns red. The test sets the clock of every program
// it starts (AGENDO_CLOCK_START) and moves it forward between the steps, as
// a day of the user would. A picture of the screen is kept at each step.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BNode.h"
#include "EventFile.h"
#include "TestEnvironment.h"
#include "XSession.h"

extern char** environ;

namespace {

// Microseconds of the real clock.
int64 RealUsecs()
{
	using namespace std::chrono;
	return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Program(const char* name)
{
	return std::string(AGENDO_PROGRAMS_DIR) + "/" + name;
}

std::string OutputPath(const std::string& name)
{
	std::filesystem::create_directories(AGENDO_TEST_OUTPUT_DIR);
	return std::string(AGENDO_TEST_OUTPUT_DIR) + "/" + name;
}

// Processes started by this test and by what it started (its home folder is
// in their environment), this one excepted.
std::vector<pid_t> TestProcesses()
{
	return testenv::TestProcesses();
}

std::string ReadString(const std::string& path, const char* attribute)
{
	BNode node(path.c_str());
	attr_info info;
	if (node.InitCheck() != B_OK || node.GetAttrInfo(attribute, &info) != B_OK || info.size <= 0)
		return std::string();
	std::string value(size_t(info.size), '\0');
	const ssize_t read = node.ReadAttr(attribute, info.type, 0, value.data(), value.size());
	value.resize(read > 0 ? size_t(read) : 0);
	if (!value.empty() && value.back() == '\0')
		value.pop_back();
	return value;
}

int32 ReadTime(const std::string& path, const char* attribute)
{
	BNode node(path.c_str());
	int32 value = 0;
	if (node.ReadAttr(attribute, B_TIME_TYPE, 0, &value, sizeof(value)) != ssize_t(sizeof(value)))
		return -1;
	return value;
}

struct Geometry {
	int x = -1, y = -1, width = 0, height = 0;
};

const rgb_color kIconBox = {224, 224, 224, 255};
const rgb_color kDigit = {10, 10, 10, 255};
const rgb_color kMissed = {230, 10, 10, 255};

// Pixels within tolerance of a colour in a rectangle of the picture.
int CountNear(const Screenshot& shot, rgb_color color, int tolerance, int left, int top,
	int right, int bottom)
{
	int count = 0;
	for (int y = std::max(top, 0); y <= bottom && y < shot.height; y++) {
		for (int x = std::max(left, 0); x <= right && x < shot.width; x++) {
			const unsigned char* p = &shot.rgb[size_t(y * shot.width + x) * 3];
			count += std::abs(p[0] - color.red) <= tolerance
				&& std::abs(p[1] - color.green) <= tolerance
				&& std::abs(p[2] - color.blue) <= tolerance;
		}
	}
	return count;
}

// The watcher's icon in the tray (the screen's top rows): the bounding box
// of its count box, which has that exact colour.
bool IconBox(const Screenshot& shot, int* left, int* top, int* right, int* bottom)
{
	Screenshot tray = shot;
	tray.height = std::min(shot.height, 40);
	tray.rgb.resize(size_t(tray.width * tray.height * 3));
	return tray.Count(kIconBox, left, top, right, bottom) >= 20;
}

class RoadOfOneEvent : public testing::Test {
protected:
	void SetUp() override
	{
		const std::string missing = XSession::MissingPrograms(true);
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << " (Debian packages xvfb and trayer)";
		for (const char* tool : {"xdotool", "import"})
			if (system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0)
				GTEST_SKIP() << "needs " << tool << " (Debian packages xdotool and imagemagick)";
		// A user who never ran the programs (also when the cases share one
		// process).
		for (const char* folder : {"/events", "/.config/Agendo", "/.config/boot"})
			testenv::RemoveTree(testenv::Home() + folder);
		std::string error;
		ASSERT_TRUE(fSession.Start(true, &error, "800x600x24")) << error;
		fEvent = testenv::Home() + "/events/Dentist";
		fStart = LocalTime(2027, 3, 10, 9, 15);
		fAlarm = fStart - 15 * 60;
	}

	void TearDown() override
	{
		for (pid_t pid : TestProcesses())
			kill(pid, SIGKILL);
		for (pid_t pid : fStarted)
			waitpid(pid, nullptr, 0);
		fSession.Stop();
	}

	// Starts a program whose clock reads clockSeconds now; its output and
	// that of what it starts go to log.
	pid_t Launch(const char* name, int64 clockSeconds, const std::string& log)
	{
		const std::string path = Program(name);
		std::vector<std::string> variables = {
			"AGENDO_CLOCK_START=" + std::to_string(clockSeconds) + "@" + std::to_string(RealUsecs()),
			"AGENDO_DEBUG=1"};
		for (char** e = environ; *e != nullptr; e++)
			if (strncmp(*e, "AGENDO_CLOCK_START=", 19) != 0 && strncmp(*e, "AGENDO_DEBUG=", 13) != 0)
				variables.push_back(*e);
		std::vector<char*> env;
		for (std::string& v : variables)
			env.push_back(v.data());
		env.push_back(nullptr);
		pid_t pid = testenv::SpawnLogged(path, log, env.data());
		EXPECT_GT(pid, 0) << path;
		fStarted.push_back(pid);
		return pid;
	}

	// Waits for the end of a started program; its exit code, or -1.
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

	// The visible windows whose title matches the pattern.
	std::vector<std::pair<std::string, Geometry>> Windows(const std::string& pattern,
		bool byClass = false)
	{
		std::vector<std::pair<std::string, Geometry>> found;
		std::string ids;
		if (fSession.Run({"xdotool", "search", "--onlyvisible", byClass ? "--classname" : "--name",
				pattern}, &ids) != 0)
			return found;
		std::istringstream lines(ids);
		std::string id;
		while (std::getline(lines, id)) {
			std::string text;
			if (fSession.Run({"xdotool", "getwindowgeometry", id}, &text) != 0)
				continue;
			Geometry g;
			const size_t at = text.find("Position: ");
			const size_t size = text.find("Geometry: ");
			if (at == std::string::npos || size == std::string::npos
				|| sscanf(text.c_str() + at, "Position: %d,%d", &g.x, &g.y) != 2
				|| sscanf(text.c_str() + size, "Geometry: %dx%d", &g.width, &g.height) != 2)
				continue;
			found.push_back({id, g});
		}
		return found;
	}

	bool WaitForWindow(const std::string& pattern, std::string* id = nullptr,
		Geometry* geometry = nullptr, int timeoutMs = 15000)
	{
		return WaitFor([&]() {
			auto found = Windows(pattern);
			if (found.empty())
				return false;
			if (id)
				*id = found[0].first;
			if (geometry)
				*geometry = found[0].second;
			return true;
		}, timeoutMs);
	}

	// Waits for a visible window (of any title) that the test accepts.
	template <typename Accept>
	bool WaitForShown(Accept accept, int timeoutMs = 5000)
	{
		return WaitFor([&]() {
			for (const auto& window : Windows(""))
				if (accept(window.second))
					return true;
			return false;
		}, timeoutMs);
	}

	int Click(int x, int y, int button = 1)
	{
		return fSession.Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y),
			"click", std::to_string(button)});
	}

	// Keys to a window: without a window manager it has the keyboard only
	// once given it.
	void Keys(const std::string& window, std::vector<std::string> keys)
	{
		ASSERT_EQ(fSession.Run({"xdotool", "windowfocus", "--sync", window}), 0);
		keys.insert(keys.begin(), {"xdotool", "key", "--delay", "80"});
		ASSERT_EQ(fSession.Run(keys), 0);
	}

	// Answers the suite's one-button information alerts ("AgendoInfo")
	// shown now or within the time; how many.
	int AnswerAlerts(int waitMs)
	{
		int answered = 0;
		const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
		while (std::chrono::steady_clock::now() < until) {
			auto alerts = Windows("^AgendoInfo$");
			if (alerts.empty()) {
				std::this_thread::sleep_for(std::chrono::milliseconds(100));
				continue;
			}
			const Geometry& g = alerts.back().second;
			Click(g.x + g.width - 50, g.y + g.height - 24);
			answered++;
			WaitFor([&]() { return Windows("^AgendoInfo$").size() < alerts.size(); }, 3000);
		}
		return answered;
	}

	void Picture(const std::string& name)
	{
		EXPECT_TRUE(fSession.SavePicture(OutputPath(name))) << name;
	}

	// The icon's count box and what it shows; false while there is none.
	bool Icon(int* digits, int* missed, int* x = nullptr, int* y = nullptr)
	{
		Screenshot shot;
		int l, t, r, b;
		if (!fSession.Capture(&shot) || !IconBox(shot, &l, &t, &r, &b))
			return false;
		*digits = CountNear(shot, kDigit, 40, l, t, r, b);
		*missed = CountNear(shot, kMissed, 40, l, t, r, b);
		if (x)
			*x = (l + r) / 2, *y = (t + b) / 2;
		return true;
	}

	bool LogHas(const std::string& log, const std::string& text)
	{
		return testenv::ReadFile(log).find(text) != std::string::npos;
	}

	// Steps 1 and 2: a new window of the editor, the summary typed, the start
	// picked with the date picker, the alarm "PT15M" chosen; then Save, the
	// save panel in the events folder with the summary as the name, and the
	// editor quit. The editor's clock reads 08:15 of the event's day.
	void MakeEventInEditor(const std::string& prefix)
	{
		const std::string log = testenv::Root() + "/editor-1.log";
		const pid_t editor = Launch("Agendo", fStart - 60 * 60, log);
		std::string window;
		Geometry frame;
		ASSERT_TRUE(WaitForWindow("^New Event$", &window, &frame)) << testenv::ReadFile(log);
		// A first start: "no Event-Daemon running" and the new boot script
		// entry.
		EXPECT_GE(AnswerAlerts(2500), 1);

		Click(frame.x + 300, frame.y + 71);
		Keys(window, {"ctrl+a"});
		ASSERT_EQ(fSession.Run({"xdotool", "type", "--delay", "30", "Dentist"}), 0);
		// The start: the picker opens on a click into the field, its day
		// has the focus; Tab to the hour, one up, Enter.
		Click(frame.x + 180, frame.y + 41);
		ASSERT_TRUE(WaitForShown([](const Geometry& g) { return g.width == 270 && g.height == 70; }))
			<< "no date picker";
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		Picture(prefix + "1-date-picker.png");
		ASSERT_EQ(fSession.Run({"xdotool", "key", "--delay", "150", "Tab", "Up", "Return"}), 0);
		// The alarm choice: the fourth item of the alarm menu.
		ASSERT_TRUE(WaitFor([&]() { return !WaitForShown([](const Geometry& g) {
			return g.width == 270 && g.height == 70; }, 0); })) << "the date picker stayed";
		Click(frame.x + 495, frame.y + 41);
		ASSERT_TRUE(WaitForShown([&](const Geometry& g) {
			return g.height > 200 && g.x > frame.x + 400 && g.y > frame.y + 30
				&& g.y < frame.y + 70;
		})) << "the alarm menu did not open";
		std::this_thread::sleep_for(std::chrono::milliseconds(300));
		Picture(prefix + "2-alarm-menu.png");
		ASSERT_EQ(fSession.Run({"xdotool", "key", "--delay", "80", "Down", "Down", "Down", "Down",
			"Return"}), 0);

		// The status strip turns green.
		bool green = WaitFor([&]() {
			Screenshot shot;
			if (!fSession.Capture(&shot))
				return false;
			const int x = frame.x + 20, y = frame.y + 277;
			const unsigned char* p = &shot.rgb[size_t(y * shot.width + x) * 3];
			return p[1] > 200 && p[1] - p[0] > 40 && p[1] - p[2] > 60;
		}, 5000);
		Picture(prefix + "3-form-filled.png");
		EXPECT_TRUE(green) << "the status strip did not turn green";

		// Save: the panel, in the events folder, proposes the summary.
		Keys(window, {"ctrl+s"});
		std::string panel;
		ASSERT_TRUE(WaitForWindow("^Save$", &panel)) << "no save panel";
		std::this_thread::sleep_for(std::chrono::milliseconds(400));
		Picture(prefix + "4-save-panel.png");
		Keys(panel, {"Return"});
		ASSERT_TRUE(WaitForWindow("^Dentist$", &window)) << "the window did not take the name";
		ASSERT_TRUE(WaitFor([&]() { return ReadString(fEvent, EVENT_ATTR_ALARM) == "PT15M"; }))
			<< "no event file " << fEvent;
		EXPECT_EQ(ReadString(fEvent, "BEOS:TYPE"), EVENT_MIME_TYPE);
		EXPECT_EQ(ReadString(fEvent, EVENT_ATTR_SUMMARY), "Dentist");
		EXPECT_EQ(ReadTime(fEvent, EVENT_ATTR_TSTART), int32(fStart));
		Picture(prefix + "5-saved.png");

		// The editor ends with its last window.
		Keys(window, {"ctrl+q"});
		EXPECT_EQ(Wait(editor), 0) << testenv::ReadFile(log);
	}

	// Step 3: the watcher installs its icon and ends; the scan of its tray
	// item marks the event and counts it.
	void StartWatcher(int64 clockSeconds, const std::string& log)
	{
		const pid_t watcher = Launch("Vigilbar", clockSeconds, log);
		EXPECT_EQ(Wait(watcher), 0) << testenv::ReadFile(log);
	}

	XSession fSession;
	std::vector<pid_t> fStarted;
	std::string fEvent;
	int64 fStart = 0;
	int64 fAlarm = 0;
};

TEST_F(RoadOfOneEvent, MadeInTheEditorMarkedByTheWatcherOpenedAtItsAlarm)
{
	MakeEventInEditor("road-1");
	if (HasFatalFailure())
		return;
	// The form wrote its state word when its window closed.
	EXPECT_EQ(ReadString(fEvent, EVENT_ATTR_WARN), "wait");

	// The watcher starts 15 seconds before the alarm.
	const std::string log = testenv::Root() + "/watcher.log";
	const int64 alarmUsecs = RealUsecs() + 15 * 1000000LL;
	StartWatcher(fAlarm - 15, log);
	EXPECT_TRUE(WaitFor([&]() { return LogHas(log, "PT15M: 0 days and 00:00:1"); }, 10000))
		<< "the scan did not classify the event 15 s before its alarm:\n"
		<< testenv::ReadFile(log);
	EXPECT_EQ(ReadString(fEvent, EVENT_ATTR_WARN), "wait");
	int digits = 0, missed = 0;
	EXPECT_TRUE(WaitFor([&]() { return Icon(&digits, &missed) && digits > 4; }, 10000))
		<< "no count in the tray icon";
	EXPECT_EQ(missed, 0);
	Picture("road-16-tray-wait.png");

	// Step 4: at the alarm second the replicant asks Tracker to open the
	// event, and Tracker starts the editor for it.
	const std::string asked = "started " + Program("Tracker") + " " + fEvent + "\n";
	int64 askedAt = 0;
	ASSERT_TRUE(WaitFor([&]() {
		if (!LogHas(log, asked))
			return false;
		askedAt = RealUsecs();
		return true;
	}, 30000)) << "the event was never opened:\n" << testenv::ReadFile(log);
	const double late = double(askedAt - alarmUsecs) / 1e6;
	RecordProperty("opened_after_alarm_ms", int(late * 1000));
	EXPECT_GE(late, -0.2) << "opened before its alarm";
	EXPECT_LE(late, 2.2) << "opened " << late << " s after its alarm";
	EXPECT_TRUE(WaitFor([&]() { return LogHas(log, "Tracker: " + fEvent + " -> "); }))
		<< "Tracker did not open it:\n" << testenv::ReadFile(log);
	std::string window;
	EXPECT_TRUE(WaitForWindow("^Dentist$", &window)) << "the editor showed no window for the event";
	// Its second start adds the watcher's block to the boot script.
	EXPECT_EQ(AnswerAlerts(1500), 1);
	Picture("road-17-alarm-opened.png");
	EXPECT_NE(testenv::ReadFile(log).find("first window shown"), std::string::npos)
		<< "the editor did not start:\n" << testenv::ReadFile(log);
}

TEST_F(RoadOfOneEvent, MissedWhileNothingRanMarkedAtTheNextStart)
{
	MakeEventInEditor("road-2");
	if (HasFatalFailure())
		return;

	// The watcher runs for a while after the event is made, then the user
	// removes it through its menu.
	const std::string log = testenv::Root() + "/watcher.log";
	StartWatcher(fStart - 60 * 60 + 60, log);
	EXPECT_TRUE(WaitFor([&]() { return ReadString(fEvent, EVENT_ATTR_WARN) == "wait"; }, 10000))
		<< testenv::ReadFile(log);
	int digits = 0, missed = 0, x = 0, y = 0;
	ASSERT_TRUE(WaitFor([&]() { return Icon(&digits, &missed, &x, &y); }, 10000));
	bool open = false;
	for (int attempt = 0; attempt < 4 && !open; attempt++) {
		Click(x, y, 3);
		// The menu opens at the pointer.
		open = WaitFor([&]() {
			for (const auto& window : Windows("^Vigilbar$", true))
				if (std::abs(window.second.x - x) <= 1 && std::abs(window.second.y - y) <= 1)
					return true;
			return false;
		}, 1500);
	}
	ASSERT_TRUE(open) << "the icon's menu did not open";
	Picture("road-26-tray-menu.png");
	ASSERT_EQ(fSession.Run({"xdotool", "key", "--delay", "40", "Down", "Down", "Down", "Down",
		"Down", "Down", "Return"}), 0);
	EXPECT_TRUE(WaitFor([&]() { return !Icon(&digits, &missed); }, 10000)) << "the icon stayed";

	// Step 5: ten minutes after the alarm the editor starts; its start-up
	// check marks the event missed and opens "Ev_Warn" in Tracker.
	const std::string editorLog = testenv::Root() + "/editor-2.log";
	Launch("Agendo", fAlarm + 10 * 60, editorLog);
	EXPECT_GE(AnswerAlerts(2500), 1) << "no \"no Event-Daemon running\"";
	EXPECT_TRUE(WaitFor([&]() { return ReadString(fEvent, EVENT_ATTR_WARN) == "OOPS"; }, 10000))
		<< ReadString(fEvent, EVENT_ATTR_WARN) << "\n" << testenv::ReadFile(editorLog);
	EXPECT_TRUE(WaitForWindow("^Ev_Warn$")) << "no Ev_Warn window\n"
											<< testenv::ReadFile(editorLog);
	EXPECT_TRUE(WaitFor([&]() { return LogHas(editorLog, "Tracker: Ev_Warn lists 1: " + fEvent); }))
		<< testenv::ReadFile(editorLog);
	std::this_thread::sleep_for(std::chrono::milliseconds(500));
	Picture("road-27-missed-ev-warn.png");

	// The watcher, started again, counts it in red.
	StartWatcher(fAlarm + 10 * 60 + 30, log);
	EXPECT_TRUE(WaitFor([&]() { return Icon(&digits, &missed) && missed > 4; }, 10000))
		<< "the icon is not red";
	Picture("road-28-tray-missed.png");
}

} // namespace

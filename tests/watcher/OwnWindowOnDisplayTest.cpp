// The watcher program on an X display without a tray: it shows its own
// window at the remembered place, and once a tray has come up, closing that
// window puts the watcher into the tray. The boot script's block, switched
// on, starts this watcher.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "BAlert.h"
#include "BDeskbar.h"
#include "FixInUserBootscript.h"
#include "Prefs.h"
#include "TestEnvironment.h"
#include "XSession.h"

extern char** environ;

namespace {

const char* const kWatcher = WATCHER_PROGRAM;

// Processes of the watcher program started by this test (its home folder is
// in their environment): the program and the tray host it leaves.
std::vector<pid_t> WatcherProcesses()
{
	return testenv::TestProcesses(kWatcher);
}

struct Geometry {
	int x = -1, y = -1, width = 0, height = 0;
};

class OwnWindowOnDisplay : public testing::Test {
protected:
	void SetUp() override
	{
		std::string missing = XSession::MissingPrograms(true);
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << " (Debian packages xvfb and trayer)";
		std::string error;
		ASSERT_TRUE(fSession.Start(false, &error)) << error;
	}
	void TearDown() override
	{
		if (fWatcher > 0 && waitpid(fWatcher, nullptr, WNOHANG) == 0) {
			kill(fWatcher, SIGKILL);
			waitpid(fWatcher, nullptr, 0);
		}
		for (pid_t pid : WatcherProcesses())
			kill(pid, SIGKILL);
		fSession.Stop();
	}

	// Starts the watcher without waiting for it.
	void StartWatcher()
	{
		fWatcher = testenv::SpawnLogged(kWatcher, testenv::Root() + "/vigilbar.out");
		ASSERT_GT(fWatcher, 0);
	}

	bool WatcherEnded(int* code)
	{
		int status = 0;
		if (waitpid(fWatcher, &status, WNOHANG) != fWatcher)
			return false;
		fWatcher = -1;
		*code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		return true;
	}

	// The visible window with the title, if there is one.
	bool FindWindow(const char* title, Geometry* geometry)
	{
		std::string ids;
		if (fSession.Run({"xdotool", "search", "--onlyvisible", "--name", title}, &ids) != 0)
			return false;
		std::istringstream lines(ids);
		std::string id;
		while (std::getline(lines, id)) {
			std::string text;
			if (fSession.Run({"xdotool", "getwindowgeometry", id}, &text) != 0)
				continue;
			size_t at = text.find("Position: ");
			size_t size = text.find("Geometry: ");
			if (at != std::string::npos && size != std::string::npos
				&& sscanf(text.c_str() + at, "Position: %d,%d", &geometry->x, &geometry->y) == 2
				&& sscanf(text.c_str() + size, "Geometry: %dx%d", &geometry->width,
					   &geometry->height) == 2)
				return true;
		}
		return false;
	}

	// Visible windows of the watcher program (its own window and its alerts).
	int VisibleWatcherWindows()
	{
		std::string ids;
		if (fSession.Run({"xdotool", "search", "--onlyvisible", "--classname", "Vigilbar"}, &ids)
			!= 0)
			return 0;
		int count = 0;
		std::istringstream lines(ids);
		std::string id;
		while (std::getline(lines, id))
			count += !id.empty();
		return count;
	}

	void SavePicture(const char* name)
	{
		std::string path = std::string(AGENDO_TEST_OUTPUT_DIR) + "/" + name;
		fSession.Run({"mkdir", "-p", AGENDO_TEST_OUTPUT_DIR});
		fSession.Run({"import", "-display", fSession.Display(), "-window", "root", path});
	}

	XSession fSession;
	pid_t fWatcher = -1;
};

TEST_F(OwnWindowOnDisplay, WithoutATrayTheOwnWindowShowsAndClosingItInstallsTheItem)
{
	{
		Prefs prefs;
		// Within the display's 320 x 200, the Quit button on it, clear of the alert.
		BRect remembered(10, 5, 355, 85);
		ASSERT_TRUE(prefs.PutRect(PREFS_OWN_FRAME, &remembered));
	}
	StartWatcher();
	Geometry window;
	ASSERT_TRUE(WaitFor([&]() { return FindWindow("Event-DaemonWin", &window); }, 30000))
		<< testenv::ReadFile(testenv::Root() + "/vigilbar.out");
	EXPECT_EQ(window.x, 10);
	EXPECT_EQ(window.y, 5);
	EXPECT_EQ(window.width, 346) << "345 wide from its left to its right pixel";
	EXPECT_EQ(window.height, 81);
	int code = -1;
	EXPECT_FALSE(WatcherEnded(&code)) << "the program runs while its window is shown";
	BDeskbar deskbar;
	EXPECT_FALSE(deskbar.HasItem("Vigilbar"));

	// The alert that tells why (the error's text) holds the other windows
	// until it is answered.
	ASSERT_TRUE(WaitFor([&]() { return VisibleWatcherWindows() == 2; }))
		<< VisibleWatcherWindows() << " windows";
	ASSERT_EQ(fSession.Run({"xdotool", "key", "Return"}), 0);
	ASSERT_TRUE(WaitFor([&]() { return VisibleWatcherWindows() == 1; }));
	SavePicture("own-window-on-display.png");

	// A tray comes up; the Quit button ends the program, which installs its item.
	std::string error;
	ASSERT_TRUE(fSession.StartTray(&error)) << error;
	const int quitX = window.x + window.width - 80 + 35;
	const int quitY = window.y + 4 + 7;
	ASSERT_EQ(fSession.Run({"xdotool", "mousemove", std::to_string(quitX), std::to_string(quitY),
		"click", "1"}), 0);
	ASSERT_TRUE(WaitFor([&]() { return WatcherEnded(&code); }, 30000))
		<< testenv::ReadFile(testenv::Root() + "/vigilbar.out");
	EXPECT_EQ(code, 0);
	EXPECT_TRUE(WaitFor([&]() { return deskbar.HasItem("Vigilbar"); }, 20000));
	EXPECT_FALSE(FindWindow("Event-DaemonWin", &window));
	{
		Prefs prefs;
		EXPECT_EQ(prefs.fOwnFrame.LeftTop(), BPoint(10, 5)) << "the place is remembered";
	}
	EXPECT_EQ(deskbar.RemoveItem("Vigilbar"), B_OK);
	EXPECT_TRUE(WaitFor([]() { return WatcherProcesses().empty(); }, 10000));
}

// The boot script's block, switched on, starts this very watcher.
TEST_F(OwnWindowOnDisplay, ActiveBootScriptBlockStartsThisWatcher)
{
	testenv::RemoveTree(testenv::Home() + "/.config/boot");
	set_alert_test_hook([](const char*, const char*, const char**) { return int32(0); });
	EXPECT_FALSE(FixInUserBootscript(true, false, false));  // creates the script
	EXPECT_TRUE(FixInUserBootscript(true, false, false));   // adds the block
	set_alert_test_hook(nullptr);
	std::string error;
	ASSERT_TRUE(fSession.StartTray(&error)) << error;
	BDeskbar deskbar;

	// Commented out, the block starts nothing.
	ASSERT_EQ(fSession.Run({"sh", UserBootscriptPath().String()}), 0);
	EXPECT_TRUE(WatcherProcesses().empty());
	EXPECT_FALSE(deskbar.HasItem("Vigilbar"));

	EXPECT_FALSE(FixInUserBootscript(false, true, false));  // switches it on
	EXPECT_FALSE(FixInUserBootscript(false, false, true));
	ASSERT_EQ(fSession.Run({"sh", UserBootscriptPath().String()}), 0);
	EXPECT_TRUE(WaitFor([&]() { return deskbar.HasItem("Vigilbar"); }, 20000));
	// The program ends after installing (its exit finds the item there); only
	// the tray host is left.
	EXPECT_TRUE(WaitFor([]() { return WatcherProcesses().size() == 1; }, 10000));
	EXPECT_EQ(deskbar.RemoveItem("Vigilbar"), B_OK);
	EXPECT_TRUE(WaitFor([]() { return WatcherProcesses().empty(); }, 10000));
}

} // namespace

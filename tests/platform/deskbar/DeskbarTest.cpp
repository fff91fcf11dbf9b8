// The tray: items live in replicant hosts started from the view's program,
// show as system-tray icons on a real X display with a real tray, take
// clicks, and go away on RemoveItem; without a tray nothing is left behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BDeskbar.h"
#include "BMessage.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BString.h"
#include "MessageBus.h"
#include "ReplicantProtocol.h"
#include "TestEnvironment.h"
#include "TestTrayView.h"
#include "TrayTestSupport.h"
#include "XSession.h"
#include "entry_ref.h"

namespace {

// #pragma mark - without a tray

struct RefusalCase {
	const char* name;
	const char* addOn;
	const char* platform; // QT_QPA_PLATFORM for the host; null keeps the test's
	bool removeDisplay;
	status_t expected;
};

const RefusalCase kRefusals[] = {
	{"OffscreenHasNoTray", kTestTraySignature, nullptr, false, B_NO_TRAY},
	{"NoDisplayHasNoTray", kTestTraySignature, "xcb", true, B_NO_TRAY},
	{"ArchiveWithoutAddOn", "", nullptr, false, B_BAD_VALUE},
	{"UnknownProgram", "application/x-vnd.agendo-no-such-program", nullptr, false,
		B_LAUNCH_FAILED_APP_NOT_FOUND},
};

class DeskbarRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(DeskbarRefusal, AddItemFailsAndLeavesNothingRunning)
{
	const RefusalCase& c = GetParam();
	RegisterTestProgram();
	std::string record = testenv::Root() + "/record-" + c.name;
	// The view (and with it this process's own offscreen Qt) comes first.
	TestTrayView view(BRect(0, 0, 15, 15), "TestItem", record, kTestTrayClass, c.addOn);
	EnvGuard platform("QT_QPA_PLATFORM", c.platform ? c.platform : getenv("QT_QPA_PLATFORM"));
	EnvGuard display("DISPLAY", c.removeDisplay ? nullptr : getenv("DISPLAY"));

	BDeskbar deskbar;
	int32 id = -7;
	status_t status = deskbar.AddItem(&view, &id);
	EXPECT_EQ(status, c.expected) << status_text(status);
	EXPECT_EQ(id, -7);
	if (c.expected == B_NO_TRAY) {
		EXPECT_STREQ(status_text(status), "No system tray is available");
	}
	EXPECT_FALSE(deskbar.HasItem("TestItem"));
	EXPECT_EQ(deskbar.CountItems(), 0);
	EXPECT_EQ(deskbar.RemoveItem("TestItem"), B_NAME_NOT_FOUND);
	EXPECT_TRUE(WaitFor([]() { return HostProcesses().empty(); }, 5000));
	EXPECT_EQ(CountLines(record, "constructed"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeskbarRefusal, testing::ValuesIn(kRefusals),
	[](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(DeskbarArguments, NullAndNamelessViewsAreRefused)
{
	BDeskbar deskbar;
	EXPECT_EQ(deskbar.AddItem(static_cast<BView*>(nullptr)), B_BAD_VALUE);
	TestTrayView nameless(BRect(0, 0, 15, 15), nullptr, "");
	EXPECT_EQ(deskbar.AddItem(&nameless), B_BAD_VALUE);
	EXPECT_EQ(deskbar.AddItem(static_cast<entry_ref*>(nullptr)), B_NOT_SUPPORTED);
	EXPECT_FALSE(deskbar.HasItem(nullptr));
	EXPECT_FALSE(deskbar.HasItem(""));
	EXPECT_EQ(deskbar.RemoveItem(nullptr), B_BAD_VALUE);
}

// #pragma mark - on an X display

// Each test gets a display of its own with a tray (WithTray) or without.
class DeskbarOnDisplay : public testing::Test {
protected:
	virtual bool WithTray() const { return true; }

	void SetUp() override
	{
		std::string missing = XSession::MissingPrograms(WithTray());
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << " (Debian packages xvfb and trayer)";
		// This process keeps its offscreen Qt; only the hosts use the display.
		TestTrayView first(BRect(0, 0, 1, 1), "first", "");
		std::string error;
		ASSERT_TRUE(fSession.Start(WithTray(), &error)) << error;
		RegisterTestProgram();
	}

	void TearDown() override
	{
		// Whatever a failed test left behind goes with its display.
		for (pid_t pid : HostProcesses())
			kill(pid, SIGKILL);
		fSession.Stop();
	}

	// Waits until the screen shows at least a few pixels of the colour;
	// their bounding box.
	bool WaitForColor(rgb_color color, int* left, int* top, int* right, int* bottom)
	{
		return WaitFor([&]() {
			Screenshot shot;
			return fSession.Capture(&shot) && shot.Count(color, left, top, right, bottom) >= 16;
		});
	}

	int Click(int x, int y, int button)
	{
		return fSession.Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y),
			"click", std::to_string(button)});
	}

	// True when a visible window of the test replicant program has its
	// top left corner at the point (the popup menu's place); its size.
	bool HasWindowAt(int x, int y, int* width = nullptr, int* height = nullptr)
	{
		std::string ids;
		std::string program = kReplicantProgram;
		std::string className = program.substr(program.rfind('/') + 1);
		if (fSession.Run({"xdotool", "search", "--onlyvisible", "--classname", className}, &ids) != 0)
			return false;
		std::istringstream lines(ids);
		std::string id;
		while (std::getline(lines, id)) {
			std::string geometry;
			if (fSession.Run({"xdotool", "getwindowgeometry", id}, &geometry) != 0)
				continue;
			int wx = -1, wy = -1, ww = 0, wh = 0;
			size_t at = geometry.find("Position: ");
			size_t size = geometry.find("Geometry: ");
			if (at == std::string::npos || size == std::string::npos
				|| sscanf(geometry.c_str() + at, "Position: %d,%d", &wx, &wy) != 2
				|| sscanf(geometry.c_str() + size, "Geometry: %dx%d", &ww, &wh) != 2)
				continue;
			if (std::abs(wx - x) <= 1 && std::abs(wy - y) <= 1) {
				if (width)
					*width = ww;
				if (height)
					*height = wh;
				return true;
			}
		}
		return false;
	}

	// A record file of this test's own.
	static std::string RecordPath()
	{
		return testenv::Root() + "/record-"
			+ testing::UnitTest::GetInstance()->current_test_info()->name();
	}

	XSession fSession;
};

TEST_F(DeskbarOnDisplay, ItemShowsTakesClicksAndGoesOnRemoval)
{
	std::string record = RecordPath();
	BDeskbar deskbar;
	{
		TestTrayView view(BRect(0, 0, 15, 15), "TestItem", record);
		int32 id = -1;
		ASSERT_EQ(deskbar.AddItem(&view, &id), B_OK);
		EXPECT_GT(id, 0);
	}
	EXPECT_TRUE(deskbar.HasItem("TestItem"));
	EXPECT_FALSE(deskbar.HasItem("testitem"));
	EXPECT_EQ(deskbar.CountItems(), 1);
	ASSERT_EQ(HostProcesses().size(), 1u);
	EXPECT_EQ(CountLines(record, "constructed"), 1);
	EXPECT_EQ(CountLines(record, "attached"), 1);

	// The icon is the view's drawing.
	int left, top, right, bottom;
	ASSERT_TRUE(WaitForColor(kTestTrayFirstColor, &left, &top, &right, &bottom))
		<< "the icon's colour never showed";
	int x = (left + right) / 2, y = (top + bottom) / 2;

	// A primary click reaches MouseDown with the primary button, and the
	// icon follows the redraw the view asks for.
	ASSERT_EQ(Click(x, y, 1), 0);
	ASSERT_TRUE(WaitFor([&]() { return CountLines(record, "down 1") == 1; }))
		<< testenv::ReadFile(record);
	EXPECT_TRUE(WaitForColor(kTestTraySecondColor, &left, &top, &right, &bottom))
		<< "the icon did not follow the view's redraw";

	// A secondary click reaches it with the secondary button; the menu the
	// view opens there is placed at the pointer.
	ASSERT_EQ(Click(x, y, 3), 0);
	ASSERT_TRUE(WaitFor([&]() { return CountLines(record, "down 2") == 1; }))
		<< testenv::ReadFile(record);
	std::string menu;
	ASSERT_TRUE(HasLineStarting(record, "menu ", &menu));
	int menuX = -1, menuY = -1;
	ASSERT_EQ(sscanf(menu.c_str(), "menu %d %d", &menuX, &menuY), 2);
	EXPECT_NEAR(menuX, x, 1);
	EXPECT_NEAR(menuY, y, 1);
	int menuWidth = 0, menuHeight = 0;
	ASSERT_TRUE(WaitFor([&]() { return HasWindowAt(x, y, &menuWidth, &menuHeight); }))
		<< "no window of the host opened at the pointer";
	// Its items' messages reach the view in the host.
	ASSERT_EQ(Click(x + menuWidth / 2, y + menuHeight * 3 / 4, 1), 0);
	EXPECT_TRUE(WaitFor([&]() { return CountLines(record, "chose second") == 1; }))
		<< testenv::ReadFile(record);
	EXPECT_EQ(CountLines(record, "down 1"), 1);

	// It pulses.
	EXPECT_TRUE(WaitFor([&]() { return CountLines(record, "pulse") >= 2; }))
		<< testenv::ReadFile(record);

	// RemoveItem destroys the view and ends the host.
	ASSERT_EQ(deskbar.RemoveItem("TestItem"), B_OK);
	EXPECT_EQ(CountLines(record, "destroyed"), 1);
	EXPECT_FALSE(deskbar.HasItem("TestItem"));
	EXPECT_EQ(deskbar.CountItems(), 0);
	EXPECT_TRUE(HostProcesses().empty());
	EXPECT_EQ(deskbar.RemoveItem("TestItem"), B_NAME_NOT_FOUND);
}

TEST_F(DeskbarOnDisplay, ItemRemovesItselfFromInsideItsHost)
{
	std::string record = RecordPath();
	BDeskbar deskbar;
	{
		TestTrayView view(BRect(0, 0, 15, 15), "SelfRemoving", record);
		ASSERT_EQ(deskbar.AddItem(&view), B_OK);
	}
	int left, top, right, bottom;
	ASSERT_TRUE(WaitForColor(kTestTrayFirstColor, &left, &top, &right, &bottom));
	ASSERT_EQ(Click((left + right) / 2, (top + bottom) / 2, 2), 0);
	ASSERT_TRUE(WaitFor([&]() { return CountLines(record, "destroyed") == 1; }))
		<< testenv::ReadFile(record);
	// Inside the host the removal is accepted and the item is gone at once.
	EXPECT_EQ(CountLines(record, "down 4"), 1);
	EXPECT_EQ(CountLines(record, "removed 0 has 0"), 1) << testenv::ReadFile(record);
	EXPECT_TRUE(WaitFor([&]() { return !deskbar.HasItem("SelfRemoving"); }));
	EXPECT_TRUE(WaitFor([]() { return HostProcesses().empty(); }));
}

TEST_F(DeskbarOnDisplay, TerminatedHostDestroysTheViewFirst)
{
	std::string record = RecordPath();
	BDeskbar deskbar;
	{
		TestTrayView view(BRect(0, 0, 15, 15), "Terminated", record);
		ASSERT_EQ(deskbar.AddItem(&view), B_OK);
	}
	std::vector<pid_t> hosts = HostProcesses();
	ASSERT_EQ(hosts.size(), 1u);
	ASSERT_EQ(kill(hosts[0], SIGTERM), 0);
	EXPECT_TRUE(WaitFor([&]() { return CountLines(record, "destroyed") == 1; }))
		<< testenv::ReadFile(record);
	EXPECT_TRUE(WaitFor([]() { return HostProcesses().empty(); }));
	EXPECT_FALSE(deskbar.HasItem("Terminated"));
}

TEST_F(DeskbarOnDisplay, KilledHostLeavesTheNameFree)
{
	std::string record = RecordPath();
	// A name the bus must encode, and long enough to be cut.
	std::string name = "Killed item \xc3\xbc " + std::string(200, 'k');
	BDeskbar deskbar;
	TestTrayView view(BRect(0, 0, 15, 15), name.c_str(), record);
	ASSERT_EQ(deskbar.AddItem(&view), B_OK);
	EXPECT_TRUE(deskbar.HasItem(name.c_str()));
	std::vector<pid_t> hosts = HostProcesses();
	ASSERT_EQ(hosts.size(), 1u);
	ASSERT_EQ(kill(hosts[0], SIGKILL), 0);
	ASSERT_TRUE(WaitFor([]() { return HostProcesses().empty(); }));
	EXPECT_FALSE(deskbar.HasItem(name.c_str()));
	EXPECT_EQ(deskbar.RemoveItem(name.c_str()), B_NAME_NOT_FOUND);

	ASSERT_EQ(deskbar.AddItem(&view), B_OK);
	EXPECT_TRUE(deskbar.HasItem(name.c_str()));
	EXPECT_EQ(CountLines(record, "constructed"), 2);
	EXPECT_EQ(deskbar.RemoveItem(name.c_str()), B_OK);
	EXPECT_EQ(CountLines(record, "destroyed"), 1);
	EXPECT_TRUE(HostProcesses().empty());
}

TEST_F(DeskbarOnDisplay, IconComesBackWithANewTray)
{
	std::string record = RecordPath();
	BDeskbar deskbar;
	TestTrayView view(BRect(0, 0, 15, 15), "Returning", record);
	ASSERT_EQ(deskbar.AddItem(&view), B_OK);
	int left, top, right, bottom;
	ASSERT_TRUE(WaitForColor(kTestTrayFirstColor, &left, &top, &right, &bottom));

	// The panel goes away: the item stays.
	fSession.StopTray();
	EXPECT_TRUE(WaitFor([&]() {
		Screenshot shot;
		return fSession.Capture(&shot) && shot.Count(kTestTrayFirstColor) == 0;
	}));
	EXPECT_TRUE(deskbar.HasItem("Returning"));

	std::string error;
	ASSERT_TRUE(fSession.StartTray(&error)) << error;
	EXPECT_TRUE(WaitForColor(kTestTrayFirstColor, &left, &top, &right, &bottom))
		<< "the icon did not return to the new tray";
	EXPECT_EQ(CountLines(record, "constructed"), 1);
	EXPECT_EQ(deskbar.RemoveItem("Returning"), B_OK);
}

TEST_F(DeskbarOnDisplay, ItemOutlivesTheProgramThatAddedIt)
{
	std::string record = RecordPath();
	std::string output;
	ASSERT_EQ(fSession.Run({kReplicantProgram, "--add", "Standalone", record}, &output), 0)
		<< output;
	BDeskbar deskbar;
	EXPECT_TRUE(deskbar.HasItem("Standalone"));
	EXPECT_EQ(HostProcesses().size(), 1u);
	// The host, registered under a signature of its own, leaves the
	// program's registration as it was.
	BNode program(kReplicantProgram);
	BString signature;
	ASSERT_EQ(program.ReadAttrString("BEOS:APP_SIG", &signature), B_OK);
	EXPECT_STREQ(signature.String(), kTestTraySignature);
	EXPECT_FALSE(BMimeType("application/x-vnd.agendo-tray-_53tandalone").IsInstalled());
	// The program itself (single launch) still starts normally while its
	// item is shown: its launch is not handed to the host.
	ASSERT_EQ(fSession.Run({kReplicantProgram}, &output), 0);
	EXPECT_EQ(output, "started normally\n");
	EXPECT_EQ(deskbar.RemoveItem("Standalone"), B_OK);
	EXPECT_EQ(CountLines(record, "destroyed"), 1);
	EXPECT_TRUE(HostProcesses().empty());
}

TEST_F(DeskbarOnDisplay, SecondItemOfTheSameNameIsRefused)
{
	std::string record = RecordPath();
	BDeskbar deskbar;
	TestTrayView first(BRect(0, 0, 15, 15), "Twice", record);
	ASSERT_EQ(deskbar.AddItem(&first), B_OK);
	TestTrayView second(BRect(0, 0, 15, 15), "Twice", record);
	EXPECT_EQ(deskbar.AddItem(&second), B_NAME_IN_USE);
	EXPECT_EQ(CountLines(record, "constructed"), 1);
	EXPECT_EQ(HostProcesses().size(), 1u);
	EXPECT_EQ(deskbar.RemoveItem("Twice"), B_OK);
	EXPECT_TRUE(HostProcesses().empty());
}

TEST_F(DeskbarOnDisplay, TwoItemsOfOneNameAddedAtOnceGiveOneIcon)
{
	std::string record = RecordPath();
	TestTrayView first(BRect(0, 0, 15, 15), "Racing", record);
	TestTrayView second(BRect(0, 0, 15, 15), "Racing", record);
	status_t results[2] = {B_ERROR, B_ERROR};
	std::thread one([&]() { results[0] = BDeskbar().AddItem(&first); });
	std::thread two([&]() { results[1] = BDeskbar().AddItem(&second); });
	one.join();
	two.join();
	std::sort(results, results + 2);
	// The later one is refused by name, never reported as a failed launch.
	EXPECT_EQ(results[0], B_NAME_IN_USE) << status_text(results[0]);
	EXPECT_EQ(results[1], B_OK) << status_text(results[1]);
	EXPECT_EQ(CountLines(record, "constructed"), 1);
	EXPECT_TRUE(WaitFor([]() { return HostProcesses().size() == 1; }, 5000));
	BDeskbar deskbar;
	EXPECT_EQ(deskbar.CountItems(), 1);
	EXPECT_EQ(deskbar.RemoveItem("Racing"), B_OK);
	EXPECT_TRUE(HostProcesses().empty());
}

TEST_F(DeskbarOnDisplay, MessagesOfOtherProgramsReachTheView)
{
	std::string record = RecordPath();
	BDeskbar deskbar;
	TestTrayView view(BRect(0, 0, 15, 15), "Listening", record);
	ASSERT_EQ(deskbar.AddItem(&view), B_OK);
	ASSERT_EQ(message_bus_send(replicant::HostSignature("Listening").c_str(), BMessage('tst2')),
		B_OK);
	EXPECT_TRUE(WaitFor([&]() { return CountLines(record, "chose second") == 1; }))
		<< testenv::ReadFile(record);
	EXPECT_EQ(deskbar.RemoveItem("Listening"), B_OK);
}

TEST_F(DeskbarOnDisplay, ArchiveNamingAnotherClassIsRefused)
{
	std::string record = RecordPath();
	BDeskbar deskbar;
	TestTrayView view(BRect(0, 0, 15, 15), "Intruder", record, "SomeOtherTray");
	status_t status = deskbar.AddItem(&view);
	EXPECT_EQ(status, B_MISMATCHED_VALUES) << status_text(status);
	EXPECT_EQ(CountLines(record, "constructed"), 0);
	EXPECT_FALSE(deskbar.HasItem("Intruder"));
	EXPECT_TRUE(WaitFor([]() { return HostProcesses().empty(); }, 5000));
}

class DeskbarOnDisplayWithoutTray : public DeskbarOnDisplay {
protected:
	bool WithTray() const override { return false; }
};

TEST_F(DeskbarOnDisplayWithoutTray, RefusesTheItem)
{
	std::string record = RecordPath();
	BDeskbar deskbar;
	EXPECT_FALSE(deskbar.IsRunning());
	TestTrayView view(BRect(0, 0, 15, 15), "TestItem", record);
	status_t status = deskbar.AddItem(&view);
	EXPECT_EQ(status, B_NO_TRAY) << status_text(status);
	EXPECT_STREQ(status_text(status), "No system tray is available");
	EXPECT_FALSE(deskbar.HasItem("TestItem"));
	EXPECT_TRUE(WaitFor([]() { return HostProcesses().empty(); }, 5000));
	EXPECT_EQ(CountLines(record, "constructed"), 0);
}

} // namespace

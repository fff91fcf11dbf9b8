// The tray of today's desktops: on a StatusNotifierItem host (a session bus
// of the test's own, status-notifier-watcher and gtk-sni-tray-standalone on
// Xvfb) an item shows its view's drawing, takes activations as clicks,
// exports its view's pop-up menu for the host to show, delivers the choices
// made there to the view, comes back with a new host and goes on removal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

#include "BDeskbar.h"
#include "TestEnvironment.h"
#include "TestTrayView.h"
#include "TrayTestSupport.h"
#include "XSession.h"

namespace {

class DeskbarOnSniHost : public testing::Test {
protected:
	void SetUp() override
	{
		std::string missing = XSession::MissingSniPrograms();
		if (!missing.empty())
			GTEST_SKIP() << "needs " << missing << " (Debian packages xvfb, dbus, "
						 << "haskell-status-notifier-item-utils and haskell-gtk-sni-tray-utils)";
		// This process keeps its offscreen Qt; only the hosts use the display.
		TestTrayView first(BRect(0, 0, 1, 1), "first", "");
		std::string error;
		ASSERT_TRUE(fSession.Start(false, &error)) << error;
		ASSERT_TRUE(fSession.StartSniTray(&error)) << error;
		RegisterTestProgram();
		fRecord = testenv::Root() + "/record-"
			+ testing::UnitTest::GetInstance()->current_test_info()->name();
		fOutput = std::string(AGENDO_TEST_OUTPUT_DIR) + "/"
			+ testing::UnitTest::GetInstance()->current_test_info()->name();
		mkdir(AGENDO_TEST_OUTPUT_DIR, 0755);
	}

	void TearDown() override
	{
		for (pid_t pid : HostProcesses())
			kill(pid, SIGKILL);
		fSession.Stop();
	}

	bool WaitForColor(rgb_color color, int* x, int* y)
	{
		int left, top, right, bottom;
		bool shown = WaitFor([&]() {
			Screenshot shot;
			return fSession.Capture(&shot) && shot.Count(color, &left, &top, &right, &bottom) >= 16;
		});
		*x = (left + right) / 2;
		*y = (top + bottom) / 2;
		return shown;
	}

	bool ColorGone(rgb_color color)
	{
		return WaitFor([&]() {
			Screenshot shot;
			return fSession.Capture(&shot) && shot.Count(color) == 0;
		});
	}

	int Click(int x, int y, int button)
	{
		return fSession.Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y),
			"click", std::to_string(button)});
	}

	// A call to the session bus; its printed reply.
	std::string Call(const std::vector<std::string>& arguments)
	{
		std::vector<std::string> argv = {"dbus-send", "--session", "--print-reply"};
		argv.insert(argv.end(), arguments.begin(), arguments.end());
		std::string reply;
		if (fSession.Run(argv, &reply) != 0)
			return std::string();
		return reply;
	}

	// The bus names of the items the watcher knows.
	std::vector<std::string> RegisteredItems()
	{
		std::string reply = Call({"--dest=org.kde.StatusNotifierWatcher",
			"/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get",
			"string:org.kde.StatusNotifierWatcher", "string:RegisteredStatusNotifierItems"});
		std::vector<std::string> items;
		std::regex item("org\\.kde\\.StatusNotifierItem-[0-9]+-[0-9]+");
		for (auto it = std::sregex_iterator(reply.begin(), reply.end(), item);
			 it != std::sregex_iterator(); ++it)
			items.push_back(it->str());
		return items;
	}

	std::string ItemService()
	{
		std::vector<std::string> items;
		WaitFor([&]() {
			items = RegisteredItems();
			return !items.empty();
		});
		return items.empty() ? std::string() : items.front();
	}

	XSession fSession;
	std::string fRecord;
	std::string fOutput;
};

TEST_F(DeskbarOnSniHost, ItemShowsTakesClicksAndExportsItsMenu)
{
	BDeskbar deskbar;
	{
		TestTrayView view(BRect(0, 0, 15, 15), "TestItem", fRecord);
		ASSERT_EQ(deskbar.AddItem(&view), B_OK);
	}
	EXPECT_TRUE(deskbar.HasItem("TestItem"));
	std::string service = ItemService();
	ASSERT_FALSE(service.empty()) << "the item never registered with the watcher";

	int x, y;
	ASSERT_TRUE(WaitForColor(kTestTrayFirstColor, &x, &y)) << "the icon never showed in the host";
	fSession.SavePicture(fOutput + "-icon.png");

	// A primary click is an activation: MouseDown with the primary button,
	// and the icon follows the redraw.
	ASSERT_EQ(Click(x, y, 1), 0);
	ASSERT_TRUE(WaitFor([&]() { return CountLines(fRecord, "down 1") == 1; }))
		<< testenv::ReadFile(fRecord);
	ASSERT_TRUE(WaitForColor(kTestTraySecondColor, &x, &y))
		<< "the icon did not follow the view's redraw";

	// The host shows the view's tool tip.
	std::string tip = Call({"--dest=" + service, "/StatusNotifierItem",
		"org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierItem",
		"string:ToolTip"});
	EXPECT_NE(tip.find("Test tray item"), std::string::npos) << tip;

	// The view's menu is the item's exported menu.
	std::string layout = Call({"--dest=" + service, "/MenuBar", "com.canonical.dbusmenu.GetLayout",
		"int32:0", "int32:-1", "array:string:"});
	EXPECT_NE(layout.find("First item of the menu"), std::string::npos) << layout;
	EXPECT_NE(layout.find("Second item of the menu"), std::string::npos) << layout;

	// A secondary click makes the host show that menu; the second item
	// chosen there reaches the view as from its own menu.
	ASSERT_EQ(Click(x, y, 3), 0);
	// The host's menu: a light box of two rows.
	const rgb_color kMenuColor = {255, 255, 255, 255};
	int left = 0, top = 0, right = 0, bottom = 0;
	ASSERT_TRUE(WaitFor([&]() {
		Screenshot shot;
		return fSession.Capture(&shot)
			&& shot.Count(kMenuColor, &left, &top, &right, &bottom) > 400;
	})) << "the host showed no menu";
	fSession.SavePicture(fOutput + "-menu.png");
	ASSERT_EQ(Click((left + right) / 2, top + (bottom - top) * 3 / 4, 1), 0);
	EXPECT_TRUE(WaitFor([&]() { return CountLines(fRecord, "chose second") == 1; }))
		<< testenv::ReadFile(fRecord);

	// A host that asks for the context menu itself gets MouseDown with the
	// secondary button, at the place it gives.
	Call({"--dest=" + service, "/StatusNotifierItem", "org.kde.StatusNotifierItem.ContextMenu",
		"int32:120", "int32:90"});
	EXPECT_TRUE(WaitFor([&]() { return CountLines(fRecord, "menu 120 90") == 1; }))
		<< testenv::ReadFile(fRecord);
	fSession.Run({"xdotool", "key", "Escape"});

	// Removal takes the icon away.
	EXPECT_EQ(deskbar.RemoveItem("TestItem"), B_OK);
	EXPECT_FALSE(deskbar.HasItem("TestItem"));
	EXPECT_TRUE(ColorGone(kTestTraySecondColor)) << "the icon stayed after removal";
	EXPECT_TRUE(WaitFor([&]() { return RegisteredItems().empty(); }));
	EXPECT_EQ(CountLines(fRecord, "destroyed"), 1);
}

TEST_F(DeskbarOnSniHost, IconComesBackWithANewHost)
{
	BDeskbar deskbar;
	{
		TestTrayView view(BRect(0, 0, 15, 15), "TestItem", fRecord);
		ASSERT_EQ(deskbar.AddItem(&view), B_OK);
	}
	int x, y;
	ASSERT_TRUE(WaitForColor(kTestTrayFirstColor, &x, &y));
	fSession.StopSniHost();
	ASSERT_TRUE(ColorGone(kTestTrayFirstColor));
	std::string error;
	ASSERT_TRUE(fSession.StartSniHost(&error)) << error;
	EXPECT_TRUE(WaitForColor(kTestTrayFirstColor, &x, &y)) << "the icon did not come back";
	EXPECT_TRUE(deskbar.HasItem("TestItem"));
	EXPECT_EQ(deskbar.RemoveItem("TestItem"), B_OK);
}

} // namespace

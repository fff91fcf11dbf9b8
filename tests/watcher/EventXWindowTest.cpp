// The watcher's own window: its size, place and views, what its menu and
// button do, the position it remembers, and its way out through the
// application. The pictures go to the test output folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BAlert.h"
#include "BApplication.h"
#include "BBitmap.h"
#include "BButton.h"
#include "BLooper.h"
#include "BMenuItem.h"
#include "BMessage.h"
#include "BMessenger.h"
#include "BPopUpMenu.h"
#include "BView.h"
#include "EventLView.h"
#include "EventXWindow.h"
#include "InterfaceTesting.h"
#include "LabelTable.h"
#include "LanguageSettings.h"
#include "Prefs.h"
#include "TestEnvironment.h"

namespace {

// The fixture cases share one TestApp, but each gets a fresh owner looper, messenger and alert
// list. A case opens a ProbeWindow, drives it by clicks or posted messages, lets the queues run
// with test_process_events() and then reads what was left behind: fOwner.received, fAlerts and
// fGone. The stored frame passes from one window to the next within a case, and TearDown deletes
// the settings folder so that it goes no further. The last test makes the application itself the
// owner and runs its real loop.
const char kSignature[] = "application/x-vnd.agendo-own-window-test";

// Records what the application receives; quits as usual on B_QUIT_REQUESTED.
class TestApp : public BApplication {
public:
	TestApp() : BApplication(kSignature) {}
	void ReadyToRun() override
	{
		if (onReady)
			onReady();
	}
	void MessageReceived(BMessage* message) override
	{
		// Noted before the base class handles it, so codes that the base does not know are
		// recorded too.
		received.push_back(message->what);
		BApplication::MessageReceived(message);
	}
	bool QuitRequested() override
	{
		received.push_back(B_QUIT_REQUESTED);
		return true;
	}
	std::function<void()> onReady;
	std::vector<uint32> received;
};

// The BApplication constructor sets be_app, so later calls get the same object back. The cast
// holds only while no other kind of BApplication was created first in this process.
TestApp* App()
{
	if (be_app == nullptr)
		new TestApp();
	return static_cast<TestApp*>(be_app);
}

// Stands in for the watcher application as the window's owner.
class Owner : public BHandler {
public:
	Owner() : BHandler("owner") {}
	void MessageReceived(BMessage* message) override { received.push_back(message->what); }
	std::vector<uint32> received;
};

// Tells when the window is gone.
class ProbeWindow : public EventXWindow {
public:
	// The rectangle is 345 wide (400 - 55) and 80 high (130 - 50). The flag belongs to the test
	// and must outlive the window, since the destructor writes to it.
	ProbeWindow(BMessenger* owner, bool* gone)
		: EventXWindow(BRect(55, 50, 400, 130), owner), fGone(gone)
	{
		*fGone = false;
	}
	~ProbeWindow() override { *fGone = true; }

private:
	bool* fGone;
};

void StoreOwnFrame(BRect frame)
{
	Prefs prefs;
	prefs.PutRect(PREFS_OWN_FRAME, &frame);
}

BRect StoredOwnFrame()
{
	// A new Prefs object for each query, so that the answer does not come from one the test kept
	// since before the window closed.
	Prefs prefs;
	return prefs.fOwnFrame;
}

std::string OutputPath(const char* name)
{
	std::filesystem::create_directories(AGENDO_TEST_OUTPUT_DIR);
	return std::string(AGENDO_TEST_OUTPUT_DIR) + "/" + name;
}

class OwnWindowTest : public testing::Test {
protected:
	void SetUp() override
	{
		App();
		fLooper = new BLooper("owner looper");
		// The handler must belong to the looper before the messenger is made for the pair.
		fLooper->AddHandler(&fOwner);
		fLooper->Run();
		fMessenger = new BMessenger(&fOwner, fLooper);
		set_alert_test_hook([this](const char* title, const char* text, const char**) {
			// Title and text are joined with a bar, so that one comparison such as "Info|RFID..."
			// checks both.
			fAlerts.push_back(std::string(title) + "|" + text);
			return int32(0);
		});
	}
	void TearDown() override
	{
		set_alert_test_hook(nullptr);
		set_popup_menu_test_hook(nullptr);
		// The window goes first: while quitting it still sends 'Ervq' to the owner, which needs
		// the looper and fOwner in place.
		Close();
		fLooper->Lock();
		// fOwner is a member of the fixture, so it is taken out before the looper goes. Quit()
		// needs the lock and destroys the looper, which is why no Unlock() follows.
		fLooper->RemoveHandler(&fOwner);
		fLooper->Quit();
		delete fMessenger;
		testenv::RemoveTree(testenv::Home() + "/.config/Agendo");
	}
	EventXWindow* Open()
	{
		// The window owns the messenger it is given.
		fWindow = new ProbeWindow(new BMessenger(*fMessenger), &fGone);
		test_process_events();
		return fWindow;
	}
	void Close()
	{
		// fGone is tested before Lock(), because a window that closed itself is already deleted
		// and must not be touched. Quit() ends the window together with its lock.
		if (fWindow != nullptr && !fGone && fWindow->Lock())
			fWindow->Quit();
		fWindow = nullptr;
		test_process_events();
	}
	// Opens the menu view's popup with a click and chooses the item with the label.
	void ChooseFromMenu(const char* label, uint32 buttons)
	{
		// The hook looks the label up when the popup opens and answers with the item's index, or
		// -1 if there is none. It stays set until the next call or TearDown.
		set_popup_menu_test_hook([label](BPopUpMenu* menu, BPoint) {
			BMenuItem* item = menu->FindItem(label);
			return item != nullptr ? menu->IndexOf(item) : int32(-1);
		});
		fWindow->Lock();
		BView* view = fWindow->FindView("inWin");
		// The point goes through screen coordinates because it is known in the view's system,
		// while test_click() takes the window's.
		BPoint where = view->ConvertToScreen(BPoint(10, 10));
		fWindow->Unlock();
		test_click(fWindow, fWindow->ConvertFromScreen(where), buttons);
		test_process_events();
	}

	Owner fOwner;
	BLooper* fLooper = nullptr;
	BMessenger* fMessenger = nullptr;
	EventXWindow* fWindow = nullptr;
	bool fGone = false;
	std::vector<std::string> fAlerts;
};

TEST_F(OwnWindowTest, OpensSmallAtTheRememberedPlaceWithItsViews)
{
	StoreOwnFrame(BRect(300, 200, 700, 400));
	EventXWindow* window = Open();
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "Event-DaemonWin");
	EXPECT_EQ(window->Type(), B_DOCUMENT_WINDOW);
	EXPECT_TRUE(window->Flags() & B_NOT_ZOOMABLE);
	BRect frame = window->Frame();
	EXPECT_EQ(frame.LeftTop(), BPoint(300, 200));
	// Only the corner of the stored frame counts: that frame is 400 by 200, yet the window keeps
	// the 345 by 80 of its constructor.
	EXPECT_EQ(frame.Width(), 345);
	EXPECT_EQ(frame.Height(), 80);
	float minW, maxW, minH, maxH;
	window->GetSizeLimits(&minW, &maxW, &minH, &maxH);
	EXPECT_EQ(minW, 345);
	EXPECT_EQ(maxW, 600);
	EXPECT_EQ(minH, 80);
	EXPECT_EQ(maxH, 215);

	BView* background = window->FindView("bview");
	ASSERT_NE(background, nullptr);
	EXPECT_EQ(background->Frame(), BRect(1, 1, 346, 81));
	rgb_color grey = background->ViewColor();
	EXPECT_EQ(grey.red, 216);
	EXPECT_EQ(grey.green, 216);
	EXPECT_EQ(grey.blue, 216);

	EventLView* menuView = dynamic_cast<EventLView*>(window->FindView("inWin"));
	ASSERT_NE(menuView, nullptr);
	EXPECT_EQ(menuView->Frame(), BRect(10, 4, 30, 24));
	EXPECT_NE(menuView->PopUpMenu(), nullptr) << "a menu view not named Vigilbar has its menu";

	BButton* quit = dynamic_cast<BButton*>(window->FindView("quit"));
	ASSERT_NE(quit, nullptr);
	EXPECT_STREQ(quit->Label(), "Quit");
	EXPECT_EQ(quit->Frame(), BRect(265, 4, 335, 18));
	EXPECT_EQ(quit->Message()->what, uint32('Evqt'));

	EXPECT_EQ(render_window_to_png(window, OutputPath("own-window.png").c_str()), B_OK);
	window->Unlock();
}

TEST_F(OwnWindowTest, ResizingStaysWithinItsLimits)
{
	EventXWindow* window = Open();
	// The first case exceeds both maxima, the second falls below both minima, and the third lies
	// between and passes unchanged. All run on one window, so each starts from the size the last
	// one left.
	const struct {
		float width, height, expectWidth, expectHeight;
	} cases[] = {
		{1000, 1000, 600, 215}, {10, 10, 345, 80}, {400, 100, 400, 100},
	};
	for (const auto& c : cases) {
		window->Lock();
		window->ResizeTo(c.width, c.height);
		window->Unlock();
		test_process_events();
		window->Lock();
		EXPECT_EQ(window->Frame().Width(), c.expectWidth) << c.width;
		EXPECT_EQ(window->Frame().Height(), c.expectHeight) << c.height;
		// The button follows the right side.
		BView* quit = window->FindView("quit");
		// For example, at a width of 600 the bounds end at 600 and the button at 590.
		EXPECT_EQ(quit->Frame().right, window->Bounds().right - 10);
		window->Unlock();
	}
}

TEST_F(OwnWindowTest, ClosedWindowReopensWhereItWasLeft)
{
	EventXWindow* window = Open();
	window->Lock();
	window->MoveTo(300, 200);
	window->Unlock();
	test_process_events();
	test_close_window(window);
	test_process_events();
	EXPECT_TRUE(fGone);
	EXPECT_EQ(StoredOwnFrame().LeftTop(), BPoint(300, 200));
	// Comparing the whole list demands exactly one 'Ervq' and no 'Evqt', the code that the Quit
	// button would send first.
	EXPECT_EQ(fOwner.received, (std::vector<uint32>{'Ervq'}));

	window = Open();
	window->Lock();
	// The constructor was again given 55, 50, so this corner can only come from the stored frame.
	EXPECT_EQ(window->Frame().LeftTop(), BPoint(300, 200));
	EXPECT_EQ(window->Frame().Width(), 345);
	window->Unlock();
}

TEST_F(OwnWindowTest, QuitButtonTellsTheOwnerAndCloses)
{
	EventXWindow* window = Open();
	window->Lock();
	BView* quit = window->FindView("quit");
	// A point 20 right and 6 down from the corner, which lies inside the button's 70 by 14 area.
	BPoint center = quit->ConvertToScreen(quit->Bounds()).LeftTop() + BPoint(20, 6);
	window->Unlock();
	test_click(window, window->ConvertFromScreen(center));
	test_process_events();
	EXPECT_TRUE(fGone);
	EXPECT_EQ(fOwner.received, (std::vector<uint32>{'Evqt', 'Ervq'}));
}

TEST_F(OwnWindowTest, MenuOffersItsItemsAndTheWindowHandlesFew)
{
	Open();
	const uint32 buttons[] = {B_SECONDARY_MOUSE_BUTTON, B_PRIMARY_MOUSE_BUTTON};
	for (uint32 button : buttons) {
		// Emptied for each mouse button, so that the count of one below belongs to this click
		// alone.
		fAlerts.clear();
		ChooseFromMenu(getLabel(13), button);  // "About"
		ASSERT_EQ(fAlerts.size(), 1u) << button;
		EXPECT_EQ(fAlerts[0].substr(0, 5), "Info|");
		EXPECT_NE(fAlerts[0].find("Vigilbar"), std::string::npos);
	}
	// Items without a handler here change nothing.
	for (int label : {1, 39, 38, 125, 31}) {
		// Labels are looked up by number, so the test does not depend on their wording.
		ChooseFromMenu(getLabel(label), B_SECONDARY_MOUSE_BUTTON);
		EXPECT_FALSE(fGone) << getLabel(label);
	}
	// The one alert is left from the last "About" round; the items above added none.
	EXPECT_EQ(fAlerts.size(), 1u);
	EXPECT_TRUE(fOwner.received.empty());

	// "Remove from deskbar" carries the Quit button's code: the window closes.
	ChooseFromMenu(getLabel(33), B_SECONDARY_MOUSE_BUTTON);
	EXPECT_TRUE(fGone);
	EXPECT_EQ(fOwner.received, (std::vector<uint32>{'Evqt', 'Ervq'}));
}

TEST_F(OwnWindowTest, IncomingAndLanguageMessages)
{
	EventXWindow* window = Open();
	window->PostMessage('RFID');
	test_process_events();
	EXPECT_EQ(fAlerts, (std::vector<std::string>{"Info|RFID\n..incoming Message"}));

	// A language chosen here only reaches the owner: nothing is applied or stored.
	BMessage language('lxCL');
	language.AddInt32("_MenuItem", 0);
	language.AddString("_LangFilePath", (testenv::BinDir() + "/Dictionaries/Agendo.deDE").c_str());
	window->PostMessage(&language);
	test_process_events();
	EXPECT_EQ(fOwner.received, (std::vector<uint32>{'lxCL'}));
	// The label is still the English one, although the message named a German dictionary.
	EXPECT_STREQ(getLabel(1), "New Event");
	EXPECT_STREQ(AskStrSetting("Agendo", "LAST", false), "LAST");
	EXPECT_FALSE(fGone);
}

// The program's way: closing the window asks the application to quit.
TEST(OwnWindowAppTest, ClosingTheWindowEndsTheApplication)
{
	TestApp* app = App();
	bool gone = false;
	// The window is made from ReadyToRun(), once the loop is running. Run() returns only after the
	// quit, so the local flag is still alive when the destructor sets it.
	app->onReady = [&]() {
		EventXWindow* window = new ProbeWindow(new BMessenger(be_app), &gone);
		test_close_window(window);
	};
	app->Run();
	EXPECT_TRUE(gone);
	// The owner (here the application) hears 'Ervq' from the window's quit and
	// from its destructor, and the application is asked to quit.
	int quits = 0, gones = 0;
	// The list is never cleared, so the counts cover all that this shared application has
	// recorded, earlier tests included.
	for (uint32 what : app->received) {
		quits += what == B_QUIT_REQUESTED;
		gones += what == 'Ervq';
	}
	EXPECT_GE(quits, 1);
	EXPECT_EQ(gones, 2);
}

} // namespace

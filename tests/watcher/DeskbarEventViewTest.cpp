// The tray replicant away from the tray: its archive, its pulse handling with
// the clock set by the test, alarms opened through the file manager (a
// recorder stands in), its icon, its menu and the messages it handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AlarmScan.h"
#include "BApplication.h"
#include "BArchivable.h"
#include "BBitmap.h"
#include "BFile.h"
#include "BMenu.h"
#include "BMenuItem.h"
#include "BMessage.h"
#include "BMimeType.h"
#include "BPopUpMenu.h"
#include "BSeparatorItem.h"
#include "BWindow.h"
#include "DeskbarEventView.h"
#include "EvCLink.h"
#include "EventFixture.h"
#include "EventQueries.h"
#include "FixInUserBootscript.h"
#include "InterfaceDefs.h"
#include "InterfaceTesting.h"
#include "LabelTable.h"
#include "LxLabel.h"
#include "Prefs.h"
#include "SharedSettings.h"
#include "SharedWindows.h"
#include "TestEnvironment.h"
#include "entry_ref.h"

namespace {

const int kYear = 2009, kMonth = 3, kDay = 10;

// Moments are local times of one fixed day, so the cases do not depend on when they run. Passing
// another day reaches past midnight.
int64 At(int hour, int minute, int second = 0, int day = kDay)
{
	return LocalTime(kYear, kMonth, day, hour, minute, second);
}

// An event whose 15-minute alarm falls at the given moment.
std::string AlarmAt(const std::string& name, int64 alarm)
{
	// An alarm wanted at 10:00 gives a start of 10:15, from which PT15M leads back to 10:00.
	return MakeEvent({.name = name, .alarm = "PT15M", .start = alarm + 15 * 60});
}

std::string SettingsPath()
{
	char path[B_PATH_NAME_LENGTH];
	EXPECT_TRUE(GetSettingsFile(WATCHER_SETTINGS_NAME, path, sizeof(path)));
	return path;
}

bool ReadTime(const char* name, int32* value)
{
	BFile file(SettingsPath().c_str(), B_READ_ONLY);
	// Only a read of all four bytes counts, so a missing or shorter attribute gives false.
	return file.ReadAttr(name, B_TIME_TYPE, 0, value, sizeof(*value)) == sizeof(*value);
}

std::string OutputPath(const char* name)
{
	std::filesystem::create_directories(AGENDO_TEST_OUTPUT_DIR);
	return std::string(AGENDO_TEST_OUTPUT_DIR) + "/" + name;
}

std::vector<std::string> Leaves(const BList* list)
{
	std::vector<std::string> names;
	for (int32 i = 0; i < list->CountItems(); i++) {
		// BList stores untyped pointers, so the cast relies on the list holding EvCLink objects. A
		// link without a name still adds an empty string, which keeps the result as long as the
		// list.
		const EvCLink* link = static_cast<const EvCLink*>(list->ItemAt(i));
		names.push_back(link->fRef != nullptr && link->fRef->name ? link->fRef->name : "");
	}
	return names;
}

// The file manager's starts, as "1\t<path>" lines, beginning with the one
// numbered from.
std::vector<std::string> Opened(TrackerRecorder& tracker, int32 from)
{
	// The recorders are separate processes, so the call asks for as many lines as starts were
	// counted instead of reading the log at once.
	std::vector<std::string> calls = tracker.WaitForCalls(size_t(TrackerStarts()));
	if (int32(calls.size()) < from)
		return {};
	// The size check above keeps begin() + from inside the vector.
	return std::vector<std::string>(calls.begin() + from, calls.end());
}

std::string OpenLine(const std::string& path)
{
	return "1\t" + path;
}

class ReplicantTest : public testing::Test {
protected:
	// Resets what the cases share within the process: event files, settings, boot script, labels,
	// workspace count and pending alerts. The start count is taken last, as the baseline for
	// Fired().
	void SetUp() override
	{
		// The replicant finds its windows in the application's list.
		if (be_app == nullptr)
			new BApplication("application/x-vnd.agendo-replicant-test");
		ResetFixtureFolders();
		PrepareIndexes();
		char folder[B_PATH_NAME_LENGTH];
		ASSERT_TRUE(GetSettingsFolder(folder, sizeof(folder)));
		// The settings folder is removed and made again, so stored frames, times and the workspace
		// choice of an earlier case cannot leak in.
		testenv::RemoveTree(folder);
		ASSERT_TRUE(GetSettingsFolder(folder, sizeof(folder), true));
		testenv::RemoveTree(testenv::Home() + "/.config/boot");
		// One case switches the language, and the labels belong to the process, so they are filled
		// again before each test.
		LxLabel::getLxLabel("Agendo")->FillMirrorList(eLabel, true);
		set_workspace_count(4);
		TakeAlerts();
		fTracker.Clear();
		fStarts = TrackerStarts();
	}

	void TearDown() override
	{
		// The replicant goes first, while the settings it was tested with still apply; alerts
		// raised by its end are then dropped below.
		Close();
		set_workspace_count(4);
		set_popup_menu_test_hook(nullptr);
		TakeAlerts();
	}

	// The replicant as the tray host makes it: from the archive of the view
	// the watcher hands over, attached to a window.
	DeskbarEventView* Make(int64 now)
	{
		// The clock has to be set before the view exists, because starting records the time and
		// scans for alarms relative to it.
		fClock.Set(now);
		DeskbarEventView handed(BRect(0, 0, 15, 14));
		BMessage archive;
		EXPECT_EQ(handed.Archive(&archive), B_OK);
		BArchivable* object = instantiate_object(&archive);
		fView = dynamic_cast<DeskbarEventView*>(object);
		EXPECT_NE(fView, nullptr);
		if (fView == nullptr)
			return nullptr;
		// The frame from 100,100 to 117,116 gives bounds of 17 by 16, the size that the start test
		// expects of the attached view.
		fWindow = new BWindow(BRect(100, 100, 117, 116), "replicant", B_TITLED_WINDOW, 0);
		fWindow->Lock();
		// From here the window owns the view, so quitting the window in Close() destroys both.
		fWindow->AddChild(fView);
		fWindow->Unlock();
		return fView;
	}

	void Close()
	{
		// Quit() needs the lock and ends the window, so both pointers are cleared afterwards. That
		// also lets TearDown call Close() again after a test already did.
		if (fWindow != nullptr && fWindow->Lock())
			fWindow->Quit();
		fWindow = nullptr;
		fView = nullptr;
		test_process_events();
	}

	// Calls Pulse() directly instead of waiting for the window's timer, so a test decides both the
	// time of a pulse and the gap since the previous one.
	void PulseAt(int64 now)
	{
		fClock.Set(now);
		ASSERT_TRUE(fWindow->Lock());
		fView->Pulse();
		fWindow->Unlock();
	}

	// Pulses once a second from the second after `from` to `to`.
	void PulseThrough(int64 from, int64 to)
	{
		// The second `from` is left out because the replicant was made or last pulsed then. From
		// alarm - 3 to alarm - 1 there are two pulses.
		for (int64 t = from + 1; t <= to; t++)
			PulseAt(t);
	}

	void Send(uint32 what)
	{
		BMessage message(what);
		Send(&message);
	}

	void Send(BMessage* message)
	{
		ASSERT_TRUE(fWindow->Lock());
		// Delivered by a direct call under the window's lock, so the effects of the handler can be
		// checked as soon as Send returns.
		fView->MessageReceived(message);
		fWindow->Unlock();
	}

	// Counts the starts of the file manager since SetUp. Queries and the editor go the same way,
	// so the number means alarms only in tests that open nothing else.
	int32 Fired() const { return TrackerStarts() - fStarts; }

	// As a member it pins the clock before SetUp runs and releases it after TearDown, so a test
	// does not see the real time in between.
	ClockGuard fClock{At(9, 0)};
	TrackerRecorder fTracker;
	int32 fStarts = 0;
	BWindow* fWindow = nullptr;
	DeskbarEventView* fView = nullptr;
};

// #pragma mark - archive and start

TEST_F(ReplicantTest, ArchiveNamesTheWatcherAndOnlyItsArchiveIsAccepted)
{
	DeskbarEventView handed(BRect(0, 0, 15, 14));
	EXPECT_STREQ(handed.Name(), "Vigilbar");
	EXPECT_EQ(handed.PopUpMenu(), nullptr);  // the handed view has no menus
	// The view handed over is 14 by 14 whatever the frame asked for; it takes the window's size
	// only once it is attached.
	EXPECT_EQ(handed.Bounds(), BRect(0, 0, 14, 14));
	BMessage archive;
	ASSERT_EQ(handed.Archive(&archive), B_OK);
	const char* addOn = nullptr;
	ASSERT_EQ(archive.FindString("add_on", &addOn), B_OK);
	EXPECT_STREQ(addOn, "application/x-vnd.Vigilo");
	std::vector<std::string> classes;
	const char* name = nullptr;
	// The archive can hold several class names under one field, so the loop goes on until an index
	// has no entry.
	for (int32 i = 0; archive.FindString("class", i, &name) == B_OK; i++)
		classes.push_back(name);
	EXPECT_NE(std::find(classes.begin(), classes.end(), "Vigilbar"), classes.end());

	// The name is right and only the class is wrong, which shows that Instantiate decides by the
	// class.
	BMessage other;
	other.AddString("class", "SomethingElse");
	other.AddString("_name", "Vigilbar");
	EXPECT_EQ(DeskbarEventView::Instantiate(&other), nullptr);
}

TEST_F(ReplicantTest, StartRecordsTheTimeScansAndCountsMissedAlarms)
{
	AlarmAt("Later today", At(11, 0));
	// At 10:00 the 8:00 alarm has passed, so it raises the missed count and stays out of the list.
	AlarmAt("Missed", At(8, 0));
	Make(At(10, 0));
	int32 startup = 0;
	ASSERT_TRUE(ReadTime("last_startup", &startup));
	EXPECT_EQ(startup, int32(At(10, 0)));
	EXPECT_EQ(Leaves(fView->AlarmList()), std::vector<std::string>{"Later today"});
	EXPECT_EQ(fView->MissedCount(), 1);
	EXPECT_EQ(fView->Bounds(), BRect(0, 0, 17, 16));
	EXPECT_TRUE(fView->Flags() & B_PULSE_NEEDED);
	EXPECT_EQ(fView->Clock().SecondsOfDay(), 10 * 3600);
	EXPECT_EQ(fView->Clock().Countdown(), 0);
	// The preferences file is complete.
	Prefs prefs;
	EXPECT_FALSE(prefs.fFailed);
}

// #pragma mark - clock cases

TEST_F(ReplicantTest, ThreeAlarmsOfOneSecondFireOnThreeConsecutivePulses)
{
	const int64 alarm = At(10, 0);
	std::vector<std::string> paths;
	// Four alarms share one second. A pulse opens one alarm, up to two seconds late, so they go
	// off at delays 0, 1 and 2, and the fourth would be 3 seconds late.
	for (const char* name : {"First", "Second", "Third", "Fourth"})
		paths.push_back(AlarmAt(name, alarm));
	Make(alarm - 3);
	PulseThrough(alarm - 3, alarm - 1);
	EXPECT_EQ(Fired(), 0);
	PulseAt(alarm);
	EXPECT_EQ(Fired(), 1);
	PulseAt(alarm + 1);
	EXPECT_EQ(Fired(), 2);
	PulseAt(alarm + 2);
	EXPECT_EQ(Fired(), 3);
	PulseAt(alarm + 3);
	EXPECT_EQ(Fired(), 3) << "a fourth alarm of the same second fired late";
	std::vector<std::string> opened = Opened(fTracker, 0);
	ASSERT_EQ(opened.size(), 3u);
	// substr(2) cuts off the "1\t" in front of the path. Which three of the four fire is left
	// open; each line only has to name one of the events.
	for (const std::string& line : opened)
		EXPECT_NE(std::find(paths.begin(), paths.end(), line.substr(2)), paths.end()) << line;
	std::sort(opened.begin(), opened.end());
	// Sorting puts equal lines side by side, which std::unique needs to find a repeated path.
	EXPECT_EQ(std::unique(opened.begin(), opened.end()), opened.end()) << "one alarm fired twice";

	// The next scan follows 30 pulses after the last alarm and marks the
	// fourth one missed.
	EXPECT_EQ(fView->Clock().Countdown(), 121);
	PulseThrough(alarm + 3, alarm + 31);
	EXPECT_EQ(fView->MissedCount(), 0);
	PulseAt(alarm + 32);
	EXPECT_EQ(fView->Clock().Countdown(), 0);
	EXPECT_EQ(WarnOf(paths[3]), "OOPS");
	EXPECT_GE(fView->MissedCount(), 1);
	EXPECT_EQ(Fired(), 3);
}

TEST_F(ReplicantTest, AJumpForwardOfAnHourFiresNothingOfThatHourLate)
{
	const std::string early = AlarmAt("Ten past", At(10, 10));
	const std::string late = AlarmAt("Ten to", At(10, 50));
	// One second after the jump, this alarm shows that the replicant goes on firing normally after
	// the gap.
	const std::string after = AlarmAt("Just after", At(11, 0, 1));
	Make(At(10, 0));
	EXPECT_EQ(fView->AlarmList()->CountItems(), 3);
	PulseAt(At(10, 0, 1));
	// The machine sleeps for an hour; the next pulse comes at 11:00.
	PulseAt(At(11, 0, 0));
	// At 11:00:00 the two earlier alarms are 50 and 10 minutes late, far beyond the two seconds
	// allowed.
	EXPECT_EQ(Fired(), 0) << "an alarm of the hour slept through fired late";
	EXPECT_EQ(fView->Clock().SecondsOfDay(), 11 * 3600);
	PulseAt(At(11, 0, 1));
	ASSERT_EQ(Fired(), 1);
	EXPECT_EQ(Opened(fTracker, 0), std::vector<std::string>{OpenLine(after)});

	// The next scan marks the hour's alarms missed.
	EXPECT_EQ(WarnOf(early), "wait");
	// The alarm at 11:00:01 set the count to 120, so these 30 pulses bring it to 150 and start the
	// scan.
	PulseThrough(At(11, 0, 1), At(11, 0, 31));
	EXPECT_EQ(WarnOf(early), "OOPS");
	EXPECT_EQ(WarnOf(late), "OOPS");
	EXPECT_GE(fView->MissedCount(), 2);
	EXPECT_EQ(Fired(), 1);
}

TEST_F(ReplicantTest, MidnightLosesNoAlarmAndRebuildsTheList)
{
	const int next = kDay + 1;
	std::vector<std::string> paths = {
		AlarmAt("Last second", At(23, 59, 59)),
		AlarmAt("Midnight", At(0, 0, 0, next)),
		AlarmAt("One past", At(0, 0, 1, next)),
		AlarmAt("Two past", At(0, 0, 2, next)),
	};
	Make(At(23, 59, 57));
	std::vector<std::string> before = Leaves(fView->AlarmList());
	// The list made in the evening already holds the alarms after midnight, so they do not depend
	// on the rebuild alone.
	EXPECT_EQ(before.size(), 4u);

	const int32 day = fView->Clock().Day();
	// One alarm at each pulse from 23:59:59 on.
	const int32 firedAfter[] = {0, 1, 2, 3, 4, 4};
	for (int i = 0; i < 6; i++) {
		PulseAt(At(23, 59, 58) + i);
		EXPECT_EQ(Fired(), firedAfter[i]) << "pulse " << i;
	}
	EXPECT_NE(fView->Clock().Day(), day);
	// Rebuilt for the new day: the evening's alarm has passed.
	EXPECT_EQ(Leaves(fView->AlarmList()),
		(std::vector<std::string>{"Midnight", "One past", "Two past"}));
	// The recorders run as processes of their own: their lines come in any
	// order.
	std::vector<std::string> expected;
	for (const std::string& path : paths)
		expected.push_back(OpenLine(path));
	std::vector<std::string> opened = Opened(fTracker, 0);
	std::sort(opened.begin(), opened.end());
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(opened, expected);
	// The mark comes from the scan finding the alarm in the past; that it did fire makes no
	// difference.
	EXPECT_EQ(WarnOf(paths[0]), "OOPS");  // passed by the new day's scan
}

TEST_F(ReplicantTest, PulsesHeldUpMoreThanTwoSecondsSkipTheAlarm)
{
	const std::string skipped = AlarmAt("Skipped", At(10, 0, 5));
	const std::string caught = AlarmAt("Caught", At(10, 0, 10));
	Make(At(10, 0, 0));
	// The pulses at :04, :08 and :12 leave gaps around both alarms, so each alarm is met late and
	// only the delay decides.
	PulseAt(At(10, 0, 4));
	PulseAt(At(10, 0, 8));  // 3 seconds after "Skipped"
	EXPECT_EQ(Fired(), 0);
	PulseAt(At(10, 0, 12));  // 2 seconds after "Caught"
	EXPECT_EQ(Opened(fTracker, 0), std::vector<std::string>{OpenLine(caught)});
}

TEST_F(ReplicantTest, RescanEveryHundredFiftyPulses)
{
	Make(At(10, 0));
	EXPECT_EQ(fView->AlarmList()->CountItems(), 0);
	// Written after the first scan, so the event stays unknown until the next one. The count
	// starts at 0 and reaches 150 with the pulse at 10:02:30.
	AlarmAt("Added later", At(12, 0));
	PulseThrough(At(10, 0), At(10, 0) + 149);
	EXPECT_EQ(fView->AlarmList()->CountItems(), 0);
	PulseAt(At(10, 0) + 150);
	EXPECT_EQ(fView->AlarmList()->CountItems(), 1);
	EXPECT_EQ(fView->Clock().Countdown(), 0);
}

TEST_F(ReplicantTest, ARescanRightAfterAnAlarmDoesNotFireItAgain)
{
	AlarmAt("Once", At(10, 0, 1));
	Make(At(10, 0));
	PulseAt(At(10, 0, 1));
	EXPECT_EQ(Fired(), 1);
	Send('Evp2');
	// The message sets the count to 145, five pulses short of the next regular scan. The two
	// pulses below still lie within two seconds of the alarm, where a repeat would show.
	EXPECT_EQ(fView->Clock().Countdown(), 145);
	PulseAt(At(10, 0, 2));
	PulseAt(At(10, 0, 3));
	EXPECT_EQ(Fired(), 1);
}

TEST_F(ReplicantTest, AMissingEventFileStillMovesTheAlarmBack)
{
	const std::string path = AlarmAt("Gone", At(10, 0, 1));
	Make(At(10, 0));
	std::filesystem::remove(path);
	PulseAt(At(10, 0, 1));
	PulseAt(At(10, 0, 2));
	PulseAt(At(10, 0, 3));
	// Whether the file manager is started for the deleted file is left open; what matters is that
	// there is no retry on later pulses.
	EXPECT_LE(Fired(), 1);
	// The alarm set the count to 120 even though its file was gone, and two more pulses make 122.
	EXPECT_EQ(fView->Clock().Countdown(), 122);
}

// #pragma mark - icon

// The pixels of the rendered window that are close to a colour.
int CountNear(const BBitmap* bitmap, rgb_color color, BRect area)
{
	int count = 0;
	// Both edges of a BRect belong to it, hence <=. The box from 8,2 to 15,12 used below has 8
	// times 11, that is 88 pixels.
	for (int y = int(area.top); y <= int(area.bottom); y++) {
		for (int x = int(area.left); x <= int(area.right); x++) {
			rgb_color c = bitmap->ColorAt(x, y);
			// The tolerance of 40 in each channel lets slightly blended pixels count as the
			// colour.
			if (std::abs(c.red - color.red) < 40 && std::abs(c.green - color.green) < 40
				&& std::abs(c.blue - color.blue) < 40)
				count++;
		}
	}
	return count;
}

TEST_F(ReplicantTest, IconShowsTodaysCountRedWhenAlarmsWereMissed)
{
	struct Case {
		const char* name;
		int alarms;
		bool missed;
		char shown;
	};
	// There is room for one character, so ten alarms or more show as X. The missed alarm only
	// changes the colour: with one upcoming alarm and one missed, the character is still 1.
	const Case cases[] = {
		{"none", 0, false, '0'},
		{"three", 3, false, '3'},
		{"nine", 9, false, '9'},
		{"ten", 10, false, 'X'},
		{"twelve_missed", 12, true, 'X'},
		{"one_missed", 1, true, '1'},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// SetUp runs once for the whole table, so each case has to clear the events of the one
		// before.
		ResetFixtureFolders();
		for (int i = 0; i < c.alarms; i++)
			AlarmAt("Alarm " + std::to_string(i), At(11, i));
		if (c.missed)
			AlarmAt("Missed", At(8, 0));
		Make(At(10, 0));
		EXPECT_EQ(fView->CountCharacter(), c.shown);
		ASSERT_TRUE(fWindow->Lock());
		BBitmap* picture = test_render_window(fWindow);
		std::string png = std::string("replicant-") + c.name + ".png";
		render_window_to_png(fWindow, OutputPath(png.c_str()).c_str());
		fWindow->Unlock();
		ASSERT_NE(picture, nullptr);
		const BRect box(8, 2, 15, 12);
		EXPECT_GT(CountNear(picture, kCountBoxColor, box), 20);
		const int red = CountNear(picture, kMissedColor, box);
		const int dark = CountNear(picture, kCountColor, box);
		// The digit is drawn in one colour or the other, so each branch also demands that the
		// other colour is absent from the box.
		if (c.missed) {
			EXPECT_GT(red, 3);
			EXPECT_EQ(dark, 0);
		} else {
			EXPECT_GT(dark, 3);
			EXPECT_EQ(red, 0);
		}
		// The event symbol's red band lies left of the box.
		EXPECT_GT(CountNear(picture, rgb_color{204, 0, 0, 255}, BRect(1, 2, 7, 4)), 10);
		delete picture;
		// Make() overwrites the window and view pointers, so the old pair has to be closed before
		// the next case.
		Close();
	}
}

// #pragma mark - menu

struct MenuEntry {
	const char* label;  // null for a separator
	uint32 what;        // 0 for a submenu
};

std::vector<std::pair<std::string, uint32>> Entries(BMenu* menu)
{
	std::vector<std::pair<std::string, uint32>> entries;
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		// Separators are sorted out first, because an ordinary entry is built from its label. An
		// item without a message, such as a submenu's, gets the code 0.
		if (dynamic_cast<BSeparatorItem*>(item) != nullptr)
			entries.emplace_back("--", 0);
		else
			entries.emplace_back(item->Label(), item->Message() ? item->Message()->what : 0);
	}
	return entries;
}

std::vector<std::pair<std::string, uint32>> Expected(const std::vector<MenuEntry>& table)
{
	std::vector<std::pair<std::string, uint32>> entries;
	for (const MenuEntry& e : table)
		entries.emplace_back(e.label ? e.label : "--", e.what);
	return entries;
}

TEST_F(ReplicantTest, MenuOffersEveryItemInOrder)
{
	Make(At(10, 0));
	BPopUpMenu* menu = fView->PopUpMenu();
	ASSERT_NE(menu, nullptr);
	EXPECT_STREQ(menu->Name(), "PopUpEMenu");
	EXPECT_FALSE(menu->IsRadioMode());
	EXPECT_FALSE(menu->IsLabelFromMarked());
	// The positions matter beyond this test: others fetch the boot-script item at 9 and the
	// submenus at 5, 10 and 14. The item carries 'UBS-' here because SetUp removed the boot
	// folder.
	EXPECT_EQ(Entries(menu), Expected({
		{"New Event", 'Enew'},
		{nullptr, 0},
		{"Countdown", 'Evpr'},
		{"ReScan Events", 'Evp2'},
		{"Warn", 'EQ_6'},
		{"Open Query", 0},
		{nullptr, 0},
		{"Remove from deskbar", 'Evqt'},
		{nullptr, 0},
		{"Start via UserBootscript", 'UBS-'},
		{"open on Workspace", 0},
		{nullptr, 0},
		{"About", 'Evab'},
		{nullptr, 0},
		{"Language", 0},
	}));
	EXPECT_EQ(Entries(menu->SubmenuAt(5)), Expected({
		{"Active", 'EQ_1'},
		{"Idle", 'EQ_2'},
		{"Url", 'EQ_3'},
		{"Mail", 'EQ_4'},
		{"Rule", 'EQ_5'},
	}));
	// SetUp set four workspaces, yet six numbers are offered; the next test shows the list growing
	// with seven and more.
	EXPECT_EQ(Entries(menu->SubmenuAt(10)), Expected({
		{"current", 'wsp-'},
		{"1", 'wsp1'}, {"2", 'wsp2'}, {"3", 'wsp3'},
		{"4", 'wsp4'}, {"5", 'wsp5'}, {"6", 'wsp6'},
	}));
	EXPECT_NE(menu->SubmenuAt(14), nullptr);
	// The items are aimed at the view.
	EXPECT_EQ(menu->ItemAt(0)->Target(), fView);
	EXPECT_EQ(menu->SubmenuAt(5)->ItemAt(2)->Target(), fView);
	EXPECT_EQ(menu->SubmenuAt(10)->ItemAt(3)->Target(), fView);
}

TEST_F(ReplicantTest, WorkspaceItemsFollowTheWorkspaceCountAndTheStoredChoice)
{
	struct Case {
		const char* name;
		int32 workspaces;
		int32 stored;
		int32 items;  // "current" and the numbers
		std::vector<std::string> marked;
	};
	// Four workspaces still give six numbers plus "current", seven items; nine give ten. A stored
	// 5 with only four workspaces marks both "5" and "current".
	const Case cases[] = {
		{"four_stored_five", 4, 5, 7, {"current", "5"}},
		{"nine_stored_eight", 9, 8, 10, {"8"}},
		{"seven_none", 7, -1, 8, {"current"}},
		{"eight_stored_three", 8, 3, 9, {"3"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		set_workspace_count(c.workspaces);
		// True stores the value and false only reads it. It is stored before Make() because the
		// marks are set when the menu is built.
		SGWorkspace(c.stored, true);
		Make(At(10, 0));
		BMenu* workspaces = fView->PopUpMenu()->SubmenuAt(10);
		ASSERT_NE(workspaces, nullptr);
		EXPECT_EQ(workspaces->CountItems(), c.items);
		std::vector<std::string> marked;
		for (int32 i = 0; i < workspaces->CountItems(); i++)
			if (workspaces->ItemAt(i)->IsMarked())
				marked.push_back(workspaces->ItemAt(i)->Label());
		EXPECT_EQ(marked, c.marked);
		Close();
	}

	// Choosing "7" unmarks "8" and stores 7; "current" stores -1.
	set_workspace_count(9);
	SGWorkspace(8, true);
	Make(At(10, 0));
	BMenu* workspaces = fView->PopUpMenu()->SubmenuAt(10);
	Send('wsp7');
	EXPECT_TRUE(workspaces->FindItem("7")->IsMarked());
	EXPECT_FALSE(workspaces->FindItem("8")->IsMarked());
	EXPECT_FALSE(workspaces->FindItem("current")->IsMarked());
	EXPECT_EQ(SGWorkspace(0, false), 7);
	Send('wsp-');
	EXPECT_TRUE(workspaces->FindItem("current")->IsMarked());
	EXPECT_FALSE(workspaces->FindItem("7")->IsMarked());
	EXPECT_EQ(SGWorkspace(0, false), -1);
}

TEST_F(ReplicantTest, BootScriptItemShowsAndSwitchesTheEntry)
{
	// The editor's start: the script, then the block.
	FixInUserBootscript(true, false, false);
	FixInUserBootscript(true, false, false);
	TakeAlerts();
	const std::string script = testenv::ReadFile(UserBootscriptPath().String());
	Make(At(10, 0));
	BMenuItem* item = fView->PopUpMenu()->ItemAt(9);
	EXPECT_FALSE(item->IsMarked());
	// The item carries the action that choosing it would trigger: 'UBS+' to switch on while
	// unmarked, 'UBS-' to switch off while marked.
	EXPECT_EQ(item->Message()->what, uint32('UBS+'));

	Send('UBS+');
	EXPECT_TRUE(item->IsMarked());
	EXPECT_EQ(item->Message()->what, uint32('UBS-'));
	EXPECT_FALSE(FixInUserBootscript(false, false, true));
	Send('UBS-');
	EXPECT_FALSE(item->IsMarked());
	EXPECT_EQ(item->Message()->what, uint32('UBS+'));
	// Switching on and off again has to give back the script byte for byte, so nothing else in the
	// user's file may change.
	EXPECT_EQ(testenv::ReadFile(UserBootscriptPath().String()), script);
	// 'UBS_' only reads the state.
	Send('UBS_');
	EXPECT_FALSE(item->IsMarked());
	EXPECT_EQ(testenv::ReadFile(UserBootscriptPath().String()), script);
}

TEST_F(ReplicantTest, ScriptWithoutTheBlockShowsTheItemMarked)
{
	Make(At(10, 0));
	BMenuItem* item = fView->PopUpMenu()->ItemAt(9);
	// SetUp removed the boot folder and this test makes no script, and the item then shows as
	// marked.
	EXPECT_TRUE(item->IsMarked());
	EXPECT_EQ(item->Message()->what, uint32('UBS-'));
}

// #pragma mark - messages

TEST_F(ReplicantTest, QueryItemsOpenTheSavedQueries)
{
	Make(At(10, 0));
	const uint32 codes[] = {'EQ_1', 'EQ_2', 'EQ_3', 'EQ_4', 'EQ_5', 'EQ_6'};
	std::vector<std::string> expected;
	// Query numbers start at 1 and array indexes at 0, hence codes[n - 1]. The expected path comes
	// from OpenQueryTarget, so the test does not repeat file names.
	for (int32 n = 1; n <= 6; n++) {
		Send(codes[n - 1]);
		char target[B_PATH_NAME_LENGTH];
		ASSERT_TRUE(OpenQueryTarget(n, nullptr, target, sizeof(target)));
		expected.push_back(OpenLine(target));
	}
	std::vector<std::string> opened = Opened(fTracker, 0);
	// Both sides are sorted because the recorders may write their lines in another order than the
	// messages were sent.
	std::sort(opened.begin(), opened.end());
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(opened, expected);
}

TEST_F(ReplicantTest, CountdownOpensTheNextEventsWindowAtTheRememberedFrame)
{
	AlarmAt("Soon", At(10, 30));
	{
		// The braces end this Prefs object before the replicant reads its preferences in Make().
		Prefs prefs;
		BRect frame(40, 60, 340, 220);
		prefs.PutRect(PREFS_NEXT_FRAME, &frame);
	}
	Make(At(10, 0));
	Send('Evpr');
	ASSERT_NE(fView->NextWindow(), nullptr);
	EXPECT_STREQ(fView->NextWindow()->Title(), NEXT_WINDOW_NAME);
	EXPECT_EQ(next24rect.LeftTop(), BPoint(40, 60));
	// 130 leaves 20 pulses until the next scan at 150.
	EXPECT_EQ(fView->Clock().Countdown(), 130);

	// Moved by the user, then closed by a rescan: its place is remembered.
	BWindow* next = fView->NextWindow();
	ASSERT_TRUE(next->Lock());
	next->MoveTo(70, 90);
	next->Unlock();
	Send('Evp2');
	EXPECT_EQ(fView->NextWindow(), nullptr);
	EXPECT_EQ(fView->Clock().Countdown(), 145);
	// A fresh object reads the settings anew, so the position must have been saved and not just
	// kept in the replicant.
	Prefs prefs;
	EXPECT_EQ(prefs.fNextFrame.LeftTop(), BPoint(70, 90));
	for (int32 i = 0; i < be_app->CountWindows(); i++)
		EXPECT_STRNE(be_app->WindowAt(i)->Title(), NEXT_WINDOW_NAME);
}

TEST_F(ReplicantTest, AboutOpensTheWatchersAboutWindowOnce)
{
	Make(At(10, 0));
	Send('Evab');
	BWindow* first = fView->AboutWindow();
	ASSERT_NE(first, nullptr);
	EXPECT_STREQ(first->Title(), ABOUT_WINDOW_NAME);
	// The second request comes while the first window is still open. The count below adds 1 for
	// each matching title and must stay at 1.
	Send('Evab');
	int32 abouts = 0;
	for (int32 i = 0; i < be_app->CountWindows(); i++)
		abouts += strcmp(be_app->WindowAt(i)->Title(), ABOUT_WINDOW_NAME) == 0;
	EXPECT_EQ(abouts, 1);
	// The About window belongs to the replicant: closing the replicant also takes it out of the
	// application's list.
	Close();
	for (int32 i = 0; i < be_app->CountWindows(); i++)
		EXPECT_STRNE(be_app->WindowAt(i)->Title(), ABOUT_WINDOW_NAME);
}

TEST_F(ReplicantTest, IncomingMessageShowsItsAlertAndChangesNothing)
{
	Make(At(10, 0));
	Send('RFID');
	auto alerts = TakeAlerts();
	// SetUp emptied the list of alerts, so the single entry can only come from this message.
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].first, "[Info] RFID\n..incoming Message");
	EXPECT_EQ(alerts[0].second, "Vigilbar");
	EXPECT_STREQ(fView->PopUpMenu()->ItemAt(0)->Label(), "New Event");
}

TEST_F(ReplicantTest, ChoosingALanguageRelabelsTheMenuAtOnce)
{
	Make(At(10, 0));
	BMessage choice('lxCL');
	choice.AddInt32("_MenuItem", 0);
	const std::string german = testenv::BinDir() + "/Dictionaries/Agendo.deDE";
	choice.AddString("_LangFilePath", german.c_str());
	Send(&choice);
	BPopUpMenu* menu = fView->PopUpMenu();
	// Checked first, because the comparisons with getLabel() below would also hold if the language
	// had not changed at all.
	EXPECT_STRNE(menu->ItemAt(0)->Label(), "New Event");
	EXPECT_STREQ(menu->ItemAt(0)->Label(), getLabel(1));
	EXPECT_STREQ(menu->ItemAt(7)->Label(), getLabel(33));
	EXPECT_STREQ(menu->ItemAt(10)->Label(), getLabel(37));
	EXPECT_STREQ(menu->SubmenuAt(10)->ItemAt(0)->Label(), getLabel(154));
	EXPECT_STREQ(menu->SubmenuAt(5)->ItemAt(0)->Label(), getLabel(120));
	// The boot-script item keeps its text.
	EXPECT_STREQ(menu->ItemAt(9)->Label(), "Start via UserBootscript");

	// Back to the built-in texts.
	BMessage builtIn('lxCL');
	builtIn.AddInt32("_MenuItem", 3);
	// The path "_none" stands for the texts built into the program instead of a dictionary file.
	builtIn.AddString("_LangFilePath", "_none");
	Send(&builtIn);
	EXPECT_STREQ(menu->ItemAt(0)->Label(), "New Event");
}

TEST_F(ReplicantTest, RemovalRecordsTheShutdownTime)
{
	Make(At(10, 0));
	// The clock moves on without a pulse, so 10:05 in the file can only have been written by the
	// removal.
	fClock.Set(At(10, 5));
	Send('Evqt');
	int32 shutdown = 0;
	ASSERT_TRUE(ReadTime("last_shutdown", &shutdown));
	EXPECT_EQ(shutdown, int32(At(10, 5)));
	// Outside a tray host there is no item to remove.
	auto alerts = TakeAlerts();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].first, "[Info] Deskbar-ERR: RemoveItem(): ");
}

TEST_F(ReplicantTest, DestroyingTheReplicantSavesThePreferences)
{
	Make(At(10, 0));
	// The frame is changed in memory only; reading it back after Close() shows that the
	// destruction wrote it out.
	fView->Preferences()->fOwnFrame.Set(300, 200, 645, 280);
	Close();
	Prefs prefs;
	EXPECT_EQ(prefs.fOwnFrame.LeftTop(), BPoint(300, 200));
}

TEST_F(ReplicantTest, NewEventAsksTheFileManagerForTheEditor)
{
	Make(At(10, 0));
	const std::string editor = testenv::Root() + "/apps/Agendo";
	MakeProgram(editor);
	BMimeType type("application/x-Event");
	// The type is installed only when missing, before the application hint is attached to it.
	if (!type.IsInstalled())
		type.Install();
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(editor.c_str(), &ref), B_OK);
	// The hint names the editor for the event type, and the expected line shows that path being
	// passed to the file manager.
	ASSERT_EQ(type.SetAppHint(&ref), B_OK);
	Send('Enew');
	EXPECT_EQ(Opened(fTracker, 0), std::vector<std::string>{OpenLine(editor)});
}

} // namespace

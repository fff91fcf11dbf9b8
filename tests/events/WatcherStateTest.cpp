// The shared settings, the editor's start-up check for missed alarms, and the
// starting of the other program.
#include <gtest/gtest.h>

#include <string>

#include "BFile.h"
#include "BMimeType.h"
#include "EventFixture.h"
#include "EventQueries.h"
#include "MessageBus.h"
#include "ReplicantProtocol.h"
#include "SharedSettings.h"
#include "TestEnvironment.h"
#include "WatcherState.h"
#include "entry_ref.h"

namespace {

// Follows the state shared by the two programs: settings kept as attributes of files, the start-up
// check that reads them, and the starting of the other program. CheckWatcherShutDown is run with
// and without the watcher in the tray, and its effect is read from the events' warn words and from
// the recorder's log. Settings folder, events, clock, tray registration and application hints
// reach beyond one test, so the tests that depend on them set them up first.
std::string SettingsFile(const char* name)
{
	char path[B_PATH_NAME_LENGTH];
	EXPECT_TRUE(GetSettingsFile(name, path, sizeof(path), true));
	return path;
}

// Asks for the path first, removes the whole folder, and then asks again with true to make it
// anew. Afterwards the folder exists but holds no stored value.
void ClearSettings()
{
	char folder[B_PATH_NAME_LENGTH];
	ASSERT_TRUE(GetSettingsFolder(folder, sizeof(folder)));
	testenv::RemoveTree(folder);
	ASSERT_TRUE(GetSettingsFolder(folder, sizeof(folder), true));
}

TEST(SharedSettings, WarningStateDefaultsToTrueAndRoundTrips)
{
	ClearSettings();
	EXPECT_TRUE(GetWarningState());
	// The argument is the answer for a missing value, and without an argument that answer is true.
	EXPECT_FALSE(GetWarningState(false));
	SetWarningState(false);
	EXPECT_FALSE(GetWarningState());
	SetWarningState(true);
	// Asking with the opposite default shows that the stored true is returned and not the
	// fallback.
	EXPECT_TRUE(GetWarningState(false));
	BFile file(SettingsFile("Vigilo_settings").c_str(), B_READ_ONLY);
	attr_info info;
	ASSERT_EQ(file.GetAttrInfo("warn_today", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_BOOL_TYPE));
	EXPECT_EQ(info.size, 1);
}

TEST(SharedSettings, ViewModeIsOneByteOfALongAttribute)
{
	ClearSettings();
	EXPECT_EQ(PageViewValue(0, false), 3);
	// Only the low byte of 0x1207 is kept, so the next read gives 7. The storing call itself
	// returns 0.
	EXPECT_EQ(PageViewValue(0x1207, true), 0);
	EXPECT_EQ(PageViewValue(0, false), 7);
	BFile file(SettingsFile("Agendo_settings").c_str(), B_READ_WRITE);
	attr_info info;
	ASSERT_EQ(file.GetAttrInfo("view_mode", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_INT32_TYPE));
	EXPECT_EQ(info.size, 1);
	// A full 4-byte value stored by another program: its first byte counts.
	int32 full = 0x00000102;
	// In little-endian order 0x00000102 is stored as 02 01 00 00, and reading the first byte gives
	// 2.
	file.WriteAttr("view_mode", B_INT32_TYPE, 0, &full, sizeof(full));
	EXPECT_EQ(PageViewValue(0, false), 2);
}

TEST(SharedSettings, WorkspaceReadsTheStoredValueOrKeepsTheGivenOne)
{
	ClearSettings();
	EXPECT_EQ(SGWorkspace(5, false), 5);
	// With true the value is stored. The next call offers 9 without storing and still gets 3,
	// while the first call on empty settings got its own 5 back.
	EXPECT_EQ(SGWorkspace(3, true), 3);
	EXPECT_EQ(SGWorkspace(9, false), 3);
	BFile file(SettingsFile("Vigilo_settings").c_str(), B_READ_ONLY);
	attr_info info;
	ASSERT_EQ(file.GetAttrInfo("on_workspace", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_INT32_TYPE));
	EXPECT_EQ(info.size, 4);
}

TEST(SharedSettings, ReadersWithoutTheFolderGiveDefaults)
{
	char folder[B_PATH_NAME_LENGTH];
	ASSERT_TRUE(GetSettingsFolder(folder, sizeof(folder)));
	// The folder is not made again here, so the readers have to manage without it and fall back to
	// their defaults.
	testenv::RemoveTree(folder);
	EXPECT_TRUE(GetWarningState());
	SetWarningState(false);	// lost without the folder
	EXPECT_TRUE(GetWarningState());
	EXPECT_EQ(PageViewValue(0, false), 3);
	EXPECT_EQ(SGWorkspace(4, false), 4);
}

// The editor starts while the watcher is not in the tray.
struct ShutDownCase {
	const char* name;
	int warn;			// -1 missing, 0 false, 1 true
	bool missedEvent;
	bool opensWarnQuery;
};

class CheckWatcherShutDownTest : public testing::TestWithParam<ShutDownCase> {};

TEST_P(CheckWatcherShutDownTest, MarksMissedAlarmsAndOpensTheirQuery)
{
	const ShutDownCase& c = GetParam();
	ClearSettings();
	// Events of earlier tests would also count as missed and open the query in the case where
	// nothing was missed.
	testenv::RemoveTree(EventsFolder());
	PrepareIndexes();
	CreateSavedQueries();
	// For -1 nothing is written, and the check has to work with the default of true.
	if (c.warn >= 0)
		SetWarningState(c.warn == 1);
	// Holds the time at ten o'clock on the 15th while the test runs, so the event of the 14th is
	// past and that of the 16th still ahead, whatever the real date.
	ClockGuard clock(LocalTime(2008, 1, 15, 10));
	std::string missed;
	if (c.missedEvent)
		missed = MakeEvent({.name = "Yesterday", .alarm = "PT15M",
			.start = LocalTime(2008, 1, 14, 9), .warn = "wait"});
	std::string ahead = MakeEvent({.name = "Tomorrow", .alarm = "PT15M",
		.start = LocalTime(2008, 1, 16, 9)});

	TrackerRecorder tracker;
	const int32 before = TrackerStarts();
	CheckWatcherShutDown();

	// The mark does not depend on the warning setting: with the warning off the event still
	// becomes OOPS and gets its icons, and only the query stays closed.
	if (c.missedEvent) {
		EXPECT_EQ(WarnOf(missed), "OOPS");
		EXPECT_TRUE(HasOwnIcons(missed));
	}
	// MakeEvent wrote no warn word for this event, so the check itself must have added "wait".
	EXPECT_EQ(WarnOf(ahead), "wait");
	EXPECT_EQ(TrackerStarts(), before + (c.opensWarnQuery ? 1 : 0));
	if (c.opensWarnQuery) {
		char path[B_PATH_NAME_LENGTH];
		ASSERT_TRUE(GetSettingsFile("Ev_Warn", path, sizeof(path)));
		std::vector<std::string> calls = tracker.WaitForCalls(1);
		ASSERT_EQ(calls.size(), 1u);
		EXPECT_EQ(calls[0], std::string("1\t") + path);
	}
}

INSTANTIATE_TEST_SUITE_P(Table, CheckWatcherShutDownTest,
	testing::Values(ShutDownCase{"MissedWithWarning", 1, true, true},
		ShutDownCase{"MissedWithoutWarning", 0, true, false},
		ShutDownCase{"MissedWithWarningUnset", -1, true, true},
		ShutDownCase{"NothingMissed", 1, false, false}),
	[](const testing::TestParamInfo<ShutDownCase>& info) { return std::string(info.param.name); });

// This process answers on the bus as the tray host of the watcher's
// replicant, which is how the tray knows that it holds "Vigilbar".
class WatcherInTray {
public:
	// Registers on the bus for the lifetime of the object. The destructor ends it even when an
	// ASSERT leaves the test early, so later tests do not find a watcher in the tray.
	WatcherInTray()
	{
		fStatus = message_bus_register(replicant::HostSignature("Vigilbar").c_str(), 0);
	}
	~WatcherInTray() { message_bus_unregister(); }
	status_t InitCheck() const { return fStatus; }

private:
	status_t fStatus;
};

TEST(CheckDeskbar, SeesTheWatcherInTheTray)
{
	EXPECT_FALSE(CheckDeskbar(0));
	{
		WatcherInTray tray;
		ASSERT_EQ(tray.InitCheck(), B_OK);
		EXPECT_TRUE(CheckDeskbar(0));
	}
	// The inner block has ended and with it the registration, so the answer has to follow the
	// present state and not an earlier one.
	EXPECT_FALSE(CheckDeskbar(0));
}

// With the watcher running the check leaves the events to it and opens the
// query of missed alarms whenever the warning is on.
struct RunningCase {
	const char* name;
	bool warn;
	bool opensWarnQuery;
};

class CheckWithWatcherRunningTest : public testing::TestWithParam<RunningCase> {};

TEST_P(CheckWithWatcherRunningTest, OpensTheQueryOnlyWhenWarningIsOn)
{
	ClearSettings();
	ResetFixtureFolders();
	PrepareIndexes();
	CreateSavedQueries();
	SetWarningState(GetParam().warn);
	ClockGuard clock(LocalTime(2008, 1, 15, 10));
	std::string missed = MakeEvent({.name = "Yesterday", .alarm = "PT15M",
		.start = LocalTime(2008, 1, 14, 9), .warn = "wait"});
	WatcherInTray tray;
	ASSERT_EQ(tray.InitCheck(), B_OK);

	TrackerRecorder tracker;
	const int32 before = TrackerStarts();
	CheckWatcherShutDown();
	// The same past event turns into OOPS in the test without a watcher. Here it must keep "wait",
	// because the running watcher looks after it.
	EXPECT_EQ(WarnOf(missed), "wait");
	EXPECT_EQ(TrackerStarts(), before + (GetParam().opensWarnQuery ? 1 : 0));
	if (GetParam().opensWarnQuery) {
		char path[B_PATH_NAME_LENGTH];
		ASSERT_TRUE(GetSettingsFile("Ev_Warn", path, sizeof(path)));
		// The path is the only argument. If the wait ran out with an empty log, at() would throw
		// and fail the test.
		EXPECT_EQ(tracker.WaitForCalls(1).at(0), std::string("1\t") + path);
	}
}

INSTANTIATE_TEST_SUITE_P(Table, CheckWithWatcherRunningTest,
	testing::Values(RunningCase{"WarningOn", true, true}, RunningCase{"WarningOff", false, false}),
	[](const testing::TestParamInfo<RunningCase>& info) { return std::string(info.param.name); });

TEST(WatcherStarten, StartsTheWatcherOfTheHintWithoutArguments)
{
	TrackerRecorder recorder;
	entry_ref ref;
	// The fake file manager plays the watcher here, because it logs how it was called.
	ASSERT_EQ(get_ref_for_path(AGENDO_FAKE_TRACKER, &ref), B_OK);
	BMimeType watcher("application/x-vnd.Vigilo");
	watcher.Install();
	ASSERT_EQ(watcher.SetAppHint(&ref), B_OK);
	WatcherStarten();
	std::vector<std::string> calls = recorder.WaitForCalls(1);
	ASSERT_EQ(calls.size(), 1u);
	// The line is the bare count with no tab after it, so the program was started without
	// arguments.
	EXPECT_EQ(calls[0], "0");
}

TEST(OpenForNewEvent, HandsTheEditorToTheFileManager)
{
	TrackerRecorder tracker;
	const std::string editor = testenv::Root() + "/apps/Agendo";
	MakeProgram(editor);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(editor.c_str(), &ref), B_OK);
	BMimeType app("application/x-Event");
	app.Install();
	ASSERT_EQ(app.SetAppHint(&ref), B_OK);
	OpenForNewEvent();
	std::vector<std::string> calls = tracker.WaitForCalls(1);
	ASSERT_EQ(calls.size(), 1u);
	// The editor's path arrives as an argument, so it was the file manager that was started and
	// not the editor itself.
	EXPECT_EQ(calls[0], "1\t" + editor);
}

TEST(OpenForNewEvent, ReportsAMissingEditorAndStartsNothing)
{
	ResetFixtureFolders();
	TrackerRecorder tracker;
	BMimeType app("application/x-Event");
	// The type may still carry the hint set by an earlier test, and deleting it takes the hint
	// away.
	if (app.IsInstalled())
		app.Delete();
	const int32 before = TrackerStarts();
	// Empties the list of alerts, so that exactly one is expected from the call below.
	TakeAlerts();
	OpenForNewEvent();
	EXPECT_EQ(TrackerStarts(), before);
	auto alerts = TakeAlerts();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].first.rfind("  launchpoint: \n'", 0), 0u) << alerts[0].first;
	// The path macro is joined to the text before it at compile time, so it has to be a string
	// literal. The alert must name the program that would have been started.
	EXPECT_NE(alerts[0].first.find("' FAIL\n  Launch:\n" AGENDO_FAKE_TRACKER), std::string::npos)
		<< alerts[0].first;
	EXPECT_EQ(alerts[0].second, " Aha ");
}

} // namespace

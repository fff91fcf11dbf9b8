// The alarm scan, the missed-alarm scan and count, the state writer and the
// home-folder test, over event files in the test home.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

#include "AlarmScan.h"
#include "BEntry.h"
#include "BFile.h"
#include "BList.h"
#include "BNodeInfo.h"
#include "EvCLink.h"
#include "EventFile.h"
#include "EventFixture.h"
#include "TestEnvironment.h"
#include "WatcherState.h"
#include "entry_ref.h"

namespace {

// Writes event files with chosen attributes, runs the scans on them under a fixed clock, and
// checks both results: the links put into a list and the state word and icons written back to the
// files. MakeMix supplies one file for each situation, and fPaths leads from an event's name to
// its file, so that the attributes can be read again or damaged between scans. Links are compared
// by file name through Leaves and Find. Further tables feed the state writer and the path test
// directly, without a scan.
std::string Leaf(const EvCLink* link)
{
	return link->fRef != nullptr && link->fRef->name != nullptr ? link->fRef->name : "";
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
std::vector<std::string> Leaves(const BList& list)
{
	std::vector<std::string> names;
	for (int32 i = 0; i < list.CountItems(); i++)
		names.push_back(Leaf(static_cast<EvCLink*>(list.ItemAt(i))));
	return names;
}

// Returns the first link with that file name, or null. The link stays with the list and is gone
// after the next scan that empties it.
const EvCLink* Find(const BList& list, const std::string& leaf)
{
	for (int32 i = 0; i < list.CountItems(); i++) {
		const EvCLink* link = static_cast<EvCLink*>(list.ItemAt(i));
		if (Leaf(link) == leaf)
			return link;
	}
	return nullptr;
}

// A local time in January 2008. The links hold 32-bit times, so the tests narrow the value before
// comparing.
int64 At(int day, int hour, int minute = 0)
{
	return LocalTime(2008, 1, day, hour, minute);
}

// The home folder with a mix of events; the clock stands at 15 January 2008
// 10:00 local time.
class AlarmScanTest : public testing::Test {
protected:
	void SetUp() override
	{
		ResetFixtureFolders();
		// Comes before any event is written: on the Be file system an index takes in attributes
		// written after it was made.
		PrepareIndexes();
		fClock.Set(At(15, 10));
	}

	// A BList does not delete what its items point to, so the links are released here.
	void TearDown() override { EmptyEventList(&fList); }

	// Remembers the path under the event's name; a second event of the same name would replace the
	// entry.
	std::string Add(FixtureEvent event)
	{
		std::string path = MakeEvent(event);
		fPaths[event.name] = path;
		return path;
	}

	// Every kind of event the scans meet.
	void MakeMix()
	{
		// The lead is taken off the start: 14:00 less 15 minutes puts this alarm at 13:45, and the
		// next one at 11:20 less an hour, 10:20. Both are still ahead of 10:00.
		Add({.name = "Meeting", .alarm = "PT15M", .start = At(15, 14)});
		Add({.name = "Dentist", .alarm = "PT1H", .start = At(15, 11, 20)});
		Add({.name = "Early tomorrow", .alarm = "PT5M", .start = At(16, 8)});
		Add({.name = "Late tomorrow", .alarm = "PT5M", .start = At(16, 11)});
		// Its alarm was due on the 14th at 08:45, before the clock's moment, so the word "wait"
		// has to give way to "OOPS".
		Add({.name = "Missed", .alarm = "PT15M", .start = At(14, 9), .warn = "wait"});
		Add({.name = "Idle", .alarm = "None", .start = At(15, 10, 30), .warn = "wait"});
		Add({.name = "lower none", .alarm = "none", .start = At(20, 9)});
		Add({.name = "Far", .alarm = "PT1H", .start = At(25, 9)});
		Add({.name = "Rule without next", .alarm = "Rule", .start = At(15, 12)});
		// The start lies two weeks back. The scan has to go by the next occurrence, or this event
		// would count as missed.
		Add({.name = "Rule with next", .alarm = "Rule", .start = At(1, 8), .next = At(15, 10, 30)});
		Add({.name = "Rule tomorrow", .alarm = "Rule", .start = At(1, 8), .next = At(16, 10)});
		Add({.name = "Moved", .alarm = "PT15M", .start = At(15, 16), .warn = "OOPS"});
		Add({.name = "No alarm attribute", .start = At(15, 11)});
		Add({.name = "Empty alarm", .alarm = "", .start = At(15, 11)});
		Add({.name = "Outside", .alarm = "PT15M", .start = At(15, 12),
			.folder = testenv::Root() + "/outside/events"});
		Add({.name = "Sibling home", .alarm = "PT15M", .start = At(15, 12),
			.folder = testenv::Root() + "/home2/events"});
		// "Moved" carried the missed-alarm icon from an earlier scan.
		BFile moved(fPaths["Moved"].c_str(), B_READ_WRITE);
		// Leaves both the word and the icons of a missed alarm on an event that now starts at
		// 16:00, so a scan has to take both back.
		SetWatcherState(&moved, EV_STATE_OOPS);
		// An empty alarm is the NUL byte alone.
		BFile empty(fPaths["Empty alarm"].c_str(), B_READ_WRITE);
		// One byte is written, so the attribute exists but holds an empty text.
		empty.WriteAttr(EVENT_ATTR_ALARM, B_STRING_TYPE, 0, "", 1);
		// A file of another type with an alarm.
		std::string other = Add({.name = "Not an event", .alarm = "PT15M", .start = At(15, 12)});
		BFile otherFile(other.c_str(), B_READ_WRITE);
		// Folder, alarm and start would all qualify; the type alone keeps this file out of the
		// scan.
		BNodeInfo(&otherFile).SetType("text/plain");
	}

	ClockGuard fClock{0};
	BList fList;
	std::map<std::string, std::string> fPaths;
};

TEST_F(AlarmScanTest, ListsTheAlarmsOfTheNextDaySortedByAlarmSecond)
{
	MakeMix();
	// The list is filled, the second argument asks for the summary alert and the third for
	// sorting.
	AllEventInAlert(&fList, false, true);

	// Sorted by the alarm's time of day, not by its date: 07:55 and 10:00 of tomorrow stand before
	// 10:20 of today. "Late tomorrow" at 10:55 is more than a day away and is left out.
	const std::vector<std::string> expected = {"Early tomorrow", "Rule tomorrow", "Dentist",
		"Rule with next", "Rule without next", "Meeting", "Moved"};
	EXPECT_EQ(Leaves(fList), expected);

	struct Want {
		const char* leaf;
		// Whole days by the wall clock from now to the alarm. From 10:00 today, 07:55 tomorrow is
		// less than one day and gives 0, while 10:00 tomorrow gives 1.
		int32 days;
		uint32 alarmSec;
		// The start of the event without its lead; for a rule with a next occurrence, that
		// occurrence. fTag carries the same number.
		int64 when;
	};
	for (const Want& w : {Want{"Early tomorrow", 0, 7 * 3600 + 55 * 60, At(16, 8)},
			 Want{"Rule tomorrow", 1, 10 * 3600, At(16, 10)},
			 Want{"Dentist", 0, 10 * 3600 + 20 * 60, At(15, 11, 20)},
			 Want{"Rule with next", 0, 10 * 3600 + 30 * 60, At(15, 10, 30)},
			 Want{"Rule without next", 0, 12 * 3600, At(15, 12)},
			 Want{"Meeting", 0, 13 * 3600 + 45 * 60, At(15, 14)}}) {
		const EvCLink* link = Find(fList, w.leaf);
		ASSERT_NE(link, nullptr) << w.leaf;
		EXPECT_EQ(link->fDays, w.days) << w.leaf;
		EXPECT_EQ(link->fAlarmSec, w.alarmSec) << w.leaf;
		EXPECT_EQ(link->fWhen, int32(w.when)) << w.leaf;
		EXPECT_EQ(link->fTag, int32(w.when)) << w.leaf;
	}
}

TEST_F(AlarmScanTest, WritesTheStateOfEveryScannedEvent)
{
	MakeMix();
	// The words must be written whether or not a list is wanted. The second pass also shows that a
	// scan over current words leaves them as they are.
	for (bool withList : {true, false}) {
		AllEventInAlert(withList ? &fList : nullptr, false, true);
		// An empty word means that the scan left the file alone. "Rule tomorrow" is listed by the
		// scan and still gets "next", and "Idle" gets "wait" without being listed: word and list
		// are decided separately.
		const std::map<std::string, std::string> expected = {
			{"Meeting", "wait"}, {"Dentist", "wait"}, {"Early tomorrow", "wait"},
			{"Late tomorrow", "next"}, {"Missed", "OOPS"}, {"Idle", "wait"},
			{"lower none", "next"}, {"Far", "next"}, {"Rule without next", "wait"},
			{"Rule with next", "wait"}, {"Rule tomorrow", "next"}, {"Moved", "wait"},
			{"No alarm attribute", ""}, {"Empty alarm", ""}, {"Outside", ""},
			{"Sibling home", ""}, {"Not an event", ""}};
		for (const auto& [name, word] : expected) {
			EXPECT_EQ(WarnOf(fPaths[name]), word) << name << (withList ? " (list)" : " (no list)");
			if (!word.empty()) {
				// Four letters and the closing NUL.
				EXPECT_EQ(AttrSize(fPaths[name], EVENT_ATTR_WARN), 5) << name;
			}
		}
		EXPECT_TRUE(HasOwnIcons(fPaths["Missed"]));
		// The icons left by the earlier missed alarm have to go together with the word.
		EXPECT_FALSE(HasOwnIcons(fPaths["Moved"]));
		EXPECT_FALSE(HasOwnIcons(fPaths["Meeting"]));
	}
}

// A scan that finds every word and icon current writes nothing: no file's
// change time moves. A word of the right text but another type or size, or
// a damaged icon, is written again.
TEST_F(AlarmScanTest, RepeatScanWritesOnlyWhatDiffers)
{
	MakeMix();
	AllEventInAlert(&fList, false, true);
	// Both scans run once first, so that the files are current before their change times are
	// noted.
	AlarmEvents(nullptr);
	// The change time in nanoseconds, or -1 if the file cannot be read. Unlike the modification
	// time it also moves when an attribute is written.
	auto changed = [](const std::string& path) {
		struct stat st;
		return stat(path.c_str(), &st) == 0 ? int64(st.st_ctim.tv_sec) * 1000000000
			+ st.st_ctim.tv_nsec : -1;
	};
	std::map<std::string, int64> before;
	for (const auto& [name, path] : fPaths)
		before[name] = changed(path);
	// File times advance in coarse steps; without the pause a needless write could fall on the
	// same time and go unnoticed.
	usleep(20000);
	AllEventInAlert(&fList, false, true);
	AlarmEvents(nullptr);
	for (const auto& [name, path] : fPaths)
		EXPECT_EQ(changed(path), before[name]) << name;

	{
		BFile file(fPaths["Meeting"].c_str(), B_READ_WRITE);
		// The text and its five bytes are right and only the type is wrong, so comparing the text
		// alone would miss the damage.
		file.WriteAttr(EVENT_ATTR_WARN, 'MIMS', 0, "wait", 5);
		BFile missed(fPaths["Missed"].c_str(), B_READ_WRITE);
		missed.WriteAttr(EVENT_ATTR_SMALL_ICON, B_ICON_TYPE, 0, "damaged", 7);
	}
	AllEventInAlert(&fList, false, true);
	BFile file(fPaths["Meeting"].c_str(), B_READ_ONLY);
	attr_info info;
	ASSERT_EQ(file.GetAttrInfo(EVENT_ATTR_WARN, &info), B_OK);
	EXPECT_EQ(info.type, B_STRING_TYPE);
	EXPECT_EQ(WarnOf(fPaths["Meeting"]), "wait");
	// A small icon is 16 by 16 pixels of one byte each, so 256 shows that the seven damaged bytes
	// were replaced as a whole.
	EXPECT_EQ(AttrSize(fPaths["Missed"], EVENT_ATTR_SMALL_ICON), 256);
	EXPECT_TRUE(HasOwnIcons(fPaths["Missed"]));
}

// Once the files' change times have settled the scan is handed the values
// an earlier scan read; a word or icon changed since is still found and
// written again, and a start moved behind the scan's back still counts.
TEST_F(AlarmScanTest, SettledFilesStillShowEveryChange)
{
	MakeMix();
	AllEventInAlert(&fList, false, true);
	AlarmEvents(nullptr);
	usleep(1100000);
	// The first round reads the files with settled times, so that the second can work from what
	// was read then.
	for (int round = 0; round < 2; round++) {
		AllEventInAlert(&fList, false, true);
		AlarmEvents(nullptr);
	}
	// Names are copied because the next scan empties the list and the links go with it.
	const std::vector<std::string> listed = Leaves(fList);
	{
		BFile file(fPaths["Meeting"].c_str(), B_READ_WRITE);
		file.WriteAttr(EVENT_ATTR_WARN, 'MIMS', 0, "wait", 5);
		BFile missed(fPaths["Missed"].c_str(), B_READ_WRITE);
		missed.WriteAttr(EVENT_ATTR_LARGE_ICON, B_ICON_TYPE, 0, "damaged", 7);
	}
	AllEventInAlert(&fList, false, true);
	attr_info info;
	ASSERT_EQ(BFile(fPaths["Meeting"].c_str(), B_READ_ONLY).GetAttrInfo(EVENT_ATTR_WARN, &info),
		B_OK);
	EXPECT_EQ(info.type, B_STRING_TYPE);
	// 32 by 32 pixels of one byte each.
	EXPECT_EQ(AttrSize(fPaths["Missed"], EVENT_ATTR_LARGE_ICON), 1024);
	EXPECT_TRUE(HasOwnIcons(fPaths["Missed"]));
	EXPECT_EQ(Leaves(fList), listed);

	// The meeting moved to next week: no longer listed for today.
	ASSERT_NE(std::find(listed.begin(), listed.end(), "Meeting"), listed.end());
	{
		BFile file(fPaths["Meeting"].c_str(), B_READ_WRITE);
		// Exactly 32 bits wide, the size in which the start is stored; the short start in the next
		// test is one of the wrong size.
		const int32 later = int32(At(22, 14));
		file.WriteAttr(EVENT_ATTR_TSTART, B_TIME_TYPE, 0, &later, sizeof later);
	}
	AllEventInAlert(&fList, false, true);
	const std::vector<std::string> now = Leaves(fList);
	EXPECT_EQ(std::find(now.begin(), now.end(), "Meeting"), now.end());
}

// Attributes written by other programs: short times, alarm texts without
// their NUL, and texts far longer than any alarm choice.
TEST_F(AlarmScanTest, ToleratesDamagedAttributes)
{
	// The word "idle" is one this scan would not choose for a start at 14:00 today. If it is still
	// there afterwards, the file was left untouched.
	std::string shortStart = Add({.name = "Short start", .alarm = "PT15M", .start = At(15, 14),
		.warn = "idle"});
	std::string noNul = Add({.name = "No NUL", .alarm = "PT15M", .start = At(15, 14)});
	std::string huge = Add({.name = "Huge alarm", .alarm = "PT15M", .start = At(15, 14)});
	std::string noStart = Add({.name = "No start", .alarm = "PT15M", .start = At(15, 14),
		.warn = "next", .writeStart = false});
	{
		BFile file(shortStart.c_str(), B_READ_WRITE);
		int16 half = 1;
		file.WriteAttr(EVENT_ATTR_TSTART, B_TIME_TYPE, 0, &half, sizeof(half));
	}
	{
		BFile file(noNul.c_str(), B_READ_WRITE);
		// Five bytes without the closing NUL. The reader has to go by the attribute's size, not
		// search for the end of the text.
		file.WriteAttr(EVENT_ATTR_ALARM, B_STRING_TYPE, 0, "PT15M", 5);
	}
	{
		BFile file(huge.c_str(), B_READ_WRITE);
		std::string text(20000, 'x');
		file.WriteAttr(EVENT_ATTR_ALARM, B_STRING_TYPE, 0, text.c_str(), text.size() + 1);
	}
	AllEventInAlert(&fList, false, true);
	EXPECT_EQ(WarnOf(shortStart), "idle");
	EXPECT_EQ(WarnOf(noStart), "next");
	EXPECT_EQ(WarnOf(noNul), "wait");
	EXPECT_EQ(WarnOf(huge), "wait");	// an unknown choice counts as no lead
	const EvCLink* link = Find(fList, "No NUL");
	ASSERT_NE(link, nullptr);
	EXPECT_EQ(link->fAlarmSec, uint32(13 * 3600 + 45 * 60));
	link = Find(fList, "Huge alarm");
	ASSERT_NE(link, nullptr);
	// No lead is taken off, so the alarm falls on the start itself, 14:00.
	EXPECT_EQ(link->fAlarmSec, uint32(14 * 3600));
	EXPECT_EQ(Find(fList, "Short start"), nullptr);
	EXPECT_EQ(Find(fList, "No start"), nullptr);
}

TEST_F(AlarmScanTest, EqualAlarmSecondsKeepTheOrderOfTheQuery)
{
	// Three events share the alarm at 14:30, while "Earlier" rings at 12:30 and has to move to the
	// front.
	for (const char* name : {"Same A", "Same B", "Same C", "Earlier"})
		Add({.name = name, .alarm = "PT30M",
			.start = std::string(name) == "Earlier" ? At(15, 13) : At(15, 15)});
	// Without sorting, the list shows the order in which the query delivers the files. The test
	// relies on the second scan getting the same order.
	AllEventInAlert(&fList, false, false);
	std::vector<std::string> unsorted = Leaves(fList);
	ASSERT_EQ(unsorted.size(), 4u);

	AllEventInAlert(&fList, false, true);
	std::vector<std::string> expected;
	expected.push_back("Earlier");
	for (const std::string& name : unsorted)
		if (name != "Earlier")
			expected.push_back(name);
	EXPECT_EQ(Leaves(fList), expected);
}

TEST_F(AlarmScanTest, EmptiesTheListBeforeFillingIt)
{
	Add({.name = "Meeting", .alarm = "PT15M", .start = At(15, 14)});
	// The number of links alive before the test adds its own. Afterwards it may be higher by one:
	// the link for "Meeting" is there and the old one has been deleted.
	const int32 before = EvCLink::evCounter;
	fList.AddItem(new EvCLink("/nowhere/old", 0, 0, 0));
	AllEventInAlert(&fList, false, true);
	EXPECT_EQ(Leaves(fList), std::vector<std::string>{"Meeting"});
	EXPECT_EQ(EvCLink::evCounter, before + 1);
}

// Across the spring change of the clock the next day is 23 hours long: an
// event tomorrow at this time is less than a day ahead but its alarm lies on
// the next day; it is listed all the same.
TEST_F(AlarmScanTest, ListsAnEventUnderADayAheadWhoseAlarmIsTomorrow)
{
	// Set before any LocalTime call of this test, since those calls depend on the zone.
	TzGuard zone("Europe/Berlin");
	fClock.Set(LocalTime(2008, 3, 29, 10));
	Add({.name = "After the change", .alarm = "PT15M", .start = LocalTime(2008, 3, 30, 10, 30)});
	AllEventInAlert(&fList, false, true);
	ASSERT_EQ(Leaves(fList), std::vector<std::string>{"After the change"});
	// The alarm at 10:15 is 23 hours and 15 minutes away, but by the wall clock it lies a full day
	// after 10:00, so the day count is 1.
	EXPECT_EQ(static_cast<EvCLink*>(fList.ItemAt(0))->fDays, 1);
	EXPECT_EQ(WarnOf(fPaths["After the change"]), "next");
}

TEST_F(AlarmScanTest, SummaryNamesTodaysAlarmsAndCountsLaterOnes)
{
	Add({.name = "Meeting", .alarm = "PT15M", .start = At(15, 14)});
	Add({.name = "Late tomorrow", .alarm = "PT5M", .start = At(16, 11)});
	Add({.name = "Far", .alarm = "PT1H", .start = At(25, 9)});
	Add({.name = "Missed", .alarm = "PT15M", .start = At(14, 9)});
	// Throws away alerts left from before, so that the count below covers this scan alone.
	TakeAlerts();
	AllEventInAlert(nullptr, true, false);
	auto alerts = TakeAlerts();
	ASSERT_EQ(alerts.size(), 1u);
	// "Late tomorrow" and "Far" make up the count of 2. "Missed" is neither named nor counted,
	// although its state is written.
	EXPECT_EQ(alerts[0].first, "\t[today]\nMeeting\n\n\t[next]  2 Events \n");
	EXPECT_EQ(alerts[0].second, " Ok ");
	EXPECT_EQ(WarnOf(fPaths["Missed"]), "OOPS");

	// With no events left, the summary still appears, with no names and a count of zero.
	ResetFixtureFolders();
	AllEventInAlert(&fList, true, true);
	alerts = TakeAlerts();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].first, "\t[today]\n\n\t[next]  0 Events \n");
	AllEventInAlert(&fList, false, true);
	EXPECT_TRUE(TakeAlerts().empty());
}

TEST_F(AlarmScanTest, MissedAlarmScanCollectsOnlyPassedAlarms)
{
	MakeMix();
	// Unlike AllEventInAlert, this scan adds to the list it is given, so the link put in
	// beforehand has to stay in front.
	fList.AddItem(new EvCLink((testenv::Root() + "/kept").c_str(), 0, 0, 0));
	AlarmEvents(&fList);
	EXPECT_EQ(Leaves(fList), (std::vector<std::string>{"kept", "Missed"}));
	const EvCLink* missed = Find(fList, "Missed");
	ASSERT_NE(missed, nullptr);
	// Links from this scan carry no times; code that handles such a list cannot go by fTag or
	// fWhen.
	EXPECT_EQ(missed->fTag, 0);
	EXPECT_EQ(missed->fWhen, 0);
	EXPECT_EQ(WarnOf(fPaths["Missed"]), "OOPS");
	EXPECT_TRUE(HasOwnIcons(fPaths["Missed"]));
	// This event had no word before, so the scan for missed alarms writes the states of waiting
	// events too.
	EXPECT_EQ(WarnOf(fPaths["Meeting"]), "wait");
	EXPECT_EQ(WarnOf(fPaths["Idle"]), "wait");
	EXPECT_EQ(WarnOf(fPaths["Outside"]), "");
}

TEST_F(AlarmScanTest, CountsMissedAlarmsOfTheHomeFolderByTheExactWord)
{
	Add({.name = "Missed one", .alarm = "PT15M", .start = At(14, 9), .warn = "OOPS"});
	// Counted although it has no alarm: the stored word decides, not the alarm or the start. No
	// scan has run here that could change the words.
	Add({.name = "Missed two", .alarm = "None", .start = At(3, 9), .warn = "OOPS"});
	Add({.name = "Lower case", .alarm = "None", .start = At(3, 9), .warn = "oops"});
	Add({.name = "Waiting", .alarm = "PT15M", .start = At(15, 14), .warn = "wait"});
	Add({.name = "Outside", .alarm = "PT15M", .start = At(14, 9), .warn = "OOPS",
		.folder = testenv::Root() + "/outside/events"});
	Add({.name = "Sibling home", .alarm = "PT15M", .start = At(14, 9), .warn = "OOPS",
		.folder = testenv::Root() + "/home2/events"});
	EXPECT_EQ(OopsEvents(), 2);
}

struct StateCase {
	const char* name;
	std::string stored;	// "" none
	// Whether the file carries the icons of a missed alarm before the state is set.
	bool storedIcons;
	int32 state;
	std::string word;
	bool icons;
};

class SetWatcherStateTest : public testing::TestWithParam<StateCase> {};

TEST_P(SetWatcherStateTest, WritesTheWordAndTheIcon)
{
	const StateCase& c = GetParam();
	// Starts each case without the files of the one before.
	testenv::RemoveTree(EventsFolder());
	std::string path = MakeEvent({.name = c.name, .alarm = "PT5M", .start = 1000, .warn = c.stored});
	BFile file(path.c_str(), B_READ_WRITE);
	// Has to come before the word is written, because this call writes "OOPS" as well, which the
	// case's own word then replaces.
	if (c.storedIcons)
		SetWatcherState(&file, EV_STATE_OOPS);
	if (!c.stored.empty())
		file.WriteAttr(EVENT_ATTR_WARN, B_STRING_TYPE, 0, c.stored.c_str(), c.stored.size() + 1);
	SetWatcherState(&file, c.state, false);
	EXPECT_EQ(WarnOf(path), c.word);
	EXPECT_EQ(HasOwnIcons(path), c.icons);
	// HasOwnIcons alone could hide a leftover; the large icon's attribute must be there or be gone
	// along with it. A negative size means that there is none.
	EXPECT_EQ(AttrSize(path, EVENT_ATTR_LARGE_ICON) >= 0, c.icons);
}

// States 0 to 3 stand for the four words, and 3 alone brings the icons. State 4 removes the icons
// but leaves the word, and 9 changes nothing. The case names become test names, so they are made
// of letters without spaces.
INSTANTIATE_TEST_SUITE_P(Table, SetWatcherStateTest,
	testing::Values(StateCase{"IdleOverNothing", "", false, 0, "idle", false},
		StateCase{"WaitOverIdle", "idle", false, 1, "wait", false},
		StateCase{"NextOverWait", "wait", false, 2, "next", false},
		StateCase{"OopsOverNext", "next", false, 3, "OOPS", true},
		StateCase{"WaitOverOopsRemovesIcon", "OOPS", true, 1, "wait", false},
		StateCase{"RuleStateKeepsWordRemovesIcon", "OOPS", true, 4, "OOPS", false},
		StateCase{"UnknownStateWritesNothing", "next", false, 9, "next", false},
		StateCase{"SameWordStays", "wait", false, 1, "wait", false}),
	[](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// The folders are known when the test runs, so a row names its base and the test puts the path
// together.
enum PathBase { kHome, kRoot, kAbsolute };

struct UserPathCase {
	const char* name;
	PathBase base;
	const char* suffix;
	bool expected;
};

class IsUserEventTest : public testing::TestWithParam<UserPathCase> {};

TEST_P(IsUserEventTest, AcceptsOnlyTheHomeFolderAndBelow)
{
	const UserPathCase& c = GetParam();
	const std::string base = c.base == kHome ? testenv::Home()
		: c.base == kRoot ? testenv::Root() : std::string();
	const std::string path = base + c.suffix;
	EXPECT_EQ(IsUserEventPath(path.c_str()), c.expected) << path;
	if (path.empty())
		return;
	BEntry entry(path.c_str());
	// An entry cannot be set up where the parent folder is missing, so such rows are checked by
	// their path alone.
	if (entry.InitCheck() == B_OK) {
		EXPECT_EQ(IsUserEvent(&entry), c.expected) << path;
	}
}

// The sibling rows begin with the same characters as the home folder. A plain comparison of the
// beginning would accept them; the name has to end there or go on with a slash.
INSTANTIATE_TEST_SUITE_P(Table, IsUserEventTest,
	testing::Values(UserPathCase{"EventsFolder", kHome, "/events/a", true},
		UserPathCase{"DeepBelow", kHome, "/a/b/c/d", true},
		UserPathCase{"HomeItself", kHome, "", true},
		UserPathCase{"SiblingWithLongerName", kHome, "2/events/a", false},
		UserPathCase{"SiblingWithSuffix", kHome, "-old/a", false},
		UserPathCase{"Parent", kRoot, "", false},
		UserPathCase{"Elsewhere", kAbsolute, "/etc/passwd", false},
		UserPathCase{"Empty", kAbsolute, "", false}),
	[](const testing::TestParamInfo<UserPathCase>& info) { return std::string(info.param.name); });

TEST(AlarmSummary, ListsTodayByNameAndCountsTheRest)
{
	EXPECT_EQ(std::string(AlarmSummaryText("", 0).String()), "\t[today]\n\n\t[next]  0 Events \n");
	// The names come as one text with a line break before each, so the first follows the heading
	// directly and an empty text leaves no gap of its own.
	EXPECT_EQ(std::string(AlarmSummaryText("\nMeeting\nDentist", 12).String()),
		"\t[today]\nMeeting\nDentist\n\n\t[next]  12 Events \n");
}

} // namespace

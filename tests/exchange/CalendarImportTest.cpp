// The calendar import: one event file per VEVENT in the home's "events",
// with unique and safe names, a fresh event each time, failures counted,
// and hostile calendars ending with a clear result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "CalendarImport.h"
#include "Clock.h"
#include "EventFile.h"
#include "ExchangeTestSupport.h"
#include "IcalTime.h"
#include "LabelTable.h"
#include "TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

std::string Data(const char* name)
{
	return testenv::ReadFile(std::string(EXCHANGE_DATA_DIR) + "/" + name);
}

// "HH:MM" of a moment in local time.
std::string LocalClock(int64 time)
{
	// LocalText() gives the compact form "20260105T080000": characters 9 and 10 are the hour, 11
	// and 12 the minute, so this moment becomes "08:00".
	return IcalTime::LocalText(time).substr(9, 2) + ":" + IcalTime::LocalText(time).substr(11, 2);
}

std::string Calendar(const std::string& events)
{
	// 'events' must end with its own line break or be empty, as END:VCALENDAR follows it directly.
	return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n";
}

std::string Vevent(const std::string& lines)
{
	// As in Calendar(), 'lines' must end with a line break, or END:VEVENT would become part of the
	// last property.
	return "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n";
}

std::set<std::string> Names(const std::string& folder)
{
	std::set<std::string> names;
	// directory_iterator throws on a missing folder. An import that wrote nothing is therefore
	// compared as an empty set.
	if (!fs::exists(folder))
		return names;
	// Folders and links count as names too, and the set makes the comparison independent of the
	// order in which the directory is read.
	for (const auto& entry : fs::directory_iterator(folder))
		names.insert(entry.path().filename().string());
	return names;
}

// Every file below the test root outside the events folder and the layer's
// own data folder.
std::set<std::string> Outside()
{
	std::set<std::string> files;
	std::string events = testenv::Home() + "/events";
	std::string data = testenv::Home() + "/.local/share/agendo";
	// Import() writes its calendar texts here itself, so without this exception the first import
	// would already change the result.
	std::string calendars = testenv::Root() + "/calendars";
	for (const auto& entry : fs::recursive_directory_iterator(testenv::Root())) {
		std::string path = entry.path().string();
		if (path.compare(0, events.size(), events) == 0
				|| path.compare(0, data.size(), data) == 0
				|| path.compare(0, calendars.size(), calendars) == 0)
			continue;
		// The iterator also yields folders, so a stray folder shows up as well as a stray file.
		// Only paths are collected: a changed content under an old name is not noticed.
		files.insert(path);
	}
	return files;
}

// Each test gets a new fixture and so a fresh CalendarImport, but the events folder on disk is
// shared between tests and has to be cleared in SetUp().
class CalendarImportTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The checks look in this folder while Run() writes to CalendarImport::EventsFolder(), so
		// the two must be the same place.
		fEvents = testenv::Home() + "/events";
		testenv::RemoveTree(fEvents);
	}

	// Imports a calendar text named 'name'.
	CalendarImport& Import(const std::string& text, const char* name = "team.ics",
		bool moveEndToStart = false)
	{
		// The text takes the way through a real file because the event files are named after it:
		// "team.ics" gives the prefix "team.", and a name without an extension, such as "plain",
		// gives none.
		std::string path = testenv::Root() + "/calendars/" + name;
		testenv::WriteFile(path, text);
		// The fatal ASSERT macros need a function returning void. With EXPECT a failed Read() is
		// recorded, but Run() is still called.
		EXPECT_EQ(B_OK, fImport.Read(path.c_str())) << fImport.Message();
		EXPECT_EQ(B_OK, fImport.Run(CalendarImport::EventsFolder().c_str(), moveEndToStart));
		// This is a reference to the fixture's one import object. A second call changes what an
		// earlier reference reports, so counts must be checked before the next import.
		return fImport;
	}

	std::string Event(const char* name) { return fEvents + "/" + name; }

	std::string fEvents;
	// Reused by tests that import several calendars, which thereby also check that the counts
	// start again with each import.
	CalendarImport fImport;
};

TEST_F(CalendarImportTest, TwoEventsGiveTwoFilesNamedFromThePrefix)
{
	CalendarImport& import = Import(Calendar(
		Vevent("SUMMARY:Weekly call\r\nDTSTART:20260105T080000Z\r\n")
		+ Vevent("SUMMARY:Review\r\nDTSTART:20260106T080000Z\r\n")));
	EXPECT_EQ(2, import.Imported());
	// Label 115 is fetched from the table, so a new wording there does not break this test.
	EXPECT_EQ(std::string(" Imported 2 Events.\n\n") + getLabel(115), import.Report());
	EXPECT_EQ((std::set<std::string>{"team.Weekly_call", "team.Review"}), Names(fEvents));
	std::string path = Event("team.Review");
	EXPECT_EQ(EVENT_MIME_TYPE, ReadTextAttr(path, "BEOS:TYPE"));
	EXPECT_EQ("Review", ReadTextAttr(path, EVENT_ATTR_SUMMARY));
	// The attribute is read as a 32-bit time, so the expected value is narrowed to the same type.
	EXPECT_EQ(int32(IcalTime::FromUtcFields(2026, 1, 6, 8, 0, 0)),
		ReadTimeAttr(path, EVENT_ATTR_TSTART));
	EXPECT_EQ("None", ReadTextAttr(path, EVENT_ATTR_ALARM));
	EXPECT_EQ("-u-m--", ReadTextAttr(path, EVENT_ATTR_EXTD));
	// The file holds the VEVENT's text.
	EXPECT_EQ("\nBEGIN:VEVENT\r\nSUMMARY:Review\r\nDTSTART:20260106T080000Z\r\nEND:VEVENT",
		testenv::ReadFile(path));
}

TEST_F(CalendarImportTest, SameSummariesGetSeparateFiles)
{
	// The third event has no LOCATION on purpose: a value left over from the second one would show
	// in its file.
	CalendarImport& import = Import(Calendar(
		Vevent("SUMMARY:Review\r\nLOCATION:First room\r\n")
		+ Vevent("SUMMARY:Review\r\nLOCATION:Second room\r\n")
		+ Vevent("SUMMARY:Review\r\n")));
	EXPECT_EQ(3, import.Imported());
	// The first event keeps the plain name and the numbering starts with "-2". The locations below
	// prove that the suffixes follow the order in the calendar.
	EXPECT_EQ((std::set<std::string>{"team.Review", "team.Review-2", "team.Review-3"}),
		Names(fEvents));
	EXPECT_EQ("First room", ReadTextAttr(Event("team.Review"), EVENT_ATTR_LOCATION));
	EXPECT_EQ("Second room", ReadTextAttr(Event("team.Review-2"), EVENT_ATTR_LOCATION));
	// Nothing of the previous event carries over.
	EXPECT_EQ("", ReadTextAttr(Event("team.Review-3"), EVENT_ATTR_LOCATION));
}

TEST_F(CalendarImportTest, EachEventStartsFresh)
{
	// The event with the most properties comes first, so that whatever is not reset would turn up
	// in the two sparse events after it.
	Import(Calendar(
		Vevent("SUMMARY:Rule one\r\nDTSTART:20260105T080000Z\r\nRRULE:FREQ=DAILY\r\n"
			"DESCRIPTION:see http://example.org\r\nCATEGORIES:Work\r\n")
		+ Vevent("SUMMARY:Single\r\nDTSTART:20260107T080000Z\r\n")
		+ Vevent("SUMMARY:Undated\r\n")));
	std::string rule = Event("team.Rule_one");
	// The calendar sets no alarm of its own; the RRULE alone leads to the alarm "Rule" and to a
	// next alarm time other than 0.
	EXPECT_EQ("Rule", ReadTextAttr(rule, EVENT_ATTR_ALARM));
	EXPECT_FALSE(ReadTextAttr(rule, EVENT_ATTR_EXRULE).empty());
	EXPECT_EQ("wait", ReadTextAttr(rule, EVENT_ATTR_WARN));
	EXPECT_NE(0, ReadTimeAttr(rule, EVENT_ATTR_NEXTA));
	EXPECT_EQ("-U-m--", ReadTextAttr(rule, EVENT_ATTR_EXTD));
	// An event without a start starts at the moment of the import.
	std::string undated = Event("team.Undated");
	// The clock is read again after the import, so the two times may differ by up to 120 seconds.
	EXPECT_NEAR(double(real_time_clock()), double(ReadTimeAttr(undated, EVENT_ATTR_TSTART)), 120);
	std::string single = Event("team.Single");
	EXPECT_EQ("None", ReadTextAttr(single, EVENT_ATTR_ALARM));
	EXPECT_EQ("", ReadTextAttr(single, EVENT_ATTR_EXRULE));
	EXPECT_EQ("", ReadTextAttr(single, EVENT_ATTR_WARN));
	EXPECT_EQ("", ReadTextAttr(single, EVENT_ATTR_DESCRIPTION));
	EXPECT_EQ("", ReadTextAttr(single, EVENT_ATTR_CATEGORIE));
	EXPECT_EQ("-u-m--", ReadTextAttr(single, EVENT_ATTR_EXTD));
}

TEST_F(CalendarImportTest, NamesComeFromTheirOwnEventAndStayInTheFolder)
{
	// The calendar is called "plain" so that no prefix hides how each name is made.
	CalendarImport& import = Import(Calendar(
		Vevent("DTSTART:20260105T080000Z\r\n")
		+ Vevent("SUMMARY:a/b\r\n")
		+ Vevent("SUMMARY:../..\r\n")
		+ Vevent("SUMMARY:Talk <http://example.org/talk>\r\n")
		+ Vevent("SUMMARY:two\\nlines\r\n")), "plain");
	EXPECT_EQ(5, import.Imported());
	// The event without a summary is named "1". A slash becomes "-", so "../.." turns into the
	// harmless single name "..-..". The third summary is cut at "<" and its space becomes "_", and
	// the escaped line feed of "two\nlines" becomes "_" as well.
	EXPECT_EQ((std::set<std::string>{"1", "a-b", "..-..", "Talk_", "two_lines"}), Names(fEvents));
}

TEST_F(CalendarImportTest, DotNamesAndLongNamesAreMadeSafe)
{
	// 400 letters and a two-byte "ä" make 402 bytes, well above the 255 bytes that common file
	// systems allow for a name.
	std::string longSummary(400, 'x');
	longSummary += "ä";
	CalendarImport& import = Import(Calendar(
		Vevent("SUMMARY:..\r\n") + Vevent("SUMMARY:.\r\n")
		+ Vevent("SUMMARY:" + longSummary + "\r\n")), "plain");
	EXPECT_EQ(3, import.Imported());
	std::set<std::string> names = Names(fEvents);
	// "." and ".." stand for the folder itself and its parent and cannot name a file, so an
	// underscore is put in front.
	EXPECT_EQ(1u, names.count("_.."));
	EXPECT_EQ(1u, names.count("_."));
	for (const std::string& name : names)
		EXPECT_LE(name.size(), 255u);
	// The file name is cut to 247 bytes, while the attribute keeps the whole summary of 402 bytes.
	EXPECT_EQ(longSummary, ReadTextAttr(Event((std::string(247, 'x')).c_str()),
		EVENT_ATTR_SUMMARY));
}

TEST_F(CalendarImportTest, TheEventsFolderIsMadeAndAnOldFileEmptied)
{
	EXPECT_FALSE(fs::exists(fEvents));
	// An ordinary file from before the import is reused rather than avoided with a "-2". Its 5000
	// bytes are far longer than the new text, so a missing truncation would leave a tail of "z".
	testenv::WriteFile(Event("team.Short"), std::string(5000, 'z'));
	Import(Calendar(Vevent("SUMMARY:Short\r\n")));
	EXPECT_EQ("\nBEGIN:VEVENT\r\nSUMMARY:Short\r\nEND:VEVENT", testenv::ReadFile(Event("team.Short")));
}

TEST_F(CalendarImportTest, NeitherTheCalendarNorALinkIsWrittenOver)
{
	// A calendar inside the events folder whose event has the calendar's name,
	// and a link in the folder pointing outside it.
	std::string outside = testenv::Root() + "/outside.txt";
	testenv::WriteFile(outside, "keep");
	// Without an extension the calendar gives no prefix, so the event "team" would get exactly the
	// calendar's own path.
	std::string calendar = Event("team");
	std::string text = Calendar(Vevent("SUMMARY:team\r\n") + Vevent("SUMMARY:Linked\r\n"));
	testenv::WriteFile(calendar, text);
	// Opening this name for writing would follow the link and change outside.txt.
	fs::create_symlink(outside, Event("Linked"));
	// Import() is not used here, since it would put the calendar in another folder. ASSERT stops
	// the test, as the checks below mean nothing after a failed read.
	ASSERT_EQ(B_OK, fImport.Read(calendar.c_str()));
	ASSERT_EQ(B_OK, fImport.Run(CalendarImport::EventsFolder().c_str(), false));
	EXPECT_EQ(2, fImport.Imported());
	EXPECT_EQ(text, testenv::ReadFile(calendar));
	EXPECT_EQ("keep", testenv::ReadFile(outside));
	// Both events step aside to a "-2" name, unlike the ordinary old file in the test above, which
	// is emptied and used again.
	EXPECT_EQ((std::set<std::string>{"team", "team-2", "Linked", "Linked-2"}), Names(fEvents));
}

TEST_F(CalendarImportTest, AFailedWriteIsCountedAndReported)
{
	// A folder occupies the name of the first event, so no file can be written there. The second
	// event shows that the import goes on after a failure.
	fs::create_directories(Event("team.Blocked"));
	CalendarImport& import = Import(Calendar(Vevent("SUMMARY:Blocked\r\n")
		+ Vevent("SUMMARY:Fine\r\n")));
	EXPECT_EQ(1, import.Imported());
	EXPECT_EQ(1, import.Failed());
	EXPECT_NE(std::string::npos, import.Report().find(" Imported 1 Events."));
	EXPECT_NE(std::string::npos, import.Report().find("1 events could not be written"));
}

TEST_F(CalendarImportTest, TheEndToStartAnswerAppliesToEveryEvent)
{
	// The file name is spelled out only to reach the third argument, moveEndToStart.
	CalendarImport& import = Import(Calendar(
		Vevent("SUMMARY:One\r\nDTSTART:20260105T080000Z\r\nDTEND:20260105T100000Z\r\n")
		+ Vevent("SUMMARY:Two\r\nDTSTART:20260106T080000Z\r\nDTEND:20260106T093000Z\r\n")),
		"team.ics", true);
	EXPECT_EQ(2, import.Imported());
	// With the answer true the start takes the value of DTEND: 10:00 instead of 08:00 here, and
	// 09:30 for the second event.
	EXPECT_EQ(int32(IcalTime::FromUtcFields(2026, 1, 5, 10, 0, 0)),
		ReadTimeAttr(Event("team.One"), EVENT_ATTR_TSTART));
	EXPECT_EQ(int32(IcalTime::FromUtcFields(2026, 1, 6, 9, 30, 0)),
		ReadTimeAttr(Event("team.Two"), EVENT_ATTR_TSTART));
}

TEST_F(CalendarImportTest, WebCalendarExports)
{
	// The four calendars below go into the same events folder without clearing it. Their prefixes
	// keep the files apart, and the complete list of names is compared only after this first one.
	CalendarImport& google = Import(Data("google.ics"), "google.ics");
	EXPECT_EQ(4, google.Imported());
	EXPECT_EQ((std::set<std::string>{"google.Handover", "google.Holiday", "google.Standup",
		"google.Every_other_Tuesday"}), Names(fEvents));
	// A rule holds local clock time, so the expected text is computed: 08:00 UTC gives "W1 MO TH
	// 09:00  #" on a machine one hour ahead of UTC.
	EXPECT_EQ("W1 MO TH " + LocalClock(IcalTime::FromUtcFields(2026, 3, 2, 8, 0, 0)) + "  #",
		ReadTextAttr(Event("google.Standup"), EVENT_ATTR_EXRULE));
	EXPECT_EQ("Rule", ReadTextAttr(Event("google.Standup"), EVENT_ATTR_ALARM));
	EXPECT_EQ("None", ReadTextAttr(Event("google.Every_other_Tuesday"), EVENT_ATTR_ALARM));
	// The days of this event are expected as local dates, not UTC ones, with the end on the day
	// after the start.
	EXPECT_EQ(int32(LocalTime(2026, 8, 14)),
		ReadTimeAttr(Event("google.Holiday"), EVENT_ATTR_TSTART));
	EXPECT_EQ(int32(LocalTime(2026, 8, 15)),
		ReadTimeAttr(Event("google.Holiday"), EVENT_ATTR_TEND));

	CalendarImport& outlook = Import(Data("outlook.ics"), "outlook.ics");
	EXPECT_EQ(1, outlook.Imported());
	std::string numbers = Event("outlook.Quartalszahlen");
	// The rule reads as every year in month 6 on day 10, at the local time of 12:00 UTC.
	EXPECT_EQ("YM1 6 D1 10 " + LocalClock(IcalTime::FromUtcFields(2026, 6, 10, 12, 0, 0))
		+ "  #",
		ReadTextAttr(numbers, EVENT_ATTR_EXRULE));
	EXPECT_EQ(int32(IcalTime::FromUtcFields(2026, 6, 10, 12, 0, 0)),
		ReadTimeAttr(numbers, EVENT_ATTR_TSTART));
	EXPECT_EQ("Quarterly numbers\n\nPlease bring the figures.\n",
		ReadTextAttr(numbers, EVENT_ATTR_DESCRIPTION));

	CalendarImport& apple = Import(Data("apple.ics"), "apple.ics");
	EXPECT_EQ(3, apple.Imported());
	std::string call = Event("apple.Call_with_New_York");
	EXPECT_EQ(int32(IcalTime::FromUtcFields(2026, 4, 5, 14, 0, 0)),
		ReadTimeAttr(call, EVENT_ATTR_TSTART));
	EXPECT_EQ("PT15M", ReadTextAttr(call, EVENT_ATTR_ALARM));
	EXPECT_EQ("PT30M", ReadTextAttr(Event("apple.Related_to_end"), EVENT_ATTR_ALARM));
	EXPECT_EQ(int32(IcalTime::FromUtcFields(2026, 4, 7, 8, 45, 0)),
		ReadTimeAttr(Event("apple.With_a_duration"), EVENT_ATTR_TEND));

	CalendarImport& thunderbird = Import(Data("thunderbird.ics"), "thunderbird.ics");
	EXPECT_EQ(1, thunderbird.Imported());
	std::string kickoff = Event("thunderbird.Project_kickoff");
	EXPECT_EQ("PT15M", ReadTextAttr(kickoff, EVENT_ATTR_ALARM));
	EXPECT_EQ("-u-M--", ReadTextAttr(kickoff, EVENT_ATTR_EXTD));
}

// One calendar text with the counts expected from it. The name labels a failure and selects the
// extra check for "many_events".
struct HostileCase {
	const char* name;
	std::string text;
	int32 imported;
	int32 skipped;
};

TEST_F(CalendarImportTest, HostileCalendarsEndWithAClearResult)
{
	std::string binary;
	// The bytes look random but are the same in each run, starting with 13 and 252, so a failure
	// can be repeated. As 7919 is odd, any 256 bytes in a row hold every byte value once.
	for (int i = 0; i < 70000; i++)
		binary.push_back(char((i * 7919 + 13) % 256));
	std::string many;
	// All events share one summary, so the import also has to find a free name hundreds of times.
	for (int i = 0; i < 100000; i++)
		many += "BEGIN:VEVENT\nSUMMARY:E\nDTSTART:20260105T080000Z\nEND:VEVENT\n";
	// These components are opened and never closed. The event around them must still be found and
	// counted once.
	std::string nested;
	for (int i = 0; i < 5000; i++)
		nested += "BEGIN:X\n";
	// An event without its END counts as skipped: "no_end" gives 0 and 1, and "begin_twice", with
	// two BEGIN lines and one END, gives 1 and 1. Stray END lines count as nothing, and events
	// above the limit are not counted as skipped either.
	const HostileCase cases[] = {
		{"empty", "", 0, 0},
		{"binary", binary, 0, 0},
		{"no_end", Calendar("BEGIN:VEVENT\r\nSUMMARY:Open\r\n"), 0, 1},
		{"begin_twice", Calendar("BEGIN:VEVENT\r\nSUMMARY:A\r\n" + Vevent("SUMMARY:B\r\n")), 1, 1},
		{"end_only", Calendar("END:VEVENT\r\nEND:VEVENT\r\n"), 0, 0},
		{"many_events", Calendar(many), 500, 0},
		{"long_line", Calendar(Vevent("SUMMARY:" + std::string(1 << 20, 'L') + "\r\n"
			+ "DESCRIPTION:" + std::string(1 << 20, 'd') + "\r\n")), 1, 0},
		{"parent_folders", Calendar(Vevent("SUMMARY:../..\r\n") + Vevent("SUMMARY:/etc/x\r\n")),
			2, 0},
		{"invalid_utf8", Calendar(Vevent("SUMMARY:bad \xff\xfe\xc3 name\r\n")), 1, 0},
		{"no_zone", Calendar(Vevent("SUMMARY:Zone\r\nDTSTART;TZID=Nowhere/City:20260105T080000\r\n")),
			1, 0},
		{"nested", Calendar(Vevent(nested + "SUMMARY:deep\r\n")), 1, 0},
		{"no_colons", Calendar(Vevent("SUMMARY\r\nDTSTART\r\n;;;;\r\n:::\r\n")), 1, 0},
		{"huge_numbers", Calendar(Vevent("DTSTART:99991231T235959Z\r\nTRIGGER:-P99999999W\r\n"
			"RRULE:FREQ=DAILY;BYHOUR=99999999999\r\n")), 1, 0},
	};
	// Taken once before the first import, so a file that any case leaves outside the events folder
	// fails that case and the ones after it.
	std::set<std::string> before = Outside();
	for (const HostileCase& item : cases) {
		SCOPED_TRACE(item.name);
		// Cleared for each case, because the number of files is compared with the number of
		// imported events below.
		testenv::RemoveTree(fEvents);
		// The limit of one import, made small to keep the test short.
		fImport.SetMaxEvents(500);
		CalendarImport& import = Import(item.text, "hostile.ics");
		EXPECT_EQ(item.imported, import.Imported());
		EXPECT_EQ(item.skipped, import.Skipped());
		EXPECT_EQ(0, import.Failed());
		// One file per imported event: fewer would mean that two events shared a name and one was
		// lost.
		EXPECT_EQ(size_t(item.imported), Names(fEvents).size());
		EXPECT_NE(std::string::npos, import.Report().find(" Imported "
			+ std::to_string(item.imported) + " Events."));
		for (const std::string& name : Names(fEvents))
			EXPECT_TRUE(name != "." && name != ".." && name.find('/') == std::string::npos);
		// The events above the limit are still counted, as the message gives the full 100000.
		if (std::string(item.name) == "many_events") {
			EXPECT_NE(std::string::npos, import.Report().find(
				"The calendar holds 100000 events; only the first 500 were imported."));
		}
		EXPECT_EQ(before, Outside());
	}
	// Both spaces and each of the three invalid bytes become one underscore, which makes five in a
	// row.
	EXPECT_EQ("bad_____name", CalendarImport::NamePart("bad \xff\xfe\xc3 name", 255));
}

TEST_F(CalendarImportTest, CalendarsAboveTheLimitAreNotRead)
{
	std::string path = testenv::Root() + "/calendars/huge.ics";
	testenv::WriteFile(path, Calendar(Vevent("SUMMARY:x\r\n")));
	// The file starts with a valid calendar and is stretched to one byte above the limit, so its
	// size is the only reason left to refuse it.
	fs::resize_file(path, CalendarImport::kMaxSize + 1);
	CalendarImport import;
	EXPECT_NE(B_OK, import.Read(path.c_str()));
	EXPECT_EQ("The calendar is larger than 64 MiB and was not imported.", import.Message());
	EXPECT_EQ(0, import.CountEvents());
	// A refused calendar must not even create the events folder.
	EXPECT_FALSE(fs::exists(fEvents));
}

} // namespace

namespace {

TEST_F(CalendarImportTest, CalendarWrittenByPythonIcalendar)
{
	std::string path = testenv::Root() + "/calendars/python.ics";
	// The script writes the calendar itself, so the folder that WriteFile() otherwise provides has
	// to exist first.
	fs::create_directories(testenv::Root() + "/calendars");
	std::string command = "/usr/bin/python3 " + std::string(EXCHANGE_SOURCE_DIR)
		+ "/write_icalendar.py " + path + " >/dev/null 2>&1";
	int status = std::system(command.c_str());
	// Any failure of the script skips the test, and as its output is discarded, the reason is not
	// shown.
	if (status != 0 || !fs::exists(path))
		GTEST_SKIP() << "python3-icalendar is not installed (tools/agendo build installs it)";
	// The text is read completely before Import() writes it back to the same path.
	CalendarImport& import = Import(testenv::ReadFile(path), "python.ics");
	EXPECT_EQ(3, import.Imported());
	// Only the spaces are replaced. Comma, semicolon and backslash are valid in a file name and
	// stay.
	std::string budget = Event("python.Budget,_Q3;_draft_\\_final");
	EXPECT_EQ("Budget, Q3; draft \\ final", ReadTextAttr(budget, EVENT_ATTR_SUMMARY));
	EXPECT_EQ("Line one\nLine two, with comma; and more text to make the line long enough for "
		"folding äöü €\n\nATTENDEE;\nanna@example.org\n",
		ReadTextAttr(budget, EVENT_ATTR_DESCRIPTION));
	EXPECT_EQ("Room 4, floor 2", ReadTextAttr(budget, EVENT_ATTR_LOCATION));
	EXPECT_EQ("Work,Team", ReadTextAttr(budget, EVENT_ATTR_CATEGORIE));
	// This is half an hour after the clocks go forward in the European Union at 01:00 UTC, so an
	// offset from the wrong side of the change would show.
	EXPECT_EQ(int32(IcalTime::FromUtcFields(2026, 3, 29, 1, 30, 0)),
		ReadTimeAttr(budget, EVENT_ATTR_TSTART));
	EXPECT_EQ("PT1H", ReadTextAttr(budget, EVENT_ATTR_ALARM));

	std::string weekly = Event("python.Weekly_in_Berlin");
	// The Monday after the clocks go back: 07:15 UTC is 08:15 in Berlin, where summer time would
	// give 09:15.
	EXPECT_EQ(int32(IcalTime::FromUtcFields(2026, 10, 26, 7, 15, 0)),
		ReadTimeAttr(weekly, EVENT_ATTR_TSTART));
	EXPECT_EQ("W1 MO WE " + LocalClock(IcalTime::FromUtcFields(2026, 10, 26, 7, 15, 0)) + "  #",
		ReadTextAttr(weekly, EVENT_ATTR_EXRULE));
	EXPECT_EQ(int32(LocalTime(2026, 12, 24)),
		ReadTimeAttr(Event("python.Whole_day"), EVENT_ATTR_TSTART));
}

} // namespace

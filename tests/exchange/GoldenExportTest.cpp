// Exports compared byte by byte with the files in golden/ (one per zone for
// rule events). AGENDO_WRITE_GOLDEN=1 writes them anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "EventFields.h"
#include "IcalTime.h"
#include "IcsExport.h"
#include "ImportSink.h"
#include "TestEnvironment.h"
#include "ZoneDatabase.h"

namespace {

struct GoldenCase {
	const char* file;
	// Set for rule events: their export names the local zone, so the expected text differs from
	// zone to zone.
	bool perZone;
	const char* summary;
	const char* description;
	const char* location;
	const char* categories;
	const char* group;
	const char* alarm;
	const char* rule;
};

const GoldenCase kCases[] = {
	{"visit", false, "Visit", "ok", "", "", "", "PT15M", ""},
	{"no-alarm", false, "Dentist, Dr. Weiß; room 2", "Bring the card\nand \\ the form", "Main st 4",
		"Health,Private", "Family", "None", ""},
	{"long", false, "A summary that is long enough to be folded at the seventy-fifth byte of its line",
		"Ünïcödé text folded on character boundaries: äöüßÄÖÜ€ äöüßÄÖÜ€ äöüßÄÖÜ€ äöüßÄÖÜ€ "
		"äöüßÄÖÜ€\n\nATTENDEE;\nanna@example.org\nbob@example.com\n", "", "", "", "PT2D", ""},
	{"rule-monthly", true, "Board", "Monthly board meeting", "Hall", "Work", "", "Rule",
		"MD 0 2 D1 MO 09:30  #"},
	{"rule-daily", true, "Pills", "", "", "", "", "Rule", "D1 07:00  #"},
};

TEST(GoldenExport, ExportsMatchTheirFiles)
{
	// Fixes the DTSTAMP line, which would otherwise change with each run and never match the
	// stored bytes.
	ClockGuard clock(1790000000);
	std::string zone = ZoneDatabase::LocalZone();
	// A slash would point into a subfolder: "Europe/Berlin" becomes "Europe_Berlin", giving
	// "rule-daily.Europe_Berlin.ics".
	for (char& c : zone) {
		if (c == '/')
			c = '_';
	}
	for (const GoldenCase& item : kCases) {
		EventFields event;
		event.SetField(FIELD_SUMMARY, item.summary, true);
		event.SetDescriptionText(item.description);
		event.SetField(FIELD_LOCATION, item.location, true);
		event.SetField(FIELD_CATEGORIE, item.categories, true);
		event.SetField(FIELD_GROUP, item.group, true);
		event.SetAlarmMenu(item.alarm);
		event.SetRuleText(item.rule);
		// Given in UTC, so the events without a rule have the same instants in each zone. It is
		// Monday 2 March, and 08:30 UTC is 09:30 in Berlin, the time in the monthly rule.
		event.SetStart(int32(IcalTime::FromUtcFields(2026, 3, 2, 8, 30, 0)));
		event.SetEnd(int32(IcalTime::FromUtcFields(2026, 3, 2, 9, 45, 0)));
		std::string text = IcsExport::Compose(event);
		std::string name = std::string(item.file) + (item.perZone ? "." + zone : "") + ".ics";
		std::string path = std::string(EXCHANGE_GOLDEN_DIR) + "/" + name;
		// Written before the comparison below, which then reads back the new file; such a run
		// replaces the expectation instead of testing it.
		if (getenv("AGENDO_WRITE_GOLDEN") != nullptr)
			testenv::WriteFile(path, text);
		EXPECT_EQ(testenv::ReadFile(path), text) << name;
	}
}

} // namespace

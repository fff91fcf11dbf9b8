// What the export leaves out, and the writing of the panel's message.
#include <gtest/gtest.h>

#include <string>

#include "BMessage.h"
#include "EventFields.h"
#include "IcsExport.h"
#include "ImportSink.h"
#include "TestEnvironment.h"
#include "entry_ref.h"

namespace {

// A one-hour event: 1772700000 is 2026-03-05 08:40 UTC, and the end lies 3600 seconds later. Only
// the description and the alarm choice vary between the checks.
EventFields Event(const char* description, const char* alarm)
{
	EventFields event;
	event.SetField(FIELD_SUMMARY, "Visit", true);
	event.SetDescriptionText(description);
	event.SetAlarmMenu(alarm);
	event.SetStart(1772700000);
	event.SetEnd(1772703600);
	return event;
}

TEST(IcsExportText, ShortTextsAreLeftOutAndNoAlarmWritesNoComponent)
{
	// A description of two bytes is dropped, one of three is written. This check needs the "None"
	// alarm, as an alarm component has a DESCRIPTION line of its own.
	std::string two = IcsExport::Compose(Event("ok", "None"));
	EXPECT_EQ(std::string::npos, two.find("DESCRIPTION"));
	EXPECT_EQ(std::string::npos, two.find("VALARM"));
	EXPECT_EQ(std::string::npos, two.find("RRULE"));
	std::string three = IcsExport::Compose(Event("yes", "PT1D"));
	// The line breaks on both sides pin the whole line, so the alarm's "DESCRIPTION:Visit" can't
	// satisfy it.
	EXPECT_NE(std::string::npos, three.find("\nDESCRIPTION:yes\n"));
	EXPECT_NE(std::string::npos, three.find("\nTRIGGER:-P1D\n"));
	// The lines of a short event with an alarm, empty ones included.
	ClockGuard clock(1790000000);
	std::string visit = IcsExport::Compose(Event("ok", "PT15M"));
	std::string expected = "BEGIN:VCALENDAR\nPRODID:-//Orvan - Brindle Soft//Agendo \n"
		"VERSION:(m4) 0.938\nMETHOD:PUBLISH\nBEGIN:VEVENT\n\n"
		"DTSTART:20260305T084000Z\nDTEND:20260305T094000Z\n";
	// Position 0: the export has to begin with these lines. What stands between them and DTSTAMP
	// is not compared.
	EXPECT_EQ(0u, visit.find(expected)) << visit;
	size_t stamp = visit.find("DTSTAMP:20260921T141320Z\n");
	ASSERT_NE(std::string::npos, stamp) << visit;
	// 25 is the length of the DTSTAMP line: 8 for the name and colon, 16 for the time, 1 for the
	// line break. The rest must match to the last byte.
	EXPECT_EQ(visit.substr(stamp + 25), "\nSUMMARY:Visit\n\n\nBEGIN:VALARM\n"
		"TRIGGER:-PT15M\nACTION:DISPLAY\nDESCRIPTION:Visit\nEND:VALARM\n\n"
		"END:VEVENT\nEND:VCALENDAR\n");
	// A "Rule" event whose rule lists nothing goes out as a single event.
	EventFields empty = Event("", "Rule");
	// This rule text names no weekday, so there is no day to repeat on.
	empty.SetRuleText("W1 1  08:00  #");
	EXPECT_EQ(std::string::npos, IcsExport::Compose(empty).find("RRULE"));
}

struct WriteCase {
	const char* name;
	uint32 what;
	// Whether the message gets its "savetext" field.
	bool text;
	const char* leaf;
	const char* folder;	// below the test home; null: none
	bool written;
	// Part of the expected message; like the button, it is compared only when nothing is to be
	// written.
	const char* alert;
	const char* button;
};

TEST(IcsExportWrite, ThePanelsMessageWritesTheFileOrSaysWhy)
{
	std::string home = testenv::Home();
	// Writing a file here makes "exports" exist, while "exports/none" stays missing.
	testenv::WriteFile(home + "/exports/.keep", "");
	// Longer than the 30 bytes written over it: if the old content weren't cleared, 470 of these
	// would remain and the comparison of the whole file would fail.
	testenv::WriteFile(home + "/exports/old.ics", std::string(500, 'x'));
	const WriteCase cases[] = {
		{"written", '4exp', true, "export.ics", "exports", true, "", ""},
		{"emptied_first", '4exp', true, "old.ics", "exports", true, "", ""},
		{"wrong_code", 'abcd', true, "x.ics", "exports", false, "oops.. ", "Darn"},
		{"no_text", '4exp', false, "x.ics", "exports", false, "no Text ? ", "ok"},
		{"missing_folder", '4exp', true, "x.ics", "exports/none", false,
			"could not be written", "ok"},
		{"no_folder", '4exp', true, "x.ics", nullptr, false, "could not be written", "ok"},
		{"slash_in_name", '4exp', true, "../x.ics", "exports", false, "could not be written",
			"ok"},
	};
	for (const WriteCase& item : cases) {
		BMessage message(item.what);
		if (item.text)
			message.AddString("savetext", "BEGIN:VCALENDAR\nEND:VCALENDAR\n");
		message.AddString("name", item.leaf);
		if (item.folder != nullptr) {
			entry_ref folder;
			get_ref_for_path((home + "/" + item.folder).c_str(), &folder);
			message.AddRef("directory", &folder);
		}
		std::string text, button;
		EXPECT_EQ(item.written, IcsExport::Write(&message, &text, &button)) << item.name;
		if (item.written) {
			EXPECT_EQ("BEGIN:VCALENDAR\nEND:VCALENDAR\n",
				testenv::ReadFile(home + "/" + item.folder + "/" + item.leaf)) << item.name;
		} else {
			EXPECT_NE(std::string::npos, text.find(item.alert)) << item.name << ": " << text;
			EXPECT_EQ(item.button, button) << item.name;
		}
	}
	// "../x.ics" taken from "exports" would land here, so the refused name must have left no
	// content in the test home.
	EXPECT_FALSE(std::string(testenv::ReadFile(home + "/x.ics")).size() > 0);
}

} // namespace

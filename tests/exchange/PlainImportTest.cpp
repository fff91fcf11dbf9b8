// The plain-text import: its own edge cases, and files shaped like the
// exports of common mail programs and web calendars.
#include <gtest/gtest.h>

#include <string>

#include "Datum.h"
#include "ExchangeTestSupport.h"
#include "IcalTime.h"
#include "ImportSink.h"
#include "PlainImport.h"
#include "TestEnvironment.h"

namespace {

std::string Data(const char* name)
{
	return testenv::ReadFile(std::string(EXCHANGE_DATA_DIR) + "/" + name);
}

int64 Utc(int year, int month, int day, int hour, int minute)
{
	return IcalTime::FromUtcFields(year, month, day, hour, minute, 0);
}

// Wraps the lines in a minimal calendar with CRLF line ends. Each line passed in must bring its
// own line end, or it would run into END:VEVENT.
std::string Event(const std::string& lines)
{
	return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n" + lines
		+ "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// The bracketed link is cut out of the summary, which keeps the blank before it, and the blank
// inside the link is dropped: "a b" becomes "ab".
TEST(PlainImport, LinkInTheSummaryMovesToTheDescription)
{
	EventFields event = ImportText(Event("SUMMARY:Meeting <http://example.org/a b>\r\n"
		"DTSTART:20260105T080000Z\r\n"));
	EXPECT_EQ("Meeting ", event.GetField(FIELD_SUMMARY));
	EXPECT_EQ("\n <http://example.org/ab>\n", event.Description());
}

struct TriggerCase {
	const char* name;
	const char* trigger;
	const char* alarm;
};

// The lead is the distance to the start, whatever its sign, raised to the next choice on offer: 45
// minutes give PT1H and four hours PT6H. Below the smallest choice it is PT5M, even for zero;
// above the largest it is PT2D, as for a week.
TEST(PlainImport, TriggersGiveTheLeadRoundedUpToAChoice)
{
	const TriggerCase cases[] = {
		{"minus_15_minutes", "TRIGGER:-PT15M", "PT15M"},
		{"table_text", "TRIGGER:PT15M", "PT15M"},
		{"four_hours", "TRIGGER:-PT4H", "PT6H"},
		{"forty_five_minutes", "TRIGGER:-PT45M", "PT1H"},
		{"long_form", "TRIGGER:-P0DT0H30M0S", "PT30M"},
		{"value_duration", "TRIGGER;VALUE=DURATION:-PT10M", "PT10M"},
		{"one_day", "TRIGGER:-P1D", "PT1D"},
		{"week", "TRIGGER:-P1W", "PT2D"},
		{"seconds", "TRIGGER:-PT90S", "PT5M"},
		{"zero", "TRIGGER:PT0S", "PT5M"},
		{"after_the_start", "TRIGGER:PT20M", "PT30M"},
		{"absolute", "TRIGGER;VALUE=DATE-TIME:20260105T060000Z", "PT2H"},
		{"related_end", "TRIGGER;RELATED=END:-PT90M", "PT30M"},
		{"duration_only", "DURATION:PT3H", "PT3H"},
	};
	for (const TriggerCase& item : cases) {
		// The event runs from 08:00 to 09:00 UTC, which two cases rely on: the absolute 06:00 is
		// two hours before the start, and 90 minutes before the end is 07:30, half an hour before
		// it.
		EventFields event = ImportText(Event("DTSTART:20260105T080000Z\r\n"
			"DTEND:20260105T090000Z\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
			+ std::string(item.trigger) + "\r\nEND:VALARM\r\n"));
		EXPECT_EQ(item.alarm, event.Alarm()) << item.name;
		EXPECT_EQ(1, event.AlarmState()) << item.name;
	}
}

TEST(PlainImport, NoAlarmGivesNone)
{
	// A DURATION outside an alarm sets the end, 08:00 plus one hour, and must not be taken for a
	// lead as it is inside a VALARM.
	EventFields event = ImportText(Event("DTSTART:20260105T080000Z\r\nDURATION:PT1H\r\n"));
	EXPECT_EQ("None", event.Alarm());
	EXPECT_EQ(int32(Utc(2026, 1, 5, 9, 0)), event.EndValue());
}

struct RuleCase {
	const char* name;
	const char* rrule;
	const char* rule;	// "" when the event stays single
};

// What an RRULE leaves out is taken from the start, so "FREQ=WEEKLY" becomes Thursday at 14:20.
// Weeks of the month count from 0 (1MO,3MO gives 0 2), weekdays are put in order from Monday, and
// a day number each month turns into a yearly rule with twelve months. Rules these texts can't
// express, such as those with a count, an end date or an interval of 2, leave a single event.
TEST(PlainImport, RrulesOfTheFourKindsBecomeRuleTexts)
{
	// The start: 5 March 2026 14:20 local time, a Thursday.
	const RuleCase cases[] = {
		{"yearly_from_start", "FREQ=YEARLY;INTERVAL=1", "YM1 3 D1 05 14:20  #"},
		{"yearly", "FREQ=YEARLY;BYMONTH=6,12;BYMONTHDAY=24;BYHOUR=18;BYMINUTE=0",
			"YM1 6 12 D1 24 18:00  #"},
		{"monthly_by_day", "FREQ=MONTHLY;BYDAY=1MO,3MO;BYHOUR=9;BYMINUTE=30",
			"MD 0 2 D1 MO 09:30  #"},
		{"monthly_setpos", "FREQ=MONTHLY;BYDAY=TU,TH;BYSETPOS=2", "MD 1 D1 TU TH 14:20  #"},
		{"monthly_every", "FREQ=MONTHLY;BYDAY=FR", "MD 0 1 2 3 4 D1 FR 14:20  #"},
		{"monthly_day_number", "FREQ=MONTHLY;BYMONTHDAY=15",
			"YM1 1 2 3 4 5 6 7 8 9 10 11 12 D1 15 14:20  #"},
		{"weekly_monday", "FREQ=WEEKLY;BYDAY=MO", "W1 MO 14:20  #"},
		{"weekly_from_start", "FREQ=WEEKLY", "W1 TH 14:20  #"},
		{"weekly_list", "FREQ=WEEKLY;WKST=MO;BYDAY=SU,MO,WE;BYHOUR=8;BYMINUTE=15",
			"W1 MO WE SU 08:15  #"},
		{"daily", "FREQ=DAILY;BYHOUR=7;BYMINUTE=0", "D1 07:00  #"},
		{"daily_weekdays", "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", "W1 MO TU WE TH FR 14:20  #"},
		{"lower_case", "freq=daily", "D1 14:20  #"},
		{"own_old_form", "FREQ=W1 MO WE 08:15  #", "W1 MO WE 08:15  #"},
		{"interval", "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU", ""},
		{"count", "FREQ=DAILY;COUNT=5", ""},
		{"until", "FREQ=DAILY;UNTIL=20260401T000000Z", ""},
		{"last_friday", "FREQ=MONTHLY;BYDAY=-1FR", ""},
		{"mixed_weekdays", "FREQ=MONTHLY;BYDAY=1MO,2TU", ""},
		{"hourly", "FREQ=HOURLY", ""},
		{"two_hours", "FREQ=DAILY;BYHOUR=8,18", ""},
		{"yearly_by_weekday", "FREQ=YEARLY;BYMONTH=11;BYDAY=4TH", ""},
		{"garbage", "FREQ=;;==", ""},
	};
	for (const RuleCase& item : cases) {
		// DTSTART has no Z and no zone, so 14:20 is local time wherever the test runs and the rule
		// texts stay the same.
		EventFields event = ImportText(Event("DTSTART:20260305T142000\r\nRRULE:"
			+ std::string(item.rrule) + "\r\n"));
		EXPECT_EQ(item.rule, event.Rule()) << item.name;
		bool rule = item.rule[0] != '\0';
		EXPECT_EQ(rule ? "Rule" : "None", event.Alarm()) << item.name;
		// The state has to agree with the alarm: 4 with a rule and 0 without, where a plain lead
		// gives 1.
		EXPECT_EQ(rule ? 4 : 0, event.AlarmState()) << item.name;
	}
}

TEST(PlainImport, QuotedPrintableTextIsDecoded)
{
	EventFields event = ImportText(Data("vcalendar.vcs"));
	EXPECT_EQ("Grüße", event.GetField(FIELD_SUMMARY));
	EXPECT_EQ("Grüße aus Köln\nzweite Zeile\ndritte Zeile\n\nATTENDEE;\neva@example.org\n",
		event.Description());
	// FC and DF are ü and ß in Latin-1, one byte each, and have to come out as UTF-8. The line end
	// at the close is dropped.
	std::string text = "Gr=FC=DFe=0D=0A";
	PlainImport::IsoToUtf(&text);
	EXPECT_EQ("Grüße", text);
	// Between two lines the CR LF pair becomes a single line feed.
	text = "one=0D=0Atwo=0D=0A";
	PlainImport::IsoToUtf(&text);
	EXPECT_EQ("one\ntwo", text);
}

// Each attendee is reduced to the bare address, with MAILTO removed in either case and the CN name
// left out. The addresses follow the description after an empty line, and no carriage return may
// stay in them.
TEST(PlainImport, AttendeesWithCrlfLineEndsFormTheBlock)
{
	EventFields event = ImportText(Event("DESCRIPTION:Notes\r\n"
		"ATTENDEE;CN=A:MAILTO:a@example.org\r\nATTENDEE;CN=B:mailto:b@example.org\r\n"));
	EXPECT_EQ("Notes\n\nATTENDEE;\na@example.org\nb@example.org\n", event.Description());
}

// A date has no time, so both values are local midnight and the event has no length.
TEST(PlainImport, DateValuesAreThatDayAtMidnight)
{
	EventFields event = ImportText(Event("DTSTART;VALUE=DATE:20080105\r\n"
		"DTEND;VALUE=DATE:20080105\r\n"));
	EXPECT_EQ(int32(LocalTime(2008, 1, 5)), event.EndValue());
	EXPECT_EQ(int32(LocalTime(2008, 1, 5)), event.StartValue());
}

struct TimeCase {
	const char* name;
	const char* line;
	// A marker for cases whose instant depends on the local zone and is worked out in the loop.
	int64 utc;	// -1: local 2026-03-29 01:30
};

// Berlin is one hour ahead of UTC at 01:30 and two at 03:30 on this day, so the two cases lie one
// hour apart: 00:30 and 01:30 UTC. A Windows zone name and a path before the zone are understood
// as well; an unknown zone is read as local time.
TEST(PlainImport, TimesInUtcInAZoneOrFloating)
{
	const TimeCase cases[] = {
		{"utc", "DTSTART:20260329T003000Z", Utc(2026, 3, 29, 0, 30)},
		{"berlin_winter", "DTSTART;TZID=Europe/Berlin:20260329T013000", Utc(2026, 3, 29, 0, 30)},
		{"berlin_summer", "DTSTART;TZID=Europe/Berlin:20260329T033000", Utc(2026, 3, 29, 1, 30)},
		{"quoted_zone", "DTSTART;TZID=\"America/New_York\":20260329T013000",
			Utc(2026, 3, 29, 5, 30)},
		{"windows_zone", "DTSTART;TZID=W. Europe Standard Time:20261025T033000",
			Utc(2026, 10, 25, 2, 30)},
		{"prefixed_zone", "DTSTART;TZID=/example.org/2005_1/Asia/Tokyo:20260329T093000",
			Utc(2026, 3, 29, 0, 30)},
		{"floating", "DTSTART:20260329T013000", -1},
		{"unknown_zone", "DTSTART;TZID=Mars/Olympus:20260329T013000", -1},
	};
	for (const TimeCase& item : cases) {
		EventFields event = ImportText(Event(std::string(item.line) + "\r\n"));
		int64 expected = item.utc >= 0 ? item.utc : LocalTime(2026, 3, 29, 1, 30);
		EXPECT_EQ(int32(expected), event.StartValue()) << item.name;
		// Without DTEND or DURATION the end falls on the start.
		EXPECT_EQ(event.StartValue(), event.EndValue()) << item.name;
	}
}

TEST(PlainImport, ThunderbirdEventKeepsOrganizerAndAttendeesOutOfTheSummary)
{
	EventFields event = ImportText(Data("thunderbird.ics"));
	EXPECT_EQ("Project kickoff", event.GetField(FIELD_SUMMARY));
	EXPECT_EQ("Agenda:\n1. Goals, scope\n2. Plan; dates\nSee the wiki for more."
		"\n\nATTENDEE;\nbob@example.com\ncarla@example.net\n", event.Description());
	EXPECT_EQ("Room 4, Main building", event.GetField(FIELD_LOCATION));
	EXPECT_EQ("Business,Project", event.GetField(FIELD_CATEGORIE));
	// Compared as UTC instants, so the result doesn't depend on the zone the test runs in.
	EXPECT_EQ(int32(Utc(2026, 3, 30, 7, 30)), event.StartValue());
	EXPECT_EQ(int32(Utc(2026, 3, 30, 9, 0)), event.EndValue());
	EXPECT_EQ("PT15M", event.Alarm());
	// The zone's own RRULE is no rule of the event.
	EXPECT_EQ("", event.Rule());
}

TEST(PlainImport, GoogleEventInUtcWithTheLongTriggerForm)
{
	EventFields event = ImportText(Data("google.ics"));
	EXPECT_EQ("Handover", event.GetField(FIELD_SUMMARY));
	EXPECT_EQ("Night shift handover\n\nATTENDEE;\ndora@example.org\n", event.Description());
	EXPECT_EQ("", event.GetField(FIELD_LOCATION));
	// In Berlin this is 02:30 for the second time that night; an hour earlier the clock showed the
	// same, so only the UTC value tells them apart.
	EXPECT_EQ(int32(Utc(2026, 10, 25, 1, 30)), event.StartValue());
	EXPECT_EQ("PT30M", event.Alarm());
}

TEST(PlainImport, PlainTextWithKeywordLines)
{
	// Keyword lines work without the BEGIN and END lines, with plain line feeds, and with a
	// TRIGGER outside an alarm. The "\\n" reaches the import as a backslash and an n and becomes a
	// line break.
	EventFields event = ImportText("SUMMARY:Dentist\nDESCRIPTION:Bring card\\nand money\n"
		"DTSTART:20260105T080000\nDTEND:20260105T083000\nLOCATION:Main st 4\n"
		"TRIGGER:PT15M\n");
	EXPECT_EQ("Dentist", event.GetField(FIELD_SUMMARY));
	EXPECT_EQ("Bring card\nand money", event.Description());
	EXPECT_EQ(int32(LocalTime(2026, 1, 5, 8, 0)), event.StartValue());
	EXPECT_EQ("Main st 4", event.GetField(FIELD_LOCATION));
	EXPECT_EQ("PT15M", event.Alarm());
}

TEST(PlainImport, MissingKeywordsLeaveTheFieldsAlone)
{
	// The import is run by hand here, because the field has to be filled beforehand and Info() is
	// read afterwards.
	EventFields event;
	event.SetField(FIELD_LOCATION, "kept", true);
	PlainImport import(&event);
	import.Load("SUMMARY:Only a summary\n");
	import.Run();
	EXPECT_EQ("kept", event.GetField(FIELD_LOCATION));
	EXPECT_NE(std::string::npos, import.Info().find("LOCATION nf."));
}

} // namespace

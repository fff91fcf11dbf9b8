// Every kind of event exported and imported again comes back equal, on the
// days the clocks change (the suite also runs in Europe/Berlin).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExchangeTestSupport.h"
#include "IcsExport.h"
#include "TestEnvironment.h"

namespace {

struct Kind {
	const char* name;
	EventSample sample;
};

// Builds the 25 kinds without start or end, which the test fills in for each moment. The plain
// event has to stay first, as ExportOfAnImportIsStable takes entry 0.
std::vector<Kind> Kinds()
{
	std::vector<Kind> kinds;
	auto add = [&](const char* name, EventSample sample) { kinds.push_back(Kind{name, sample}); };
	EventSample plain;
	plain.summary = "Dentist";
	add("no_alarm", plain);
	// Only leads that are choices themselves: the import rounds others up, so a PT4H would come
	// back as PT6H and not be equal.
	static const char* kLeads[] = {"PT5M", "PT10M", "PT15M", "PT30M", "PT1H", "PT2H",
		"PT3H", "PT6H", "PT1D", "PT2D"};
	for (const char* lead : kLeads) {
		EventSample sample;
		sample.summary = "Call";
		sample.description = "Bring the papers";
		sample.alarm = lead;
		add(lead, sample);
	}
	// Two of these are awkward on purpose: a fifth Friday is missing in many months, and 02:30 is
	// skipped in Berlin on the spring day and comes twice on the autumn day.
	static const char* kRules[][2] = {
		{"yearly", "YM1 6 12 D1 24 18:00  #"},
		{"yearly_one_month", "YM1 3 D1 05 14:20  #"},
		{"monthly", "MD 0 2 D1 MO 09:30  #"},
		{"monthly_fifth", "MD 4 D1 FR 09:00  #"},
		{"monthly_two_days", "MD 1 D1 TU TH 10:00  #"},
		{"weekly", "W1 MO WE FR 08:15  #"},
		{"daily", "D1 07:00  #"},
		{"daily_early", "D1 02:30  #"}};
	for (const auto& rule : kRules) {
		EventSample sample;
		sample.summary = "Repeating";
		sample.alarm = "Rule";
		sample.rule = rule[1];
		add(rule[0], sample);
	}
	// Commas, semicolons, backslashes and line breaks have a meaning of their own in iCalendar
	// text, so they must be escaped and restored, in the group name too.
	EventSample texts;
	texts.summary = "Budget, Q3; draft \\ final";
	texts.description = "Line one\nLine two, with comma; semicolon \\ backslash\n\n"
		"Third after an empty line";
	texts.location = "Room 4; floor 2, east \\ wing";
	texts.categories = "Work,Team";
	texts.group = "Office, Home";
	texts.alarm = "PT30M";
	add("special_characters", texts);
	EventSample unicode;
	unicode.summary = "Grüße aus Köln – 日本語 €";
	unicode.description = "Ähnlich: ÄÖÜ äöü ß\nЗдравствуйте";
	unicode.location = "Café Müller";
	unicode.categories = "Fête";
	add("non_ascii", unicode);
	// Static, so the pointer from c_str() stays valid after the return.
	static std::string longText;
	// Filled on the first call only; a second call would otherwise double the text and could move
	// it in memory.
	if (longText.empty()) {
		for (int i = 0; i < 40; i++)
			longText += "Paragraph " + std::to_string(i) + ": words, words; ümlauts äöü and "
				"a long run of text to fold.\n";
	}
	EventSample longDescription;
	longDescription.summary = "Long one";
	longDescription.description = longText.c_str();
	longDescription.alarm = "PT1H";
	add("long_description", longDescription);
	// The attendee block is part of the description, so it has to come back from the import in the
	// same place and form, including the entry with a quoted name.
	EventSample attendees;
	attendees.summary = "Review";
	attendees.description = "Agenda\n\nATTENDEE;\nanna@example.org\nbob@example.com\n"
		"Carl \"C\" Dee <carl@example.net>\n";
	attendees.alarm = "PT15M";
	add("attendees", attendees);
	EventSample link;
	link.summary = "Webinar";
	link.description = "Join at https://example.org/meet?id=7&x=1\nor http://example.com/a,b";
	add("links", link);
	EventSample both;
	both.summary = "Both";
	both.description = "See http://example.org/x\n\nATTENDEE;\nc@example.net\n";
	both.alarm = "Rule";
	both.rule = "W1 TU 19:00  #";
	add("link_attendees_rule", both);
	return kinds;
}

struct Moment {
	const char* name;
	const char* start;
	const char* end;
};

// Both clock-change days of 2026 in Europe/Berlin: before, in and after the
// changed hour.
const Moment kMoments[] = {
	{"spring_before", "2026.03.29 01:30", "2026.03.29 03:30"},
	{"spring_after", "2026.03.29 03:30", "2026.03.29 04:00"},
	{"spring_evening", "2026.03.28 23:45", "2026.03.29 05:00"},
	{"autumn_before", "2026.10.25 01:30", "2026.10.25 02:15"},
	{"autumn_hour", "2026.10.25 02:30", "2026.10.25 03:30"},
	{"autumn_after", "2026.10.25 03:30", "2026.10.26 00:00"},
	{"ordinary", "2026.07.14 12:00", "2026.07.14 13:00"},
};

TEST(RoundTrip, EveryKindOnTheClockChangeDaysComesBackEqual)
{
	// 25 kinds at 7 moments make 175 round trips. The moments are wall times, so each names
	// another instant when the suite runs in another zone.
	for (const Kind& kind : Kinds()) {
		for (const Moment& moment : kMoments) {
			// A copy, as the kind is used again for the next moment.
			EventSample sample = kind.sample;
			sample.start = moment.start;
			sample.end = moment.end;
			EventFields event = MakeEvent(sample);
			std::string text = IcsExport::Compose(event);
			EventFields back = ImportText(text);
			// An empty text from Difference stands for equal events; otherwise it becomes part of
			// the failure message.
			EXPECT_EQ("", Difference(event, back))
				<< kind.name << " at " << moment.name << " in " << getenv("TZ") << "\n" << text;
		}
	}
}

// Compares the texts instead of the fields: export, import and export again must give the same
// bytes. In Berlin, 02:30 on this day happens twice, so a slip to the other one would show in the
// times.
TEST(RoundTrip, ExportOfAnImportIsStable)
{
	EventSample sample = Kinds()[0].sample;
	sample.start = "2026.10.25 02:30";
	EventFields event = MakeEvent(sample);
	// Both exports need the same DTSTAMP; with a running clock they could differ by a second.
	ClockGuard clock(1790000000);
	std::string first = IcsExport::Compose(event);
	std::string second = IcsExport::Compose(ImportText(first));
	EXPECT_EQ(first, second);
}

} // namespace

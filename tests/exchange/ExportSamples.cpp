/*
 * Builds a fixed set of calendar events, exports each to a file of its own and records what a
 * reader has to find in it. A table of cases is filled first. Each case then becomes an event, the
 * expected values are taken from that event or its sample, and the composed text goes both to the
 * folder and into the returned list. For repeating events the expected times come from the
 * program's own rule code, asked repeatedly while the clock is moved forward.
 */
#include "ExportSamples.h"

#include <cstdio>

#include "AlarmTiming.h"
#include "Clock.h"
#include "Datum.h"
#include "ExchangeTestSupport.h"
#include "IcalTime.h"
#include "IcsExport.h"
#include "RecurrenceRules.h"
#include "RuleConversion.h"
#include "TestEnvironment.h"
#include "ZoneDatabase.h"

namespace {

std::string Json(const std::string& text)
{
	std::string result = "\"";
	// Unsigned, because as a signed char a UTF-8 byte such as 0xC3 would be negative and fall into
	// the control character branch.
	for (unsigned char c : text) {
		if (c == '"' || c == '\\') {
			result.push_back('\\');
			result.push_back(char(c));
		} else if (c < 0x20) {
			char code[8];
			snprintf(code, sizeof(code), "\\u%04x", c);
			result += code;
		} else
			result.push_back(char(c));
	}
	return result + "\"";
}

std::string JsonList(const std::vector<std::string>& items)
{
	std::string text = "[";
	for (size_t i = 0; i < items.size(); i++)
		text += (i > 0 ? "," : "") + Json(items[i]);
	return text + "]";
}

// The rule's own occurrences from the start on, for a year.
std::vector<std::string> Occurrences(const char* rule, int64 start)
{
	std::vector<std::string> result;
	// The start is tested on its own, as the loop below lists only later times.
	if (RuleConversion::IsOccurrence(rule, start))
		result.push_back(IcalTime::LocalText(start));
	// A static setting, so the old value is put back after the loop, which is left only by break.
	int32 saved = Datum::fDFormat;
	Datum::fDFormat = 0;
	int64 clock = start;
	while (true) {
		ClockGuard guard(clock);
		int64 next = *GetNextRuleAlert(rule);
		// An answer before the clock means no progress and ends the loop; one equal to the clock
		// is accepted. A time exactly 365 days after the start still counts.
		if (next <= clock - 1 || next > start + 365 * 86400LL)
			break;
		if (next > start)
			result.push_back(IcalTime::LocalText(next));
		// One second past the time just found, so the next pass has to find a later one.
		clock = next + 1;
	}
	Datum::fDFormat = saved;
	return result;
}

} // namespace

std::vector<ExportSample> WriteExportSamples(const std::string& folder)
{
	struct Case {
		const char* file;
		EventSample sample;
	};
	std::vector<Case> cases;
	auto add = [&](const char* file, const char* summary, const char* alarm, const char* rule,
			const char* start, const char* end) {
		EventSample sample;
		sample.summary = summary;
		sample.description = "First line, with comma; and semicolon \\ backslash\nSecond line "
			"äöü €";
		sample.location = "Room 4, floor 2";
		sample.categories = "Work,Team";
		sample.group = "Office";
		sample.alarm = alarm;
		sample.rule = rule;
		sample.start = start;
		sample.end = end;
		cases.push_back(Case{file, sample});
	};
	add("single_none.ics", "Plain event", "None", "", "2026.07.14 12:00", "2026.07.14 13:00");
	// In Europe/Berlin the clocks jump from 02:00 to 03:00 on this day, so these two hours on the
	// wall last one hour.
	add("single_spring.ics", "Spring change", "PT15M", "", "2026.03.29 01:30",
		"2026.03.29 03:30");
	add("single_spring_after.ics", "After spring change", "PT2H", "", "2026.03.29 03:30",
		"2026.03.29 05:00");
	// In Berlin an hour repeats on this day, so 01:30 to 03:30 lasts three hours.
	add("single_autumn.ics", "Autumn change", "PT1D", "", "2026.10.25 01:30",
		"2026.10.25 03:30");
	add("single_autumn_after.ics", "After autumn change", "PT5M", "", "2026.10.25 03:30",
		"2026.10.25 04:00");
	add("single_winter.ics", "Winter", "PT2D", "", "2026.12.31 23:30", "2027.01.01 00:30");
	add("rule_yearly.ics", "Yearly", "Rule", "YM1 3 10 D1 29 18:00  #", "2026.03.29 18:00",
		"2026.03.29 19:00");
	add("rule_monthly.ics", "Monthly", "Rule", "MD 0 2 D1 SU 02:30  #", "2026.03.01 02:30",
		"2026.03.01 03:00");
	// The 1 counts from 0 and over both weekdays together: March 2026 has Tuesday the 3rd and
	// Thursday the 5th, so the second such day is the 5th.
	add("rule_monthly_two_days.ics", "Monthly two days", "Rule", "MD 1 D1 TU TH 10:00  #",
		"2026.03.05 10:00", "2026.03.05 11:00");
	add("rule_weekly.ics", "Weekly", "Rule", "W1 MO WE SU 08:15  #", "2026.03.29 08:15",
		"2026.03.29 09:00");
	add("rule_daily.ics", "Daily", "Rule", "D1 07:00  #", "2026.03.28 07:00",
		"2026.03.28 07:30");
	// Starts that are no occurrence of their rule.
	add("rule_weekly_other_start.ics", "Weekly from a Sunday", "Rule", "W1 TU TH 19:00  #",
		"2026.03.29 10:00", "2026.03.29 11:00");
	// (01:30 exists on both change days: readers differ on wall times in the
	// changed hour itself.)
	add("rule_daily_other_time.ics", "Daily at another time", "Rule", "D1 01:30  #",
		"2026.10.24 12:00", "2026.10.24 12:30");
	add("rule_yearly_other_day.ics", "Yearly from another day", "Rule", "YM1 12 D1 24 18:00  #",
		"2026.03.29 18:00", "2026.03.29 19:00");

	std::vector<ExportSample> samples;
	std::string json = "[\n";
	// The export's DTSTAMP follows the clock, so a fixed one keeps the files the same from run to
	// run.
	ClockGuard clock(1790000000);
	for (const Case& item : cases) {
		EventFields event = MakeEvent(item.sample);
		ExportSample sample;
		sample.file = item.file;
		sample.summary = item.sample.summary;
		sample.description = item.sample.description;
		sample.location = item.sample.location;
		// Must agree with the "Work,Team" that add puts into the samples.
		sample.categories = {"Work", "Team"};
		sample.rule = event.Alarm() == "Rule";
		sample.start = event.StartValue();
		sample.end = event.EndValue();
		// Negative means before the start: PT15M gives -900.
		sample.trigger = sample.rule || event.Alarm() == "None" ? 0
			: -int64(AlarmOffset(event.Alarm().c_str()));
		std::string zone = ZoneDatabase::LocalZone();
		sample.zone = sample.rule ? zone : std::string();
		if (sample.rule) {
			sample.occurrences = Occurrences(event.Rule().c_str(), sample.start);
		}
		sample.text = IcsExport::Compose(event);
		testenv::WriteFile(folder + "/" + sample.file, sample.text);
		// samples is empty only for the first case, which therefore gets no comma; the push_back
		// has to stay below this.
		json += std::string(samples.empty() ? "" : ",\n") + "{\"file\":" + Json(sample.file)
			+ ",\"summary\":" + Json(sample.summary) + ",\"description\":"
			+ Json(sample.description) + ",\"location\":" + Json(sample.location)
			+ ",\"categories\":" + JsonList(sample.categories) + ",\"rule\":"
			+ (sample.rule ? "true" : "false") + ",\"start\":" + std::to_string(sample.start)
			+ ",\"end\":" + std::to_string(sample.end) + ",\"trigger\":"
			+ std::to_string(sample.trigger) + ",\"zone\":" + Json(sample.zone)
			+ ",\"occurrences\":" + JsonList(sample.occurrences) + "}";
		samples.push_back(sample);
	}
	json += "\n]\n";
	testenv::WriteFile(folder + "/expected.json", json);
	return samples;
}

#include <gtest/gtest.h>

#include <string>

#include "AlarmTiming.h"
#include "CalendarTestSupport.h"
#include "Datum.h"
#include "TestEnvironment.h"

namespace {

struct When {
	int year, month, day, hour, minute;
};

struct AlarmCase {
	const char* name;
	const char* alarm;
	When start;
	When now;
	int32 result;
	int32 alarmSec;	// expected seconds output
	int32 days;	// expected day output
};

const int32 kH = 3600;
const int32 kM = 60;

const AlarmCase kAlarmCases[] = {
	{"pt15m_ahead_today", "PT15M", {2026, 6, 10, 14, 0}, {2026, 6, 10, 13, 30}, 1,
		13 * kH + 45 * kM, 0},
	{"pt15m_passed_today", "PT15M", {2026, 6, 10, 14, 0}, {2026, 6, 10, 13, 50}, 3,
		13 * kH + 45 * kM, -1},
	{"pt1d_passed", "PT1D", {2026, 6, 11, 9, 0}, {2026, 6, 10, 10, 0}, 3, 9 * kH, -1},
	{"pt1d_later_today", "PT1D", {2026, 6, 11, 11, 0}, {2026, 6, 10, 10, 0}, 1, 11 * kH, 0},
	{"pt2d_later_today", "PT2D", {2026, 6, 12, 8, 0}, {2026, 6, 10, 7, 0}, 1, 8 * kH, 0},
	{"pt2d_passed", "PT2D", {2026, 6, 12, 6, 0}, {2026, 6, 10, 7, 0}, 3, 6 * kH, -1},
	{"pt5m_two_days_ahead", "PT5M", {2026, 6, 12, 10, 0}, {2026, 6, 10, 8, 0}, 2,
		9 * kH + 55 * kM, 2},
	{"pt5m_over_new_year", "PT5M", {2026, 12, 31, 23, 0}, {2026, 12, 30, 23, 30}, 1,
		22 * kH + 55 * kM, 0},
	{"pt5m_new_year_day", "PT5M", {2027, 1, 1, 23, 0}, {2026, 12, 31, 23, 30}, 1,
		22 * kH + 55 * kM, 0},
	{"pt30m_back_past_midnight_ahead", "PT30M", {2027, 1, 1, 0, 10}, {2026, 12, 31, 23, 30}, 1,
		10 * kM - 30 * kM, 0},
	{"pt30m_back_past_midnight_passed", "PT30M", {2027, 1, 1, 0, 10}, {2026, 12, 31, 23, 50},
		3, 10 * kM - 30 * kM, -1},
	// Two borrowed days: the alarm at 23:55 of New Year's day is almost a day ahead.
	{"pt10m_two_days_ahead_early_start", "PT10M", {2027, 1, 2, 0, 5}, {2026, 12, 31, 23, 59}, 1,
		5 * kM - 10 * kM, 0},
	{"pt1h_tomorrow_is_later", "PT1H", {2026, 6, 11, 12, 0}, {2026, 6, 10, 10, 0}, 2, 11 * kH,
		1},
	{"rule_in_ten_minutes", "Rule", {2026, 6, 10, 10, 10}, {2026, 6, 10, 10, 0}, 1,
		10 * kH + 10 * kM, 0},
	{"error_counts_as_no_lead", "Error", {2026, 6, 10, 10, 10}, {2026, 6, 10, 10, 0}, 1,
		10 * kH + 10 * kM, 0},
	{"unknown_text_counts_as_no_lead", "PT4H", {2026, 6, 10, 13, 0}, {2026, 6, 10, 10, 0}, 1,
		13 * kH, 0},
	{"start_now_is_today", "PT5M", {2026, 6, 10, 10, 5}, {2026, 6, 10, 10, 0}, 1,
		10 * kH, 0},
	// Far ahead: the seconds output is the lead.
	{"four_days_pt5m", "PT5M", {2026, 6, 14, 10, 0}, {2026, 6, 10, 10, 0}, 2, 300, 4},
	{"four_days_pt1d", "PT1D", {2026, 6, 14, 10, 0}, {2026, 6, 10, 10, 0}, 2, 86400, 4},
	{"four_days_pt2d", "PT2D", {2026, 6, 14, 10, 0}, {2026, 6, 10, 10, 0}, 2, 172800, 4},
	{"four_days_rule", "Rule", {2026, 6, 14, 10, 0}, {2026, 6, 10, 10, 0}, 2, 0, 4},
	{"four_days_over_new_year", "PT6H", {2027, 1, 2, 10, 0}, {2026, 12, 29, 10, 0}, 2, 21600, 4},
	{"a_year_ahead", "PT1H", {2027, 6, 10, 10, 0}, {2026, 6, 10, 10, 0}, 2, 3600, 365},
	// Earlier day: due, outputs untouched.
	{"start_yesterday", "PT5M", {2026, 6, 9, 23, 0}, {2026, 6, 10, 0, 30}, 3, 0, -1},
	{"start_last_year", "PT5M", {2026, 12, 31, 23, 59}, {2027, 1, 1, 0, 1}, 3, 0, -1},
	{"none_is_no_alarm", "None", {2026, 6, 10, 14, 0}, {2026, 6, 10, 13, 30}, 0, 0, -1},
};

// Pins the clock at the case's present and checks all that AlarmValue gives.
void ExpectAlarmCase(const AlarmCase& c)
{
	ClockGuard clock(LocalTime(c.now.year, c.now.month, c.now.day, c.now.hour, c.now.minute));
	std::string start = CompactText(c.start.year, c.start.month, c.start.day, c.start.hour,
		c.start.minute);
	uint32 alarmSec = 0;
	int32 days = -1;
	EXPECT_EQ(AlarmValue(start.c_str(), c.alarm, &alarmSec, &days), c.result);
	EXPECT_EQ(alarmSec, uint32(c.alarmSec));
	EXPECT_EQ(days, c.days);
}

class AlarmValueCases : public testing::TestWithParam<AlarmCase> {};

TEST_P(AlarmValueCases, ClassifiesTheAlarm)
{
	DateOrderScope order(0);
	ExpectAlarmCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Alarms, AlarmValueCases, testing::ValuesIn(kAlarmCases),
	[](const testing::TestParamInfo<AlarmCase>& info) { return std::string(info.param.name); });

int64 DayNumber(int year, int month, int day)
{
	// Noon UTC of the day divided into days is the same whatever the zone.
	struct tm tm = {};
	tm.tm_year = year - 1900;
	tm.tm_mon = month - 1;
	tm.tm_mday = day;
	tm.tm_hour = 12;
	return int64(timegm(&tm)) / 86400;
}

// Every lead, with the start just after midnight of New Year's day and the
// current moment at several times before it. The wall-clock distance from now
// to the alarm decides: passed, less than a day ahead, or later.
TEST(AlarmValueLeads, EveryLeadAcrossMidnightAndNewYear)
{
	const When starts[] = {{2027, 1, 1, 0, 20}, {2027, 1, 1, 23, 40}, {2027, 1, 2, 0, 5}};
	const When nows[] = {{2026, 12, 30, 0, 10}, {2026, 12, 30, 23, 55}, {2026, 12, 31, 0, 0},
		{2026, 12, 31, 12, 0}, {2026, 12, 31, 23, 45}, {2026, 12, 31, 23, 59},
		{2027, 1, 1, 0, 0}, {2027, 1, 1, 0, 15}, {2027, 1, 1, 0, 19}, {2027, 1, 1, 23, 0}};
	DateOrderScope order(0);
	for (int row = 0; A_times[row] != nullptr; row++) {
		const char* alarm = A_times[row];
		int32 lead = AlarmOffset(alarm);
		for (const When& s : starts) {
			for (const When& n : nows) {
				SCOPED_TRACE(testing::Message() << alarm << " start " << s.month << "/" << s.day
											    << " " << s.hour << ":" << s.minute << " now "
											    << n.month << "/" << n.day << " " << n.hour
											    << ":" << n.minute);
				ClockGuard clock(LocalTime(n.year, n.month, n.day, n.hour, n.minute));
				std::string text = CompactText(s.year, s.month, s.day, s.hour, s.minute);
				uint32 alarmSec = 0;
				int32 days = -1;
				int32 result = AlarmValue(text.c_str(), alarm, &alarmSec, &days);
				if (row == 0) {
					EXPECT_EQ(result, 0);
					continue;
				}
				int64 dayDiff = DayNumber(s.year, s.month, s.day)
					- DayNumber(n.year, n.month, n.day);
				int32 startSec = s.hour * 3600 + s.minute * 60;
				int32 nowSec = n.hour * 3600 + n.minute * 60;
				if (dayDiff < 0) {
					EXPECT_EQ(result, 3);
					continue;
				}
				int64 wall = dayDiff * 86400 + startSec - nowSec - lead;
				int32 expected = wall < 0 ? 3 : wall < 86400 ? 1 : 2;
				EXPECT_EQ(result, expected);
				// Whole-day leads become days when the start lies far enough ahead.
				bool dayLead = (lead == 172800 && dayDiff > 1) || (lead == 86400 && dayDiff > 0);
				EXPECT_EQ(alarmSec, uint32(startSec - (dayLead ? 0 : lead)));
				int64 floorDays = wall >= 0 ? wall / 86400 : -((-wall + 86399) / 86400);
				EXPECT_EQ(days, int32(floorDays));
			}
		}
	}
}

TEST(AlarmValueClockChanges, WallClockTimeOfDay)
{
	TzGuard zone("Europe/Berlin");
	DateOrderScope order(0);
	const AlarmCase cases[] = {
		// The day-long lead moves the alarm to 09:00 of the spring day.
		{"pt1d_on_the_spring_day", "PT1D", {2026, 3, 30, 9, 0}, {2026, 3, 29, 8, 30}, 1, 9 * kH,
			0},
		{"pt1d_after_on_the_spring_day", "PT1D", {2026, 3, 30, 9, 0}, {2026, 3, 29, 9, 30}, 3,
			9 * kH, -1},
		{"pt2h_over_the_autumn_change", "PT2H", {2026, 10, 25, 3, 30}, {2026, 10, 25, 0, 30}, 1,
			3 * kH + 30 * kM - 2 * kH, 0},
		{"pt15m_spring_evening", "PT15M", {2026, 3, 29, 23, 0}, {2026, 3, 29, 22, 40}, 1,
			22 * kH + 45 * kM, 0},
		{"pt5m_autumn_tomorrow", "PT5M", {2026, 10, 26, 8, 0}, {2026, 10, 25, 9, 0}, 1,
			7 * kH + 55 * kM, 0},
		{"pt2d_over_both_days", "PT2D", {2026, 10, 27, 8, 0}, {2026, 10, 25, 7, 0}, 1, 8 * kH,
			0},
	};
	for (const AlarmCase& c : cases) {
		SCOPED_TRACE(c.name);
		ExpectAlarmCase(c);
	}
}

TEST(AlarmValueOutputs, MayBeAbsent)
{
	ClockGuard clock(LocalTime(2026, 6, 10, 13, 30));
	DateOrderScope order(0);
	EXPECT_EQ(AlarmValue("20260610T140000", "PT15M", nullptr, nullptr), 1);
	EXPECT_EQ(AlarmValue("20260620T140000", "PT15M", nullptr, nullptr), 2);
	EXPECT_EQ(AlarmValue("2026.06.10 14:00", "PT15M", nullptr, nullptr), 1);
}

TEST(AlarmOffsets, LeadOfEveryText)
{
	const struct {
		const char* text;
		int32 lead;
	} cases[] = {
		{"None", 0}, {"PT5M", 300}, {"PT10M", 600}, {"PT15M", 900}, {"PT30M", 1800},
		{"PT1H", 3600}, {"PT2H", 7200}, {"PT3H", 10800}, {"PT6H", 21600}, {"PT1D", 86400},
		{"PT2D", 172800}, {"Rule", 0}, {"Error", 0}, {"PT4H", 0}, {"", 0}, {"pt5m", 0},
		{"PT5M ", 0},
	};
	for (const auto& c : cases)
		EXPECT_EQ(AlarmOffset(c.text), c.lead) << "'" << c.text << "'";
	EXPECT_EQ(AlarmOffset(nullptr), 0);
	int rows = 0;
	while (A_times[rows] != nullptr)
		rows++;
	EXPECT_EQ(rows, 13);
	EXPECT_STREQ(A_times[11], "Rule");
	EXPECT_STREQ(A_times[12], "Error");
}

} // namespace

// The classification from a time value gives what the date text of that
// value gives, in zones with and without summer time, on ordinary days and
// around the changes of offset, for every alarm choice, both text styles
// and moments before, at and after the alarm.
TEST(AlarmValueAt, EqualsTheDateTextsResult)
{
	const char* const zones[] = {"UTC", "Europe/Berlin", "Pacific/Auckland",
		"America/St_Johns", "Australia/Lord_Howe"};
	// Around 2026-03-29 01:00 UTC and 2026-10-25 01:00 UTC (Berlin), the
	// southern changes in April and September, and plain days.
	const int64 centres[] = {1774746000, 1792890000, 1775311200, 1790431200, 1781000000,
		1767225600};
	const int32 saved = Datum::fDFormat;
	Datum::fDFormat = 0;
	int compared = 0;
	for (const char* zone : zones) {
		TzGuard tz(zone);
		for (int64 centre : centres) {
			for (int64 nowStep = -1; nowStep <= 1; nowStep++) {
				ClockGuard clock(centre + nowStep * 7 * 3600 + 17);
				for (int64 offset = -3 * 86400; offset <= 3 * 86400; offset += 10007) {
					const int32 when = int32(centre + offset);
					for (int style = 0; style <= 1; style++) {
						for (int a = 0; A_times[a] != nullptr; a++) {
							std::string text(Datum(when).Styled(style));
							uint32 textSec = 7, atSec = 7;
							int32 textDays = -9, atDays = -9;
							const int32 byText = AlarmValue(text.c_str(), A_times[a], &textSec,
								&textDays);
							const int32 byValue = AlarmValueAt(when, style, A_times[a], &atSec,
								&atDays);
							ASSERT_EQ(byValue, byText) << zone << " " << text << " " << A_times[a];
							ASSERT_EQ(atSec, textSec) << zone << " " << text << " " << A_times[a];
							ASSERT_EQ(atDays, textDays) << zone << " " << text << " " << A_times[a];
							compared++;
						}
					}
				}
			}
		}
	}
	Datum::fDFormat = saved;
	EXPECT_GT(compared, 50000);
}

/*
 * Checks the recurrence rules: RuleKind tells the kind of a rule from its marker, and
 * GetNextRuleAlert works out the next occurrence from the current clock. Tests of the latter fix
 * the clock first and compare the result with LocalTime. The result is reached through a pointer
 * to one shared value, 0 meaning no occurrence, so a caller must copy it before the next call.
 */
#include <gtest/gtest.h>

#include <string>

#include "CalendarTestSupport.h"
#include "Datum.h"
#include "RecurrenceRules.h"
#include "TestEnvironment.h"

namespace {

struct When {
	int year, month, day, hour, minute, second;
};

struct RuleCase {
	const char* name;
	const char* rule;
	When now;
	When next;	// year 0: no occurrence (0)
};

// A daily rule may fire at the very second of the clock, but yearly and monthly rules skip the
// current day as weekly ones do: at 08:00 on 1 July, "MD 0 D1 WE 09:00" gives 5 August. The number
// after MD counts weekday occurrences from 0, so 4 is the fifth. From 10 February 2026 the fifth
// Friday gives 0 although 29 May would match, so the monthly search has a limit. The yearly one
// reaches from March 2024 to February 2028.
const RuleCase kRuleCases[] = {
	// Daily rules fire today while the time has not passed.
	{"daily_a_second_before", "D1 07:00  #", {2026, 6, 10, 6, 59, 59}, {2026, 6, 10, 7, 0, 0}},
	{"daily_at_the_time", "D1 07:00  #", {2026, 6, 10, 7, 0, 0}, {2026, 6, 10, 7, 0, 0}},
	{"daily_a_second_after", "D1 07:00  #", {2026, 6, 10, 7, 0, 1}, {2026, 6, 11, 7, 0, 0}},
	{"daily_one_digit_hour", "D1 9:30  #", {2026, 6, 10, 10, 0, 0}, {2026, 6, 11, 9, 30, 0}},
	{"daily_without_time_runs_at_midnight", "D1 every day #", {2026, 6, 10, 10, 0, 0},
		{2026, 6, 11, 0, 0, 0}},
	{"daily_over_new_year", "D1 23:30  #", {2026, 12, 31, 23, 45, 0}, {2027, 1, 1, 23, 30, 0}},
	{"daily_with_count", "D1 18:15 #0", {2026, 6, 10, 10, 0, 0}, {2026, 6, 10, 18, 15, 0}},
	// Weekly rules never fire on the current day.
	{"weekly_same_weekday_is_next_week", "W1 MO 08:00  #", {2026, 6, 8, 7, 0, 0},
		{2026, 6, 15, 8, 0, 0}},
	{"weekly_lower_case_codes", "W1 mo we 08:00  #", {2026, 6, 8, 7, 0, 0},
		{2026, 6, 10, 8, 0, 0}},
	{"weekly_several_days", "W1 MO WE FR 08:15  #", {2026, 6, 10, 9, 0, 0},
		{2026, 6, 12, 8, 15, 0}},
	{"weekly_over_new_year", "W1 FR 08:00  #", {2026, 12, 30, 9, 0, 0}, {2027, 1, 1, 8, 0, 0}},
	{"weekly_sunday", "W1 SU 10:00  #", {2026, 6, 10, 9, 0, 0}, {2026, 6, 14, 10, 0, 0}},
	{"weekly_without_weekday", "W1 1  08:00  #", {2026, 6, 10, 9, 0, 0}, {0, 0, 0, 0, 0, 0}},
	// Yearly rules.
	{"yearly_on_the_day_is_next_year", "YM1 12 D1 30 14:00  #", {2026, 12, 30, 10, 0, 0},
		{2027, 12, 30, 14, 0, 0}},
	{"yearly_day_before", "YM1 12 D1 30 14:00  #", {2026, 12, 29, 10, 0, 0},
		{2026, 12, 30, 14, 0, 0}},
	{"yearly_two_months", "YM1 6 12 D1 24 18:00  #", {2026, 7, 1, 0, 0, 0},
		{2026, 12, 24, 18, 0, 0}},
	{"yearly_first_of_the_month", "YM1 3 D1 1 07:45  #", {2026, 2, 27, 0, 0, 0},
		{2026, 3, 1, 7, 45, 0}},
	{"yearly_leap_day_four_years_ahead", "YM1 2 D1 29 12:00  #", {2024, 3, 1, 9, 0, 0},
		{2028, 2, 29, 12, 0, 0}},
	{"yearly_leap_day_in_the_leap_year", "YM1 2 D1 29 12:00  #", {2028, 1, 10, 9, 0, 0},
		{2028, 2, 29, 12, 0, 0}},
	{"yearly_default_rule_text", "YM1 1 D1 15 11:30 #0", {2026, 12, 20, 9, 0, 0},
		{2027, 1, 15, 11, 30, 0}},
	{"yearly_31_april_never", "YM1 4 D1 31 12:00  #", {2026, 3, 1, 9, 0, 0}, {0, 0, 0, 0, 0, 0}},
	{"without_marker_lists_no_month", "6 12 D1 24 18:00  #", {2026, 6, 1, 9, 0, 0},
		{0, 0, 0, 0, 0, 0}},
	// Monthly rules by weekday occurrence (July 2026 starts on a Wednesday).
	{"monthly_first_wednesday_from_the_day_before", "MD 0 D1 WE 09:00  #",
		{2026, 6, 30, 10, 0, 0}, {2026, 7, 1, 9, 0, 0}},
	{"monthly_first_wednesday_on_the_day", "MD 0 D1 WE 09:00  #", {2026, 7, 1, 8, 0, 0},
		{2026, 8, 5, 9, 0, 0}},
	{"monthly_first_and_third_monday", "MD 0 2 D1 MO 09:30  #", {2026, 6, 8, 7, 0, 0},
		{2026, 6, 15, 9, 30, 0}},
	{"monthly_over_new_year", "MD 0 D1 MO 09:00  #", {2026, 12, 20, 9, 0, 0},
		{2027, 1, 4, 9, 0, 0}},
	{"monthly_fifth_friday", "MD 4 D1 FR 09:00  #", {2026, 5, 2, 9, 0, 0},
		{2026, 5, 29, 9, 0, 0}},
	{"monthly_fifth_friday_not_within_reach", "MD 4 D1 FR 09:00  #", {2026, 2, 10, 9, 0, 0},
		{0, 0, 0, 0, 0, 0}},
	{"monthly_second_of_two_weekdays", "MD 1 D1 TU TH 20:00  #", {2026, 9, 1, 9, 0, 0},
		{2026, 9, 3, 20, 0, 0}},
	// Too short to be a rule.
	{"short_text", "D1 7", {2026, 6, 10, 6, 0, 0}, {0, 0, 0, 0, 0, 0}},
	{"empty_text", "", {2026, 6, 10, 6, 0, 0}, {0, 0, 0, 0, 0, 0}},
};

class NextRuleAlert : public testing::TestWithParam<RuleCase> {};

TEST_P(NextRuleAlert, FindsTheNextOccurrence)
{
	const RuleCase& c = GetParam();
	ClockGuard clock(LocalTime(c.now.year, c.now.month, c.now.day, c.now.hour, c.now.minute,
		c.now.second));
	DateOrderScope order(0);
	// A successful call first: a failing rule must not hand its result on.
	GetNextRuleAlert("D1 12:00  #");
	int32 next = *GetNextRuleAlert(c.rule);
	// Year 0 marks a rule without an occurrence; its zeros must not go on to LocalTime as a date.
	if (c.next.year == 0) {
		EXPECT_EQ(next, 0);
		return;
	}
	EXPECT_EQ(next, LocalTime(c.next.year, c.next.month, c.next.day, c.next.hour,
		c.next.minute, c.next.second));
	Datum value(next);
	EXPECT_EQ(value.fHour, c.next.hour);
	EXPECT_EQ(value.fMinute, c.next.minute);
}

INSTANTIATE_TEST_SUITE_P(Rules, NextRuleAlert, testing::ValuesIn(kRuleCases),
	[](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(NextRuleAlertResult, IsOneSharedValue)
{
	ClockGuard clock(LocalTime(2026, 6, 10, 6, 0));
	int32* first = GetNextRuleAlert("D1 07:00  #");
	EXPECT_EQ(*first, LocalTime(2026, 6, 10, 7, 0));
	int32* second = GetNextRuleAlert("D1 08:00  #");
	// Both calls return the same address, so the first result has turned into 08:00. Code that
	// needs both has to copy the first in time.
	EXPECT_EQ(first, second);
	EXPECT_EQ(*first, LocalTime(2026, 6, 10, 8, 0));
}

// On the days the clock changes the rule keeps its wall-clock time.
TEST(NextRuleAlertClockChanges, KeepTheTimeOfDay)
{
	TzGuard zone("Europe/Berlin");
	DateOrderScope order(0);
	// Adding 24 hours would miss the time: from 07:00 on 28 March to 07:00 on 29 March is only 23
	// hours. Sunday 29 March is found by MD 4 because (29 - 1) / 7 = 4.
	const struct {
		const char* name;
		const char* rule;
		When now;
		When next;
	} cases[] = {
		{"daily_into_summer_time", "D1 07:00  #", {2026, 3, 28, 8, 0, 0}, {2026, 3, 29, 7, 0, 0}},
		{"daily_into_winter_time", "D1 07:00  #", {2026, 10, 24, 8, 0, 0},
			{2026, 10, 25, 7, 0, 0}},
		{"weekly_on_the_spring_sunday", "W1 SU 09:00  #", {2026, 3, 27, 10, 0, 0},
			{2026, 3, 29, 9, 0, 0}},
		{"weekly_after_the_autumn_sunday", "W1 MO 09:00  #", {2026, 10, 24, 10, 0, 0},
			{2026, 10, 26, 9, 0, 0}},
		{"monthly_last_sunday_of_march", "MD 4 D1 SU 10:00  #", {2026, 3, 1, 12, 0, 0},
			{2026, 3, 29, 10, 0, 0}},
		{"yearly_autumn_change_day", "YM1 10 D1 25 18:00  #", {2026, 10, 1, 12, 0, 0},
			{2026, 10, 25, 18, 0, 0}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		ClockGuard clock(LocalTime(c.now.year, c.now.month, c.now.day, c.now.hour, c.now.minute,
			c.now.second));
		int32 next = *GetNextRuleAlert(c.rule);
		EXPECT_EQ(next, LocalTime(c.next.year, c.next.month, c.next.day, c.next.hour,
			c.next.minute));
		Datum value(next);
		EXPECT_EQ(value.fDay, c.next.day);
		EXPECT_EQ(value.fHour, c.next.hour);
	}

	// 02:30 does not exist on the spring day; the occurrence lands on that day
	// in the hour after the gap.
	ClockGuard clock(LocalTime(2026, 3, 28, 12, 0));
	Datum gap(*GetNextRuleAlert("D1 02:30  #"));
	EXPECT_EQ(gap.fDay, 29);
	EXPECT_EQ(gap.fHour, 3);
	EXPECT_EQ(gap.fMinute, 30);
	// The next day is back at 02:30.
	clock.Set(LocalTime(2026, 3, 29, 12, 0));
	// At noon on the 29th the time has passed, so the rule moves to the 30th, starting again from
	// its own 02:30 and not from the shifted 03:30.
	Datum after(*GetNextRuleAlert("D1 02:30  #"));
	EXPECT_EQ(after.fDay, 30);
	EXPECT_EQ(after.fHour, 2);
}

TEST(RuleKinds, ByMarker)
{
	// Yearly and monthly texts contain D1 as well, so D1 alone cannot mark a daily rule; YM1 and
	// MD have to win over it.
	EXPECT_EQ(RuleKind("YM1 6 D1 24 18:00  #"), RULE_YEARLY);
	EXPECT_EQ(RuleKind("MD 0 D1 MO 09:30  #"), RULE_MONTHLY);
	EXPECT_EQ(RuleKind("W1 MO 08:15  #"), RULE_WEEKLY);
	EXPECT_EQ(RuleKind("D1 07:00  #"), RULE_DAILY);
	EXPECT_EQ(RuleKind("XX"), -1);
	// The index matches fWDay, from 0 for Sunday to 6 for Saturday. Two further entries follow,
	// then a null pointer.
	EXPECT_STREQ(S_DAYS[0], "SU");
	EXPECT_STREQ(S_DAYS[6], "SA");
	EXPECT_STREQ(S_DAYS[7], "er");
	EXPECT_STREQ(S_DAYS[8], "er");
	EXPECT_EQ(S_DAYS[9], nullptr);
}

} // namespace

namespace {

// Texts that are no proper rules: each gives a value without reading past its
// end; those without a listed value give 0.
TEST(NextRuleAlertMalformed, EndsWithinTheText)
{
	ClockGuard clock(LocalTime(2026, 6, 10, 12, 0));
	// A missing time is accepted, as in "W1 MO" or "YM1 6 D1 24", but a missing weekday, month or
	// day gives 0, and so do month 13 and day 0. "D1 99:99" gives a value too; the check only
	// tells zero from non-zero, not which moment comes out.
	const struct {
		const char* rule;
		bool occurs;
	} cases[] = {
		{":0000", false},
		{"0:000 D1", false},
		{"D1 07:", true},
		{"D1 :", false},
		{"W1", false},
		{"W1 MO", true},
		{"W1 MO #", true},
		{"W1 MO:", false},
		{"MD D1", false},
		{"MD 0 D1", false},
		{"MD 0 D1 MO", true},
		{"YM1 6 D1", false},
		{"YM1 6 D1 24", true},
		{"YM1  D1 24 18:00  #", false},
		{"YM1 13 D1 1 10:00  #", false},
		{"YM1 6 D1 0 10:00  #", false},
		{"D1 99:99  #", true},
		{"#####", false},
		{"D1 07:00  # trailing words : and more", true},
	};
	for (const auto& c : cases) {
		int32 next = *GetNextRuleAlert(c.rule);
		EXPECT_EQ(next != 0, c.occurs) << "'" << c.rule << "'";
	}
	// FR must still be found behind 5000 filler characters; copying the rule into a small fixed
	// buffer would lose it.
	std::string longRule = "W1 " + std::string(5000, 'x') + " FR 10:00  #";
	EXPECT_NE(*GetNextRuleAlert(longRule.c_str()), 0);
}

} // namespace

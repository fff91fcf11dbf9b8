// The form's and the rule editor's calculations without controls: the alarm
// state while editing, the wheel on date and time texts, the menu pieces,
// the reading of rule texts for pre-marking and the composing of new ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Datum.h"
#include "EventFormLogic.h"
#include "RecurrenceRules.h"
#include "RuleEditing.h"
#include "TestEnvironment.h"

namespace {

// One row of the alarm table: the choice text, the two moments in seconds, and the number
// IsAlarmAktiv must return. As the rows use them, 0 means no alarm, 1 an alarm still to come
// within two days, 2 a start three or more days off, 3 an alarm moment already past, and 4 a rule.
struct AlarmCase {
	const char* name;
	const char* choice;
	int64 now;
	int64 start;
	int32 state;
};

int64 At(int year, int month, int day, int hour, int minute = 0)
{
	return LocalTime(year, month, day, hour, minute);
}

} // namespace

TEST(FormLogicTest, AlarmStateOfTheForm)
{
	// The rows near a limit turn on start minus lead. With PT1D and a start on 11 March at 09:00
	// the alarm falls on 10 March at 09:00, before 10:00, so the state is 3; a start at 11:00
	// gives 11:00 and state 1. With PT15M and a start at 14:00 the alarm is due at 13:45, already
	// past at 13:50. "Error" has no lead, so only the start itself counts.
	const AlarmCase cases[] = {
		{"no alarm", "None", At(2026, 3, 10, 10), At(2026, 3, 10, 9), 0},
		{"rule", "Rule", At(2026, 3, 10, 10), At(2020, 1, 1, 0), 4},
		{"a day ahead, tomorrow later", "PT1D", At(2026, 3, 10, 10), At(2026, 3, 11, 11), 1},
		{"a day ahead, tomorrow earlier", "PT1D", At(2026, 3, 10, 10), At(2026, 3, 11, 9), 3},
		{"two days ahead, later", "PT2D", At(2026, 3, 10, 10), At(2026, 3, 12, 11), 1},
		{"today passed", "PT5M", At(2026, 3, 10, 10), At(2026, 3, 10, 8), 3},
		{"three days ahead", "PT15M", At(2026, 3, 10, 10), At(2026, 3, 13, 10), 2},
		{"three days across New Year", "PT15M", At(2026, 12, 30, 10), At(2027, 1, 2, 10), 2},
		{"yesterday", "PT1H", At(2026, 3, 10, 10), At(2026, 3, 9, 23), 3},
		{"later today", "PT15M", At(2026, 3, 10, 10), At(2026, 3, 10, 14), 1},
		{"lead reaches past now", "PT15M", At(2026, 3, 10, 13, 50), At(2026, 3, 10, 14), 3},
		{"two years ahead", "PT1H", At(2026, 3, 10, 10), At(2028, 1, 5, 10), 2},
		{"not a choice", "Error", At(2026, 3, 10, 10), At(2026, 3, 10, 11), 1},
	};
	for (const AlarmCase& c : cases) {
		SCOPED_TRACE(c.name);
		// Datum is built from 32-bit seconds, so each moment is narrowed here; dates in the table
		// must stay before January 2038.
		Datum now(int32(c.now));
		Datum start(int32(c.start));
		EXPECT_EQ(IsAlarmAktiv(c.choice, now, start), c.state);
	}
}

TEST(FormLogicTest, AlarmLeadOfEachChoice)
{
	// Only the listed choices have a lead. "PT4H" reads like a valid duration but is not a choice,
	// so it must give 0 just as "Error" and the empty text do.
	const struct {
		const char* choice;
		int32 lead;
	} cases[] = {{"None", 0}, {"PT5M", 300}, {"PT10M", 600}, {"PT15M", 900}, {"PT30M", 1800},
		{"PT1H", 3600}, {"PT2H", 7200}, {"PT3H", 10800}, {"PT6H", 21600}, {"PT1D", 86400},
		{"PT2D", 172800}, {"Rule", 0}, {"Error", 0}, {"PT4H", 0}, {"", 0}};
	for (const auto& c : cases)
		EXPECT_EQ(AlarmVInSec(c.choice), c.lead) << c.choice;
}

TEST(FormLogicTest, CalendarDaysAcrossYears)
{
	// Only 2 days and 13 hours pass between these moments, yet the dates are 3 apart: the count
	// goes by calendar dates, not by spans of 24 hours.
	Datum from(int32(At(2008, 12, 30, 12)));
	Datum to(int32(At(2009, 1, 2, 1)));
	EXPECT_EQ(CalendarDays(from, to), 3);
	// No 29 February lies between the end of 2008 and the end of 2011, so three years are exactly
	// 1095 days.
	Datum far(int32(At(2011, 12, 30, 12)));
	EXPECT_EQ(CalendarDays(from, far), 365 * 3);
	// The count is signed: a second date before the first gives a negative number.
	EXPECT_EQ(CalendarDays(to, from), -3);
}

TEST(FormLogicTest, ExtendedFlagsFollowLinkAndAttendees)
{
	// The first argument sets the case of the u and the second that of the m, while the dashes
	// keep their places. One string goes through all the calls, so the later ones also prove that
	// a capital turns back into a small letter.
	BString flags("-u-m--");
	UpdateExtendedFlags(&flags, true, true);
	EXPECT_STREQ(flags.String(), "-U-M--");
	UpdateExtendedFlags(&flags, false, true);
	EXPECT_STREQ(flags.String(), "-u-M--");
	UpdateExtendedFlags(&flags, false, false);
	EXPECT_STREQ(flags.String(), "-u-m--");
}

TEST(FormLogicTest, WheelOnDateTexts)
{
	// Order 0 puts the year first, 1 the month and 2 the day, which moves the offsets at which a
	// part is recognised. The selection must cover a part exactly: start 0 with length 4 is the
	// year in order 0, length 3 is refused. A negative delta counts up and a positive one down.
	// Each part wraps within itself without carrying, so 10:59 becomes 10:00, and years run from
	// 1970 to 2037.
	const struct {
		const char* name;
		int32 order;
		const char* text;
		int32 start;
		int32 length;
		float delta;
		const char* result;	// null: unchanged
	} cases[] = {
		{"year up wraps", 0, "2037.05.06 10:20", 0, 4, -1, "1970.05.06 10:20"},
		{"year down wraps", 0, "1970.05.06 10:20", 0, 4, 1, "2037.05.06 10:20"},
		{"three characters", 0, "2037.05.06 10:20", 0, 3, -1, nullptr},
		{"month up wraps", 0, "2026.12.06 10:20", 5, 2, -1, "2026.01.06 10:20"},
		{"day down wraps", 0, "2026.05.01 10:20", 8, 2, 1, "2026.05.31 10:20"},
		{"hour up", 0, "2026.05.06 10:20", 11, 2, -1, "2026.05.06 11:20"},
		{"minute wraps", 0, "2026.05.06 10:59", 14, 2, -1, "2026.05.06 10:00"},
		{"small delta", 0, "2026.05.06 10:20", 11, 2, 0.05f, nullptr},
		{"offset of no part", 0, "2026.05.06 10:20", 3, 2, -1, nullptr},
		{"month first", 1, "05/06/2026 10:20", 0, 2, -1, "06/06/2026 10:20"},
		{"day second", 1, "05/31/2026 10:20", 3, 2, -1, "05/01/2026 10:20"},
		{"year of month first", 1, "05/06/2037 10:20", 6, 4, -1, "05/06/1970 10:20"},
		{"day first", 2, "06.05.2026 10:20", 0, 2, 1, "05.05.2026 10:20"},
		{"month second", 2, "06.01.2026 10:20", 3, 2, 1, "06.12.2026 10:20"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		BString text(c.text);
		bool changed = StepDateText(&text, c.order, c.start, c.length, c.delta);
		EXPECT_EQ(changed, c.result != nullptr);
		// A refused step must leave the text as it was, so those rows are compared with their own
		// input.
		EXPECT_STREQ(text.String(), c.result != nullptr ? c.result : c.text);
	}
}

TEST(FormLogicTest, MenuPiecesSplitAtCommas)
{
	std::vector<BString> pieces = MenuPieces("A, B,C");
	// The size is asserted so that a wrong split ends the test before the pieces are indexed.
	ASSERT_EQ(pieces.size(), 3u);
	EXPECT_STREQ(pieces[0].String(), "A");
	EXPECT_STREQ(pieces[1].String(), "B");
	EXPECT_STREQ(pieces[2].String(), "C");
	// Empty and blank-only pieces are dropped, which leaves "Work" and "Home".
	EXPECT_EQ(MenuPieces("Work,, ,Home").size(), 2u);
	EXPECT_TRUE(MenuPieces("").empty());
}

TEST(FormLogicTest, DailyRuleMovesTheStartTime)
{
	// The date comes from the first text and the time from the rule; the old 12:00 is lost.
	EXPECT_STREQ(DailyRuleStart("2008.01.05 12:00", "D1 07:45  #").String(), "2008.01.05 07:45");
}

TEST(FormLogicTest, ReadingRulesForTheBoxes)
{
	EXPECT_TRUE(RuleListsMonth("YM1 6 12 D1 24 18:00  #", 12));
	EXPECT_TRUE(RuleListsMonth("YM1 6 12 D1 24 18:00  #", 6));
	// Numbers must match as whole words: the 1 in "YM1", "12" or "D1" does not make January a
	// listed month.
	EXPECT_FALSE(RuleListsMonth("YM1 6 12 D1 24 18:00  #", 1));
	// Without the "D1" that ends the list of months, no month counts as listed, not even the 6
	// that stands there.
	EXPECT_FALSE(RuleListsMonth("YM1 6 12 18:00  #", 6));
	EXPECT_TRUE(RuleListsOccurrence("MD 0 2 D1 MO 09:30  #", 0));
	EXPECT_TRUE(RuleListsOccurrence("MD 0 2 D1 MO 09:30  #", 2));
	EXPECT_FALSE(RuleListsOccurrence("MD 0 2 D1 MO 09:30  #", 1));
	// Weekdays count from Monday as 1 here, so 5 is Friday, and the case of the letters does not
	// matter.
	EXPECT_TRUE(RuleListsWeekday("W1 mo FR 08:15  #", 1));
	EXPECT_TRUE(RuleListsWeekday("W1 mo FR 08:15  #", 5));
	EXPECT_FALSE(RuleListsWeekday("W1 mo FR 08:15  #", 3));

	// With false the item is the day of the month as written in the rule.
	EXPECT_EQ(RuleDayItem("YM1 12 D1 24 11:30  #", false), 24);
	EXPECT_EQ(RuleDayItem("YM1 12 D1 5 11:30  #", false), 5);
	// With true the item is a weekday counted from Sunday as 1, so Thursday is 5. This differs
	// from RuleListsWeekday, where 5 is Friday.
	EXPECT_EQ(RuleDayItem("MD 1 D1 TH 11:30  #", true), 5);
	EXPECT_EQ(RuleDayItem("MD 1 D1 su 11:30  #", true), 1);
	// A rule without a "D1" part has no day item, which is told by 0.
	EXPECT_EQ(RuleDayItem("W1 MO 08:00  #", false), 0);
}

TEST(FormLogicTest, TimeTextOfARule)
{
	Datum start(int32(At(2026, 12, 24, 9, 5)));
	EXPECT_STREQ(RuleTimeText("YM1 12 D1 24 11:30 #0", start).String(), "11:30");
	// The text keeps its width of five characters, so a one-digit hour comes with the blank before
	// it. NormaliseRuleTime must therefore accept " 9:30", which is one of its cases.
	EXPECT_STREQ(RuleTimeText("D1 9:30  #", start).String(), " 9:30");
	// A rule without a time falls back to the time of the start. The same holds for "1:30", which
	// has only one character before its colon.
	EXPECT_STREQ(RuleTimeText("D1 #", start).String(), "09:05");
	EXPECT_STREQ(RuleTimeText("1:30", start).String(), "09:05");
}

TEST(FormLogicTest, TypedTimesAreNormalised)
{
	// The result is two digits, a colon, two digits and a closing blank. Missing or unreadable
	// parts count as zero, so "9" becomes "09:00 " and "x:y" becomes "00:00 ".
	const struct {
		const char* typed;
		const char* normalised;
	} cases[] = {{"7:5", "07:05 "}, {"07:05", "07:05 "}, {"23:59", "23:59 "}, {"9", "09:00 "},
		{"", "00:00 "}, {"x:y", "00:00 "}, {" 9:30", "09:30 "}};
	for (const auto& c : cases)
		EXPECT_STREQ(NormaliseRuleTime(c.typed).String(), c.normalised) << c.typed;
}

TEST(FormLogicTest, ComposingRules)
{
	// The pieces bring their own leading blanks, and " D1" is put before the day only in yearly
	// and monthly rules. The blank that ends the time plus the one before the # make the two
	// blanks at the end.
	EXPECT_STREQ(ComposeRule(RULE_EDIT_YEARLY, "YM1", " 12", " 24", " 11:30 ").String(),
		"YM1 12 D1 24 11:30  #");
	EXPECT_STREQ(ComposeRule(RULE_EDIT_MONTHLY, "MD", " 1", " TH", " 11:30 ").String(),
		"MD 1 D1 TH 11:30  #");
	EXPECT_STREQ(ComposeRule(RULE_EDIT_WEEKLY, "W1", " MO FR", "", " 11:30 ").String(),
		"W1 MO FR 11:30  #");
	EXPECT_STREQ(ComposeRule(RULE_EDIT_DAILY, "D1", "", "", " 11:30 ").String(), "D1 11:30  #");
	// A yearly rule with no month chosen gets month 1, so that it still names one; the inserted
	// piece has a blank on both sides, hence the two before "D1".
	EXPECT_STREQ(ComposeRule(RULE_EDIT_YEARLY, "YM1", "", " 24", " 11:30 ").String(),
		"YM1 1  D1 24 11:30  #");
}

TEST(FormLogicTest, WheelOnTheRuleTime)
{
	// Here the selection is given by start and end, not by start and length as for StepDateText: 3
	// to 5 are the minutes. Hours and minutes wrap separately, so 07:59 stepped up is 07:00 and
	// not 08:00.
	const struct {
		const char* name;
		const char* text;
		int32 start;
		int32 end;
		float delta;
		const char* result;	// null: unchanged
	} cases[] = {
		{"hours down", "07:30", 0, 2, 1, "06:30"},
		{"hours wrap", "00:30", 0, 2, 1, "23:30"},
		{"hours up wrap", "23:30", 0, 2, -1, "00:30"},
		{"minutes up wrap", "07:59", 3, 5, -1, "07:00"},
		{"minutes down wrap", "07:00", 3, 5, 1, "07:59"},
		{"three selected", "07:30", 0, 3, 1, nullptr},
		{"wrong place", "07:30", 1, 3, 1, nullptr},
		{"small delta", "07:30", 0, 2, 0.1f, nullptr},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		BString text(c.text);
		EXPECT_EQ(StepRuleTime(&text, c.start, c.end, c.delta), c.result != nullptr);
		EXPECT_STREQ(text.String(), c.result != nullptr ? c.result : c.text);
	}
}

// The overview's logic without a window: moving the shown date, the column
// count, the rule test for one day, and the marks and rows of whole months
// read from event files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlarmScan.h"
#include "BList.h"
#include "Datum.h"
#include "EvCLink.h"
#include "EventFixture.h"
#include "OverviewDays.h"
#include "OverviewFixture.h"
#include "TestEnvironment.h"
#include "entry_ref.h"

namespace {

// One row of the move table: a start date, the mode and step to apply, and the date that must come
// out. The rows are filled by position, so the order of the fields is part of the table's format.
struct MoveCase {
	const char* name;
	int32 mode;
	int year, month, day;
	int32 step;
	int wantYear, wantMonth, wantDay;
};

// 13 January 2027 is a Wednesday; 2028 is a leap year.
const MoveCase kMoves[] = {
	{"MonthFrom31JanuaryIsFebruary", OVER_MODE_MONTH, 2027, 1, 31, 1, 2027, 2, 28},
	{"MonthFrom31JanuaryInALeapYear", OVER_MODE_MONTH, 2028, 1, 31, 1, 2028, 2, 29},
	{"MonthFrom31MarchIsApril", OVER_MODE_MONTH, 2027, 3, 31, 1, 2027, 4, 30},
	{"MonthBackFrom31MarchIsFebruary", OVER_MODE_MONTH, 2027, 3, 31, -1, 2027, 2, 28},
	{"MonthBackFromJanuaryIsDecember", OVER_MODE_MONTH, 2027, 1, 31, -1, 2026, 12, 31},
	{"MonthOnFromDecemberIsJanuary", OVER_MODE_MONTH, 2026, 12, 15, 1, 2027, 1, 15},
	{"MonthZeroStays", OVER_MODE_MONTH, 2027, 1, 31, 0, 2027, 1, 31},
	{"WeekOnFromWednesdayIsNextSunday", OVER_MODE_WEEK, 2027, 1, 13, 1, 2027, 1, 17},
	{"WeekZeroIsThePreviousSunday", OVER_MODE_WEEK, 2027, 1, 13, 0, 2027, 1, 10},
	{"WeekBackIsTheSundayBefore", OVER_MODE_WEEK, 2027, 1, 13, -1, 2027, 1, 3},
	{"WeekFromSundayStaysOnIt", OVER_MODE_WEEK, 2027, 1, 10, 0, 2027, 1, 10},
	{"WeekAcrossTheYear", OVER_MODE_WEEK, 2027, 1, 2, 0, 2026, 12, 27},
	{"DayOnAcrossTheMonth", OVER_MODE_DAY, 2027, 1, 31, 1, 2027, 2, 1},
	{"DayBackAcrossTheYear", OVER_MODE_DAY, 2027, 1, 1, -1, 2026, 12, 31},
};

class MoveTest : public testing::TestWithParam<MoveCase> {};

// Runs once for each row of kMoves. Starting at 14:30 rather than midnight lets the test see a
// move that changes the date but loses the time of day.
TEST_P(MoveTest, ShowsTheExpectedDayAtTheSameTime)
{
	const MoveCase& c = GetParam();
	// The page keeps its date as 32-bit seconds. The table's dates all lie before January 2038, so
	// the cast loses nothing.
	const int32 from = int32(LocalTime(c.year, c.month, c.day, 14, 30));
	const Datum moved(MovedShowDate(from, c.mode, c.step));
	EXPECT_EQ(moved.fYear, c.wantYear);
	EXPECT_EQ(moved.fMonth, c.wantMonth);
	EXPECT_EQ(moved.fDay, c.wantDay);
	EXPECT_EQ(moved.fHour, 14);
	EXPECT_EQ(moved.fMinute, 30);
}

// Names each case after its row. GoogleTest wants these names unique and made of letters, digits
// and underscores, so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Overview, MoveTest, testing::ValuesIn(kMoves),
	[](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// There is one column more than there are days: February 2027 has 28 days and gives 29, the leap
// February gives 30, and January gives 32. Day mode counts the whole month just as month mode
// does, while a week gives 7 + 1 = 8.
TEST(OverviewColumns, AreTheMonthsDaysPlusOneOrEightInWeekMode)
{
	const Datum february{int32(LocalTime(2027, 2, 15))};
	EXPECT_EQ(OverviewColumnCount(OVER_MODE_MONTH, february), 29);
	EXPECT_EQ(OverviewColumnCount(OVER_MODE_DAY, february), 29);
	EXPECT_EQ(OverviewColumnCount(OVER_MODE_WEEK, february), 8);
	const Datum leap{int32(LocalTime(2028, 2, 15))};
	EXPECT_EQ(OverviewColumnCount(OVER_MODE_MONTH, leap), 30);
	const Datum january{int32(LocalTime(2027, 1, 31))};
	EXPECT_EQ(OverviewColumnCount(OVER_MODE_MONTH, january), 32);
}

// One rule tested against one day. The wanted answer is 1 for a match and 0 for none; -1 is the
// yearly case where the day fits but the month is not listed, as with a 24 December rule asked
// about 24 November. Weeks in a monthly rule count from 0, so "MD 0 2 D1 MO" means the first and
// third Monday, and 20 September 2027 is the third after the 6th and 13th.
struct RuleDayCase {
	const char* name;
	const char* rule;
	int32 kind;
	int year, month, day;
	int32 want;
};

// 1 September 2027 is a Wednesday, 8 September too; 6 September a Monday.
const RuleDayCase kRuleDays[] = {
	{"YearlyOnItsDay", "YM1 12 D1 24 18:00  #", EV_KIND_YEARLY, 2027, 12, 24, 1},
	{"YearlyOnItsDayInAnotherMonth", "YM1 12 D1 24 18:00  #", EV_KIND_YEARLY, 2027, 11, 24, -1},
	{"YearlyOnAnotherDay", "YM1 12 D1 24 18:00  #", EV_KIND_YEARLY, 2027, 12, 4, 0},
	{"YearlyWithTwoMonths", "YM1 6 12 D1 24 18:00  #", EV_KIND_YEARLY, 2027, 6, 24, 1},
	{"YearlyDayTwoIsNotDayTwelve", "YM1 6 D1 12 18:00  #", EV_KIND_YEARLY, 2027, 6, 2, 0},
	{"MonthlyFirstWednesday", "MD 0 D1 WE 09:00  #", EV_KIND_MONTHLY, 2027, 9, 1, 1},
	{"MonthlySecondWednesdayIsNot", "MD 0 D1 WE 09:00  #", EV_KIND_MONTHLY, 2027, 9, 8, 0},
	{"MonthlyOtherWeekday", "MD 0 D1 WE 09:00  #", EV_KIND_MONTHLY, 2027, 9, 6, 0},
	{"MonthlyTwoWeeks", "MD 0 2 D1 MO 09:30  #", EV_KIND_MONTHLY, 2027, 9, 20, 1},
	{"WeeklyListedDay", "W1 MO WE FR 08:15  #", EV_KIND_WEEKLY, 2027, 9, 6, 1},
	{"WeeklyOtherDay", "W1 MO WE FR 08:15  #", EV_KIND_WEEKLY, 2027, 9, 7, 0},
	{"DailyIsLeftToTheDayMap", "D1 07:00  #", EV_KIND_DAILY, 2027, 9, 7, 0},
	{"TooShort", "W1 MO", EV_KIND_WEEKLY, 2027, 9, 6, 0},
};

class RuleDayTest : public testing::TestWithParam<RuleDayCase> {};

TEST_P(RuleDayTest, Answers)
{
	const RuleDayCase& c = GetParam();
	// The kind and the rule text are set by hand on the link. Both must describe the same sort of
	// rule, so a new row has to give the kind that fits its text.
	EvCLink link((testenv::Root() + "/rule").c_str(), -1, 0, 2);
	link.fKind = c.kind;
	link.fRule = c.rule;
	// The time is 10:00, which no rule in the table names. An answer of 1 therefore shows that
	// only the day is compared, not the hour.
	const Datum day{int32(LocalTime(c.year, c.month, c.day, 10))};
	EXPECT_EQ(IsValidRuleDay(&link, &day), c.want);
}

INSTANTIATE_TEST_SUITE_P(Overview, RuleDayTest, testing::ValuesIn(kRuleDays),
	[](const testing::TestParamInfo<RuleDayCase>& info) { return std::string(info.param.name); });

// Events read from files and marked for a month.
class OverviewMonthTest : public testing::Test {
protected:
	// The folders are reset before a test writes its events, so the exact counts and row lists
	// below see only that test's own entries.
	void SetUp() override
	{
		ResetFixtureFolders();
		PrepareIndexes();
	}
	// BList holds bare pointers and frees none of the items itself, so the links are handed to
	// EmptyEventList after each test.
	void TearDown() override { EmptyEventList(&fList); }

	// Searches the list by the entry's file name and gives the first match, or null when no such
	// entry was collected. The link still belongs to the list, so callers must not delete it.
	EvCLink* Find(const char* name)
	{
		for (int32 i = 0; i < fList.CountItems(); i++) {
			EvCLink* link = static_cast<EvCLink*>(fList.ItemAt(i));
			if (std::string(link->fRef->name) == name)
				return link;
		}
		return nullptr;
	}
	// The days 1-31 of the shown month marked for an entry.
	std::vector<int> MarkedDays(const char* name, int days)
	{
		// An entry that was not collected and one that has no mark both give an empty result.
		// Tests that expect no days also look at fInView through Find, which needs the entry to be
		// there.
		std::vector<int> marked;
		EvCLink* link = Find(name);
		if (link == nullptr)
			return marked;
		// The mark for day d is the character at index 7 + d of the day map: day 1 is at 8 and day
		// 24 at 31. The caller passes the month's length, which bounds the search.
		for (int d = 1; d <= days; d++)
			if (link->fDayMap[7 + d] == '1')
				marked.push_back(d);
		return marked;
	}
	// Sets the shown date to noon of the given day, reads the events into the list and then marks
	// them. The list must be filled first, because the marking works on the links in it.
	void Mark(int year, int month, int day)
	{
		fShown = int32(LocalTime(year, month, day, 12));
		Datum shown(fShown);
		CollectAlarmEvents(&fList);
		MarkEventDays(&fList, &shown);
	}
	// Builds the rows from the list as it stands and from fShown, without marking again. A test
	// can therefore move fShown within the marked month and ask for another mode, but another
	// month needs a new call of Mark.
	std::vector<std::string> RowNames(int32 mode)
	{
		Datum shown(fShown);
		std::vector<std::string> names;
		for (const OverviewRow& row : OverviewRows(&fList, mode, shown))
			names.push_back(row.link->fRef->name);
		return names;
	}

	BList fList;
	// The shown date in seconds. Mark sets it, and some tests then move it directly.
	int32 fShown = 0;
};

// Of six events only two are collected. Those left out have the alarm "None", the bare prefix
// "PT", no alarm at all, or a folder outside the usual one.
TEST_F(OverviewMonthTest, CollectsEventsWithAnAlarmButNone)
{
	MakeEvent({.name = "Dentist", .alarm = "PT15M", .start = LocalTime(2027, 9, 14, 9)});
	MakeEvent({.name = "Silent", .alarm = "None", .start = LocalTime(2027, 9, 14, 9)});
	MakeEvent({.name = "Short", .alarm = "PT", .start = LocalTime(2027, 9, 14, 9)});
	MakeEvent({.name = "NoAlarm", .start = LocalTime(2027, 9, 14, 9)});
	MakeEvent({.name = "Elsewhere", .alarm = "PT15M", .start = LocalTime(2027, 9, 14, 9),
		.folder = testenv::Root() + "/outside"});
	MakeRuleEvent("Gym", "W1 MO WE FR 08:15  #", LocalTime(2027, 1, 4, 8, 15), 0, "Hall");
	CollectAlarmEvents(&fList);
	ASSERT_EQ(fList.CountItems(), 2);
	EvCLink* dentist = Find("Dentist");
	ASSERT_NE(dentist, nullptr);
	EXPECT_EQ(dentist->fKind, EV_KIND_SINGLE);
	EXPECT_EQ(dentist->fTag, 2);
	EXPECT_EQ(dentist->fDays, -1);
	EXPECT_EQ(dentist->fWhen, dentist->fStart);
	// The field holds different units here: for the single event it is the lead time in seconds,
	// 15 * 60 = 900, while for the weekly rule below 08:15 becomes the number 815.
	EXPECT_EQ(dentist->fAlarmSec, 900u);
	EXPECT_STREQ(dentist->fAlarm, "PT15M");
	EvCLink* gym = Find("Gym");
	ASSERT_NE(gym, nullptr);
	EXPECT_EQ(gym->fKind, EV_KIND_WEEKLY);
	EXPECT_STREQ(gym->fRule.String(), "W1 MO WE FR 08:15  #");
	EXPECT_STREQ(gym->fLocation.String(), "Hall");
	EXPECT_EQ(gym->fAlarmSec, 815u);
}

// The event starts in 2020 but must be found in 2027, so the mark comes from the rule and not from
// the start date.
TEST_F(OverviewMonthTest, AYearlyRuleIsMarkedOnItsDayOnly)
{
	MakeRuleEvent("Christmas", "YM1 12 D1 24 18:00  #", LocalTime(2020, 12, 24, 18));
	Mark(2027, 12, 10);
	EXPECT_EQ(MarkedDays("Christmas", 31), (std::vector<int>{24}));
	EXPECT_EQ(RowNames(OVER_MODE_MONTH), (std::vector<std::string>{"Christmas"}));
	// The same event shown in November: it is still in the list, but has no marked day, is not in
	// view and gives no row.
	Mark(2027, 11, 10);
	EXPECT_TRUE(MarkedDays("Christmas", 30).empty());
	EXPECT_EQ(Find("Christmas")->fInView, 0);
	EXPECT_TRUE(RowNames(OVER_MODE_MONTH).empty());
}

TEST_F(OverviewMonthTest, AMonthlyRuleOnTheFirstWednesdayOnly)
{
	MakeRuleEvent("Board", "MD 0 D1 WE 09:00  #", LocalTime(2027, 1, 6, 9));
	Mark(2027, 9, 15);	// September 2027 starts on a Wednesday
	EXPECT_EQ(MarkedDays("Board", 30), (std::vector<int>{1}));
}

TEST_F(OverviewMonthTest, AWeeklyRuleOnEveryListedDayPastOrNot)
{
	MakeRuleEvent("Gym", "W1 MO WE FR 08:15  #", LocalTime(2027, 1, 4, 8, 15));
	// The clock stands at the 20th, in the middle of the marked month. The days from the 1st to
	// the 17th must be marked all the same, so marking does not depend on the current time.
	ClockGuard clock(LocalTime(2027, 9, 20, 12));
	Mark(2027, 9, 20);
	EXPECT_EQ(MarkedDays("Gym", 30),
		(std::vector<int>{1, 3, 6, 8, 10, 13, 15, 17, 20, 22, 24, 27, 29}));
	// Week of Sunday 19 September: Monday 20, Wednesday 22, Friday 24.
	fShown = MovedShowDate(fShown, OVER_MODE_WEEK, 0);
	EXPECT_EQ(RowNames(OVER_MODE_WEEK), (std::vector<std::string>{"Gym"}));
	// The week begins on Sunday the 19th, and the offset is that day counted from zero: 19 - 1 =
	// 18.
	EXPECT_EQ(Find("Gym")->fWeekOffset, 18);
	// Day mode: Tuesday 21 has none, Wednesday 22 has it.
	fShown = int32(LocalTime(2027, 9, 21, 12));
	EXPECT_TRUE(RowNames(OVER_MODE_DAY).empty());
	fShown = int32(LocalTime(2027, 9, 22, 12));
	EXPECT_EQ(RowNames(OVER_MODE_DAY), (std::vector<std::string>{"Gym"}));
}

// The three starts are chosen so that date order and clock order differ: by date they run Early,
// Late, October, and by time of day October at 07:00, Late at 08:00, Early at 17:00.
TEST_F(OverviewMonthTest, SingleEventsAndTheSortOfEachMode)
{
	MakeEvent({.name = "Late", .alarm = "PT5M", .start = LocalTime(2027, 9, 20, 8)});
	MakeEvent({.name = "Early", .alarm = "PT5M", .start = LocalTime(2027, 9, 3, 17)});
	MakeEvent({.name = "October", .alarm = "PT5M", .start = LocalTime(2027, 10, 3, 7)});
	Mark(2027, 9, 10);
	EXPECT_EQ(MarkedDays("Late", 30), (std::vector<int>{20}));
	EXPECT_EQ(MarkedDays("Early", 30), (std::vector<int>{3}));
	EXPECT_EQ(Find("October")->fInView, 0);
	SortAttValue(&fList);
	EXPECT_EQ(RowNames(OVER_MODE_MONTH), (std::vector<std::string>{"Early", "Late"}));
	// The month rows sit at their place in the sorted list.
	Datum shown(fShown);
	std::vector<OverviewRow> rows = OverviewRows(&fList, OVER_MODE_MONTH, shown);
	// A fatal check, because the next lines index both rows.
	ASSERT_EQ(rows.size(), 2u);
	EXPECT_EQ(rows[0].row, 0);
	EXPECT_EQ(rows[1].row, 1);
	// The second sort goes by time of day alone, whatever the date. The October event comes first
	// although it is not in view, since sorting works on the whole list and not on the rows.
	SortSecValue(&fList);
	EXPECT_STREQ(static_cast<EvCLink*>(fList.ItemAt(0))->fRef->name, "October");
	EXPECT_STREQ(static_cast<EvCLink*>(fList.ItemAt(2))->fRef->name, "Early");
}

} // namespace

/*
 * Checks how Datum turns a clock value or a text into calendar fields, how it prints them in
 * numbered styles, and the date helpers around it. Expected times come from LocalTime, so they
 * follow the time zone in force. Results also depend on shared state: the date order, the current
 * clock and the label list. Tests hold these with guard objects or fixtures while they build and
 * print values, and ExpectFields is the common check of the fields.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BFile.h"
#include "BPath.h"
#include "CalendarTestSupport.h"
#include "Datum.h"
#include "FindDirectory.h"
#include "LxLabel.h"
#include "TestEnvironment.h"

namespace {

struct Moment {
	int year, month, day, hour, minute, second;
};

int64 At(const Moment& m)
{
	return LocalTime(m.year, m.month, m.day, m.hour, m.minute, m.second);
}

void ExpectFields(const Datum& value, const Moment& m)
{
	EXPECT_EQ(value.fTime, At(m));
	EXPECT_EQ(value.fYear, m.year);
	EXPECT_EQ(value.fMonth, m.month);
	EXPECT_EQ(value.fDay, m.day);
	EXPECT_EQ(value.fHour, m.hour);
	EXPECT_EQ(value.fMinute, m.minute);
	// fSec counts from midnight, not from the start of the minute: 14:30:17 gives 14 * 3600 + 30 *
	// 60 + 17 = 52217.
	EXPECT_EQ(value.fSec, m.hour * 3600 + m.minute * 60 + m.second);
	EXPECT_EQ(value.fWeek, (m.day - 1) / 7);
	// Year and day of the year in one number: 30 December 2007 is day 364, so 2007364. fYDay is
	// taken as given here; FieldsOfKnownDays compares it with fixed numbers.
	EXPECT_EQ(value.fxDay, m.year * 1000 + value.fYDay);
}

struct ParseCase {
	const char* name;
	int32 order;
	const char* text;
	Moment expected;
};

// Order 0 is year-first, 1 month-first and 2 day-first. Parts out of range carry instead of being
// rejected: 32 December 2007 becomes 1 January 2008, and month 13 becomes January of the next
// year. A trailing Z does not shift the time, and missing seconds or a missing time count as 0.
const ParseCase kParseCases[] = {
	{"order0_slashes", 0, "2007/12/30 14:30", {2007, 12, 30, 14, 30, 0}},
	{"order0_dots_seconds", 0, "2007.12.30 14:30:00", {2007, 12, 30, 14, 30, 0}},
	{"order0_now_text_seconds", 0, "2007/12/30 14:30:17", {2007, 12, 30, 14, 30, 17}},
	{"order0_compact", 0, "20071230T1430", {2007, 12, 30, 14, 30, 0}},
	{"order0_compact_seconds", 0, "20071230T143000", {2007, 12, 30, 14, 30, 0}},
	{"order0_compact_z_is_local", 0, "20071230T143000Z", {2007, 12, 30, 14, 30, 0}},
	{"order0_date_only", 0, "2007/12/30", {2007, 12, 30, 0, 0, 0}},
	{"order0_day_carries_into_next_year", 0, "20071232T0000", {2008, 1, 1, 0, 0, 0}},
	{"order0_leap_day", 0, "2008.02.29 23:59", {2008, 2, 29, 23, 59, 0}},
	{"order1_slashes", 1, "12/30/2007 14:30", {2007, 12, 30, 14, 30, 0}},
	{"order1_seconds", 1, "12/30/2007 14:30:09", {2007, 12, 30, 14, 30, 9}},
	{"order2_dots", 2, "30.12.2007 14:30", {2007, 12, 30, 14, 30, 0}},
	{"order2_slashes", 2, "30/12/2007 14:30", {2007, 12, 30, 14, 30, 0}},
	{"order2_month_carries", 2, "31.13.2007 08:00", {2008, 1, 31, 8, 0, 0}},
};

class DatumParse : public testing::TestWithParam<ParseCase> {};

TEST_P(DatumParse, ReadsTheTextInTheOrder)
{
	const ParseCase& c = GetParam();
	// The constructor parses the text, so the order has to be set before the value is built.
	DateOrderScope order(c.order);
	Datum value(c.text);
	ExpectFields(value, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, DatumParse, testing::ValuesIn(kParseCases),
	[](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(Datum, ShortTextsAreTheCurrentMomentInEveryOrder)
{
	const int64 now = LocalTime(2026, 6, 10, 9, 15, 42);
	ClockGuard clock(now);
	// Seven characters or fewer cannot hold a full date, which takes eight digits as in 20071230,
	// so the value becomes the current moment, seconds included.
	const char* texts[] = {"", "2007", "1234567"};
	for (int32 order = 0; order < 3; order++) {
		DateOrderScope scope(order);
		for (const char* text : texts) {
			SCOPED_TRACE(testing::Message() << "order " << order << " text '" << text << "'");
			Datum value(text);
			ExpectFields(value, {2026, 6, 10, 9, 15, 42});
		}
	}
}

TEST(Datum, WeekOfTheMonthFollowsTheDayOnly)
{
	struct {
		int day;
		int32 week;
	} cases[] = {{1, 0}, {7, 0}, {8, 1}, {14, 1}, {15, 2}, {22, 3}, {28, 3}, {29, 4}, {31, 4}};
	// March 2026 starts on a Sunday, May 2026 on a Friday.
	for (int month : {3, 5}) {
		// Two months with different first weekdays tell this count from calendar rows: with rows
		// starting on Sunday, 7 May 2026 would be in the second row, yet its week is (7 - 1) / 7 =
		// 0.
		for (const auto& c : cases) {
			Datum value(int32(LocalTime(2026, month, c.day, 12)));
			EXPECT_EQ(value.fWeek, c.week) << "month " << month << " day " << c.day;
		}
	}
}

TEST(Datum, FieldsOfKnownDays)
{
	// fWDay runs from 0 for Sunday to 6 for Saturday, and fYDay starts at 1. 31 December 2008 is a
	// Wednesday, hence 3, and day 366 of a leap year.
	struct {
		const char* name;
		Moment moment;
		int32 wday;
		int32 yday;
	} cases[] = {
		{"sunday_end_of_leap_year", {2008, 12, 31, 23, 59, 59}, 3, 366},
		{"new_year", {2009, 1, 1, 0, 0, 0}, 4, 1},
		{"sunday", {2007, 12, 30, 14, 30, 5}, 0, 364},
		{"saturday", {2026, 10, 24, 6, 0, 0}, 6, 297},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Datum value(int32(At(c.moment)));
		ExpectFields(value, c.moment);
		EXPECT_EQ(value.fWDay, c.wday);
		EXPECT_EQ(value.fYDay, c.yday);
	}
}

TEST(Datum, CountsLiveValues)
{
	int32 before = Datum::datumC;
	{
		Datum a(int32(0));
		Datum b("2007/12/30 14:30");
		// A copy has to count too, because its destructor takes one off as well; otherwise the
		// count would end below its start.
		Datum c(a);
		EXPECT_EQ(Datum::datumC, before + 3);
	}
	EXPECT_EQ(Datum::datumC, before);
}

// Days on which the clock changes: the calendar fields stay wall-clock time.
TEST(Datum, DaysOfTheClockChanges)
{
	TzGuard zone("Europe/Berlin");
	DateOrderScope order(0);

	Datum spring("2026/03/29 12:00");
	EXPECT_EQ(spring.fTime, LocalTime(2026, 3, 29, 12, 0));
	// Only 11 hours have passed since midnight on this day, yet noon is 43200, so fSec must come
	// from the hour and minute and not from a difference of times.
	EXPECT_EQ(spring.fSec, 12 * 3600);
	// 10:00 UTC is 12:00 summer time.
	EXPECT_EQ(spring.fTime, 1774778400);

	Datum autumn("2026/10/25 12:00");
	EXPECT_EQ(autumn.fSec, 12 * 3600);
	// 11:00 UTC is 12:00 winter time.
	EXPECT_EQ(autumn.fTime, 1792926000);

	// The spring day has 23 hours, the autumn day 25.
	Datum springStart("2026/03/29 00:00");
	Datum springNext("2026/03/30 00:00");
	EXPECT_EQ(springNext.fTime - springStart.fTime, 23 * 3600);
	Datum autumnStart("2026/10/25 00:00");
	Datum autumnNext("2026/10/26 00:00");
	EXPECT_EQ(autumnNext.fTime - autumnStart.fTime, 25 * 3600);

	// 01:30 UTC on the autumn day is 02:30 winter time, the second 02:30.
	Datum repeated(int32(1792891800));
	EXPECT_EQ(repeated.fHour, 2);
	EXPECT_EQ(repeated.fMinute, 30);
	EXPECT_EQ(repeated.fDay, 25);
	// 12600 seconds have passed since midnight, but the wall clock shows 02:30, so fSec is 9000.
	EXPECT_EQ(repeated.fSec, 2 * 3600 + 30 * 60);
}

// The order shapes styles 1 and 5. Numbers without a layout of their own, such as 8, 25, 31 and
// -3, print like style 1 in the same order. Style 2 stays year-first and style 6 day-first even
// under order 1. Spaces at the end count in the comparison.
struct StyleCase {
	const char* name;
	int32 order;
	int style;
	const char* expected;
};

// Sunday 30 December 2007, 14:30:05.
const StyleCase kStyleCases[] = {
	{"s0_compact", 0, 0, "20071230T143005"},
	{"s1_default_order0", 0, 1, "2007.12.30 14:30"},
	{"s1_default_order1", 1, 1, "12/30/2007 14:30"},
	{"s1_default_order2", 2, 1, "30.12.2007 14:30"},
	{"s2", 1, 2, "2007.12.30 14:30"},
	{"s3", 0, 3, "2007.12.30 14:30 Dec Sun"},
	{"s4", 0, 4, "30.Dec.07 14:30 Sun"},
	{"s5_order0", 0, 5, "Next: Sun.  2007.Dec.30  14:30"},
	{"s5_order1", 1, 5, "Next: Sun.  Dec/30/2007  14:30"},
	{"s5_order2", 2, 5, "Next: Sun.  30.Dec.2007  14:30"},
	{"s6", 1, 6, ": Sun.  30.Dec.2007  14:30"},
	{"s7", 0, 7, "December 2007"},
	{"s10", 0, 10, "Su"},
	{"s11", 0, 11, "2007 Dec. 30 -Sun."},
	{"s12", 0, 12, "14:30 "},
	{"s13", 0, 13, "[2007:12:30]"},
	{"s14", 0, 14, "30 Sun."},
	{"s15", 0, 15, "Dec. 2007"},
	{"s20_default_rule", 2, 20, "YM1 12 D1 30 14:00 #0"},
	{"s30", 2, 30, "2007/12/30 14:30"},
	{"s8_default_order2", 2, 8, "30.12.2007 14:30"},
	{"s25_default_order1", 1, 25, "12/30/2007 14:30"},
	{"s31_default_order0", 0, 31, "2007.12.30 14:30"},
	{"negative_default_order2", 2, -3, "30.12.2007 14:30"},
};

class DatumStyle : public testing::TestWithParam<StyleCase> {};

TEST_P(DatumStyle, English)
{
	const StyleCase& c = GetParam();
	// The label list is shared, so a translation left loaded would change the names expected here.
	ResetLabels();
	DateOrderScope order(c.order);
	Datum value(int32(LocalTime(2007, 12, 30, 14, 30, 5)));
	EXPECT_STREQ(value.Styled(c.style), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Styles, DatumStyle, testing::ValuesIn(kStyleCases),
	[](const testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

TEST(DatumStyles, EnglishBeforeTheLabelsAreFilled)
{
	LxLabel::getLxLabel("Agendo")->FillMirrorList(nullptr, true);
	Datum value(int32(LocalTime(2007, 12, 30, 14, 30, 5)));
	EXPECT_STREQ(value.Styled(11), "2007 Dec. 30 -Sun.");
	ResetLabels();
}

TEST(DatumStyles, WeekdaysAndShortTimes)
{
	ResetLabels();
	const char* codes[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
	// 7 June 2026 is a Sunday.
	for (int i = 0; i < 7; i++) {
		Datum value(int32(LocalTime(2026, 6, 7 + i, 9, 5)));
		EXPECT_STREQ(value.Styled(10), codes[i]);
		EXPECT_STREQ(value.Styled(12), "09:05 ");
	}
}

// Writes a small German label file and loads it into the shared label list; TearDown resets the
// list for tests that expect English. The period belongs to the key: "Sun." has an entry, "Sun"
// has none.
class DatumTranslatedStyle : public testing::Test {
protected:
	void SetUp() override
	{
		ResetLabels();
		fPath = testenv::Root() + "/styles/Agendo.deDE";
		ASSERT_TRUE(testenv::WriteFile(fPath,
			"# weekday and month names\n"
			"\"Sun.\"\t\t\"So.\"\n"
			"\"Dec.\"\t\t\"Dez.\"\n"
			"\"December\"\t\t\"Dezember\"\n"
			"\"Next\"\t\t\"Nächste\"\n"
			"\"Jan.\"\t\t\"Jän.\"\n"
			"\"January\"\t\t\"" + std::string(70, 'J') + "\"\n"));
		LxLabel::getLxLabel("Agendo")->LoadLangFile(fPath.c_str());
	}
	void TearDown() override { ResetLabels(); }

	std::string fPath;
};

TEST_F(DatumTranslatedStyle, TranslatesNamesFollowedByAPeriod)
{
	// "Dec." becomes "Dez.", while the bare "Dec" and "Sun" of style 3 find no entry and stay
	// English. Order 1 of style 5 writes "Dec/30" without a period, so its month stays English
	// too. "December" and "Next" have entries without a period.
	const struct {
		int32 order;
		int style;
		const char* expected;
	} cases[] = {
		{0, 3, "2007.12.30 14:30 Dec Sun"},
		{0, 4, "30.Dez.07 14:30 Sun"},
		{0, 5, "Nächste: So.  2007.Dez.30  14:30"},
		{1, 5, "Nächste: So.  Dec/30/2007  14:30"},
		{2, 5, "Nächste: So.  30.Dez.2007  14:30"},
		{0, 6, ": So.  30.Dez.2007  14:30"},
		{0, 7, "Dezember 2007"},
		{0, 10, "Su"},
		{0, 11, "2007 Dez. 30 -So."},
		{0, 14, "30 So."},
		{0, 15, "Dez. 2007"},
		{0, 1, "2007.12.30 14:30"},
	};
	Datum value(int32(LocalTime(2007, 12, 30, 14, 30, 5)));
	for (const auto& c : cases) {
		// The order changes while the value stays the same, so Styled has to read it at the time
		// of the call.
		DateOrderScope order(c.order);
		EXPECT_STREQ(value.Styled(c.style), c.expected) << "style " << c.style << " order "
														 << c.order;
	}
}

TEST_F(DatumTranslatedStyle, TextLongerThan63CharactersIsEmpty)
{
	Datum january(int32(LocalTime(2008, 1, 15, 10, 0)));
	// 70 letters, a space and the year make 75 characters; the result is empty, not cut short.
	EXPECT_STREQ(january.Styled(7), "");
	EXPECT_STREQ(january.Styled(15), "Jän. 2008");
}

TEST(DatumNow, TextsInTheThreeOrders)
{
	ClockGuard clock(LocalTime(2007, 12, 30, 14, 30, 5));
	const struct {
		bool seconds;
		int32 order;
		const char* expected;
	} cases[] = {
		{false, 0, "2007/12/30 14:30"},
		{true, 0, "2007/12/30 14:30:05"},
		{false, 1, "12/30/2007 14:30"},
		{true, 1, "12/30/2007 14:30:05"},
		{false, 2, "30/12/2007 14:30"},
		{true, 2, "30/12/2007 14:30:05"},
	};
	for (const auto& c : cases) {
		EXPECT_STREQ(getNow(c.seconds, c.order), c.expected);
		// The text reads back as the same moment in its order.
		DateOrderScope order(c.order);
		// The order must match the one the text was written in, or day and month would be mixed
		// up. Without seconds in the text, the 5 is lost and the time reads back as 14:30:00.
		Datum back(getNow(c.seconds, c.order));
		EXPECT_EQ(back.fTime, LocalTime(2007, 12, 30, 14, 30, c.seconds ? 5 : 0));
	}
}

TEST(CalendarHelpers, TagePerMonat)
{
	// Months count from 0 here, unlike in Moment, and may lie outside 0 to 11. Month 25 of 2006 is
	// 2 * 12 + 1, February 2008. Negative months need rounding down: -23 is -2 * 12 + 1, February
	// 2004, whereas plain C++ division gives -1 with remainder -11.
	const struct {
		const char* name;
		int month;
		int year;
		int days;
	} cases[] = {
		{"feb_2000_leap", 1, 2000, 29},
		{"feb_1900_no_leap", 1, 1900, 28},
		{"feb_2100_no_leap", 1, 2100, 28},
		{"feb_2024_leap", 1, 2024, 29},
		{"feb_2026", 1, 2026, 28},
		{"january", 0, 2007, 31},
		{"april", 3, 2007, 30},
		{"june", 5, 2007, 30},
		{"september", 8, 2007, 30},
		{"november", 10, 2007, 30},
		{"december", 11, 2007, 31},
		{"month12_is_next_january", 12, 2007, 31},
		{"month13_is_feb_2008", 13, 2007, 29},
		{"month25_is_feb_2008", 25, 2006, 29},
		{"month_minus1_is_dec_2007", -1, 2008, 31},
		{"month_minus11_is_feb_2007", -11, 2008, 28},
		{"month_minus12_is_jan_2007", -12, 2008, 31},
		{"month_minus23_is_feb_2004", -23, 2006, 29},
	};
	for (const auto& c : cases)
		EXPECT_EQ(TagePerMonat(c.month, c.year), c.days) << c.name;
}

TEST(CalendarHelpers, FutureDays)
{
	// Calendar days are counted, not spans of 24 hours: from 23:00 on 31 December to 01:00 the
	// next day is two hours but one day. An earlier target gives a negative count.
	const struct {
		const char* name;
		Moment from;
		Moment to;
		int32 days;
	} cases[] = {
		{"over_new_year_after_leap_year", {2008, 12, 30, 10, 0, 0}, {2009, 1, 2, 9, 0, 0}, 3},
		{"over_new_year", {2007, 12, 31, 23, 0, 0}, {2008, 1, 1, 1, 0, 0}, 1},
		{"same_day", {2007, 6, 1, 0, 0, 0}, {2007, 6, 1, 23, 59, 0}, 0},
		{"earlier_day", {2007, 3, 1, 0, 0, 0}, {2007, 2, 28, 0, 0, 0}, -1},
		{"over_leap_day", {2008, 2, 28, 12, 0, 0}, {2008, 3, 1, 12, 0, 0}, 2},
		{"over_spring_change", {2026, 3, 28, 12, 0, 0}, {2026, 3, 30, 12, 0, 0}, 2},
		{"over_autumn_change", {2026, 10, 24, 23, 0, 0}, {2026, 10, 26, 0, 30, 0}, 2},
	};
	for (const auto& c : cases) {
		Datum from(int32(At(c.from)));
		Datum to(int32(At(c.to)));
		EXPECT_EQ(FutureDays(&from, &to), c.days) << c.name;
	}
}

TEST(CalendarHelpers, TimeInSek)
{
	// Reading starts at the first capital T and takes two characters each for hour, minute and
	// second; missing pairs count as 0. In "Tab12" the letters give 0 hours and 12 is the minute,
	// so 720 seconds. Without a capital T the result is 0.
	const struct {
		const char* text;
		int32 seconds;
	} cases[] = {
		{"20071230T143005", 14 * 3600 + 30 * 60 + 5},
		{"T1430", 14 * 3600 + 30 * 60},
		{"T14", 14 * 3600},
		{"20071230", 0},
		{"", 0},
		{"t1430", 0},
		{"Tab12", 12 * 60},
		{"xT0001T9999", 1 * 60},
	};
	for (const auto& c : cases)
		EXPECT_EQ(TimeInSek(c.text), c.seconds) << "'" << c.text << "'";
}

TEST(CalendarHelpers, IsSchaltjahr)
{
	EXPECT_TRUE(isSchaltjahr(2000));
	EXPECT_TRUE(isSchaltjahr(2008));
	EXPECT_FALSE(isSchaltjahr(1900));
	EXPECT_FALSE(isSchaltjahr(2007));
	EXPECT_FALSE(isSchaltjahr(2100));
}

// The date order is stored as an attribute of the settings file, not in its contents. Removing the
// folder after each test keeps a stored order from carrying over.
class GlobalDateFormat : public testing::Test {
protected:
	void SetUp() override
	{
		BPath path;
		ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
		fFolder = std::string(path.Path()) + "/Agendo";
		ASSERT_EQ(create_directory(fFolder.c_str(), 0755), B_OK);
		fFile = fFolder + "/Vigilo_settings";
	}
	void TearDown() override { testenv::RemoveTree(fFolder); }

	// Raw bytes and a size let a test store a value of the wrong length under the 32-bit type.
	// WriteAttr returns the bytes written, so the comparison also catches a partial write.
	void Store(const void* value, size_t size)
	{
		BFile file(fFile.c_str(), B_READ_WRITE | B_CREATE_FILE);
		ASSERT_EQ(file.InitCheck(), B_OK);
		ASSERT_EQ(file.WriteAttr("time_format", B_INT32_TYPE, 0, value, size), ssize_t(size));
	}

	std::string fFolder;
	std::string fFile;
};

TEST_F(GlobalDateFormat, MissingSettingIsOrder0)
{
	EXPECT_EQ(GetGlobalDateFormat(), 0);
	// The file now exists but lacks the attribute, which is a different case from the missing file
	// above.
	BFile file(fFile.c_str(), B_READ_WRITE | B_CREATE_FILE);
	EXPECT_EQ(GetGlobalDateFormat(), 0);
}

TEST_F(GlobalDateFormat, StoredOrderIsReadAndReloadedByTheFirstValue)
{
	int32 order = 2;
	Store(&order, sizeof(order));
	EXPECT_EQ(GetGlobalDateFormat(), 2);

	// The order is reloaded only when no value is alive, so one left over elsewhere would spoil
	// the checks below.
	ASSERT_EQ(Datum::datumC, 0);
	int32 previous = Datum::fDFormat;
	// Differs from the stored 2, so that the reload shows.
	Datum::fDFormat = 0;
	{
		Datum value("30.12.2007 14:30");
		EXPECT_EQ(Datum::fDFormat, 2);
		EXPECT_EQ(value.fTime, LocalTime(2007, 12, 30, 14, 30));
		// While a value exists the order is not reloaded.
		Datum::fDFormat = 0;
		Datum second("2007/12/30 14:30");
		EXPECT_EQ(Datum::fDFormat, 0);
		EXPECT_EQ(second.fTime, value.fTime);
	}
	Datum::fDFormat = previous;
}

TEST_F(GlobalDateFormat, ShortValueIsOrder0)
{
	// Two bytes under a 32-bit type: the 2 must not be taken from an incomplete value.
	int16 order = 2;
	Store(&order, sizeof(order));
	EXPECT_EQ(GetGlobalDateFormat(), 0);
}

} // namespace

namespace {

// Texts that hold no date in the order still give a value; nothing is read
// past the text.
TEST(DatumMalformed, TextsGiveAValue)
{
	ClockGuard clock(LocalTime(2026, 6, 10, 12, 0));
	// Separators, letters, cut-off times and digits out of range. The checks ask only for a month
	// from 1 to 12 and a second within the day, not for a particular date.
	const char* texts[] = {"........", "////////::::", "TTTTTTTTTT", "abcdefgh", "2007123",
		"20071230T", "20071230T1", "20071230TZZZZ", "99999999T999999",
		"2007/12/30 14:30 and a lot more text behind the date", "00000000T000000"};
	for (int32 order = 0; order < 3; order++) {
		DateOrderScope scope(order);
		for (const char* text : texts) {
			Datum value(text);
			EXPECT_GE(value.fMonth, 1) << text;
			EXPECT_LE(value.fMonth, 12) << text;
			EXPECT_GE(value.fSec, 0) << text;
			EXPECT_LT(value.fSec, 86400) << text;
		}
	}
	DateOrderScope scope(0);
	// Text beyond 31 characters is not read.
	Datum cut("2007/12/30 14:30:00              99");
	EXPECT_EQ(cut.fTime, LocalTime(2007, 12, 30, 14, 30));
}

} // namespace

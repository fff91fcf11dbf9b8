// The event entry: construction, the day map filled for a shown month, and
// the weight computed from it.
#include <gtest/gtest.h>

#include <string>

#include "BEntry.h"
#include "Datum.h"
#include "EvCLink.h"
#include "EventFixture.h"
#include "TestEnvironment.h"
#include "entry_ref.h"

namespace {

// A day map: "-" prefix, "0" for indices 7..38, "-" after, with the given
// cells changed.
std::string Map(std::initializer_list<std::pair<int, char>> cells, char tail = '-')
{
	// Day d of the shown month sits at index 7 + d, so January 10 is cell 17 and index 7 is a day
	// zero. The tail character stays in cells 39 to 48.
	std::string map(49, tail);
	for (int i = 0; i < 7; i++)
		map[i] = '-';
	for (int i = 7; i <= 38; i++)
		map[i] = '0';
	for (auto [index, c] : cells)
		map.at(index) = c;
	return map;
}

// Both ends are included, so 12 to 16 changes five cells. The map comes by value, which lets calls
// nest: the inner Range is applied first and the outer one writes over it.
std::string Range(int from, int to, char c, std::string map)
{
	return map.replace(size_t(from), size_t(to - from + 1), size_t(to - from + 1), c);
}

struct PokeCase {
	const char* name;
	int32 kind;
	int64 start;
	int64 end;
	int64 shown;			// 0: no date
	int32 inViewBefore;
	std::string expected;
	int32 inViewAfter;
};

class PokeDaysTest : public testing::TestWithParam<PokeCase> {};

TEST_P(PokeDaysTest, FillsTheMapOfTheShownMonth)
{
	const PokeCase& c = GetParam();
	EvCLink link("/nowhere/event", -1, 0, 2);
	link.fKind = c.kind;
	link.fStart = int32(c.start);
	link.fEnd = int32(c.end);
	// The flag starts at a chosen value, so the table can tell a flag that PokeDays sets or clears
	// from one it leaves alone.
	link.fInView = c.inViewBefore;
	if (c.shown == 0)
		link.PokeDays(nullptr);
	else {
		Datum shown(int32(c.shown));
		link.PokeDays(&shown);
	}
	EXPECT_EQ(std::string(link.fDayMap), c.expected) << c.name;
	EXPECT_EQ(link.fInView, c.inViewAfter) << c.name;
}

// January 2008 has 31 days: "x" at 39; February 2008 has 29: "x" at 37.
std::vector<PokeCase> PokeCases()
{
	const int64 jan15 = LocalTime(2008, 1, 15, 12);
	// Seen from January, a daily span from January 20 to February 3 puts '1' in cells 27 to 38 and
	// '4' in 39 to 41, replacing the 'x' at 39. An end in April fills seven cells, 39 to 45, with
	// '9'. A single event on February 3 reaches cell 41 (7 + 31 + 3) when seen from January 28,
	// but not from January 15.
	std::vector<PokeCase> cases = {
		{"SingleInShownMonth", 4, LocalTime(2008, 1, 10, 9), 0, jan15, 0, Map({{17, '1'}, {39, 'x'}}), 1},
		{"SingleOnThirdOfNextMonthSeenFromMonthEnd", 4, LocalTime(2008, 2, 3, 9), 0,
			LocalTime(2008, 1, 28, 12), 1, Map({{39, 'x'}, {41, '1'}}), 0},
		{"SingleOnThirdOfNextMonthSeenFromMidMonth", 4, LocalTime(2008, 2, 3, 9), 0, jan15, 1,
			Map({{39, 'x'}}), 0},
		{"SingleOnFifthOfNextMonthSeenFromMonthEnd", 4, LocalTime(2008, 2, 5, 9), 0,
			LocalTime(2008, 1, 30, 12), 1, Map({{39, 'x'}}), 0},
		{"DailyWithinShownMonth", 3, LocalTime(2008, 1, 5, 8), LocalTime(2008, 1, 9, 8), jan15, 0,
			Range(12, 16, '1', Map({{39, 'x'}})), 1},
		{"DailyIntoFirstDaysOfNextMonth", 3, LocalTime(2008, 1, 20, 8), LocalTime(2008, 2, 3, 8),
			jan15, 0, Range(39, 41, '4', Range(27, 38, '1', Map({}))), 1},
		{"DailyBeyondNextMonth", 3, LocalTime(2008, 1, 20, 8), LocalTime(2008, 4, 10, 8), jan15, 0,
			Range(39, 45, '9', Range(27, 38, '1', Map({}))), 1},
		{"DailyEndingInShownMonth", 3, LocalTime(2008, 2, 20, 8), LocalTime(2008, 4, 5, 8),
			LocalTime(2008, 4, 15), 0, Range(8, 12, '1', Map({{38, 'x'}})), 1},
		{"DailyAcrossShownMonth", 3, LocalTime(2008, 1, 20, 8), LocalTime(2008, 3, 10, 8),
			LocalTime(2008, 2, 15), 0, Range(7, 38, '1', Map({})), 1},
		{"DailyInAnotherYear", 3, LocalTime(2009, 1, 1, 8), LocalTime(2009, 2, 1, 8), jan15, 1,
			Map({{39, 'x'}}), 0},
		{"DailyEndingBeforeStart", 3, LocalTime(2008, 1, 9, 8), LocalTime(2008, 1, 5, 8), jan15, 0,
			Map({{39, 'x'}}), 1},
		// Months are compared without the year once the year tests pass.
		{"DailyAcrossTheYearKeepsPreviousInView", 3, LocalTime(2007, 12, 20, 8),
			LocalTime(2008, 2, 10, 8), jan15, 1, Map({{39, 'x'}}), 1},
		{"NoDate", 4, LocalTime(2008, 1, 10, 9), 0, 0, 0, Map({}), 0},
	};
	return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, PokeDaysTest, testing::ValuesIn(PokeCases()),
	[](const testing::TestParamInfo<PokeCase>& info) { return std::string(info.param.name); });

TEST(EvCLink, StartsWithAnEmptyMapAndCountsItself)
{
	// Compared with the value on entry, since other entries may be alive; the inner block destroys
	// the link before the last check.
	const int32 before = EvCLink::evCounter;
	{
		EvCLink link("/tmp/some event", 2, 3600, 99, 7);
		EXPECT_EQ(EvCLink::evCounter, before + 1);
		// A new map has zeros at 7 to 36, two cells fewer than Map() builds.
		EXPECT_EQ(std::string(link.fDayMap), std::string(7, '-') + std::string(30, '0') + std::string(12, '-'));
		EXPECT_EQ(link.fDays, 2);
		EXPECT_EQ(link.fAlarmSec, 3600u);
		EXPECT_EQ(link.fTag, 99);
		EXPECT_EQ(link.fInView, 0);
		EXPECT_STREQ(link.fAlarm, "");
		EXPECT_STREQ(link.fRef->name, "some event");
		EXPECT_STREQ(link.fEntry->EntryPath(), "/tmp/some event");
	}
	EXPECT_EQ(EvCLink::evCounter, before);
}

TEST(EvCLink, YearlyAndMonthlyRulesOnlyGetThePrefix)
{
	for (int32 kind : {0, 1}) {
		EvCLink link("/nowhere/rule", -1, 0, 2);
		link.fKind = kind;
		// No expectation in the table uses '7', so a write past the seven prefix cells would show.
		std::string map(49, '7');
		// Copies the 49 cells without a terminator; the string built below relies on the one
		// already behind them.
		memcpy(link.fDayMap, map.c_str(), 49);
		Datum shown(int32(LocalTime(2008, 1, 15)));
		link.PokeDays(&shown);
		EXPECT_EQ(std::string(link.fDayMap), std::string(7, '-') + std::string(42, '7')) << kind;
	}
}

TEST(EvCLink, WeeklyRulesCopyTheSevenCellsAfterTheMonth)
{
	EvCLink link("/nowhere/weekly", -1, 0, 2);
	link.fKind = 2;
	std::string map = Map({{31, 'a'}, {32, 'b'}, {37, 'g'}, {39, 'x'}});
	memcpy(link.fDayMap, map.c_str(), 49);
	Datum shown(int32(LocalTime(2008, 1, 15)));	// 31 days: cells 31..37 go to 38..44
	link.PokeDays(&shown);
	std::string expected = map;
	// Each cell repeats the one seven places earlier: 'a' lands on 38, 'b' on 39 over the 'x', and
	// 'g' on 44. The rest of the map must stay as planted.
	for (int i = 0; i < 7; i++)
		expected[38 + i] = map[31 + i];
	EXPECT_EQ(std::string(link.fDayMap), expected);
}

struct AttentionCase {
	const char* name;
	std::string map;
	uint32 expected;
};

class AttentionTest : public testing::TestWithParam<AttentionCase> {};

// A '1' in cell i, from 7 to 37, sets bit 38 - i: cell 7 gives bit 31, cell 10 bit 28 and cell 37
// bit 1. Cell 38 is left out, so the whole month gives 0xFFFFFFFE rather than all ones.
TEST_P(AttentionTest, WeighsEarlierDaysMore)
{
	EvCLink link("/nowhere/event", -1, 0, 2);
	memcpy(link.fDayMap, GetParam().map.c_str(), 49);
	link.SetAttentionValue();
	EXPECT_EQ(link.fAttention, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AttentionTest,
	testing::Values(AttentionCase{"Empty", Map({}), 0u},
		AttentionCase{"DayZero", Map({{7, '1'}}), 0x80000000u},
		AttentionCase{"FirstAndThirtieth", Map({{8, '1'}, {37, '1'}}), (1u << 30) + 2u},
		AttentionCase{"ThirtyFirstDoesNotCount", Map({{38, '1'}}), 0u},
		AttentionCase{"WholeMonth", Range(7, 38, '1', Map({})), 0xFFFFFFFEu},
		AttentionCase{"OnlyOnesCount", Map({{7, '4'}, {8, '9'}, {9, 'x'}, {10, '1'}}), 1u << 28}),
	[](const testing::TestParamInfo<AttentionCase>& info) { return std::string(info.param.name); });

} // namespace

/*
 * Checks the overridable clock, the private test environment, the error texts and the strict date
 * parser. The clock is pinned either inside this process by a guard or through an environment
 * variable in a child program. Tests that depend on local time set Europe/Berlin through a TzGuard
 * first, so their results don't vary with the machine's zone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "Clock.h"
#include "Diagnostics.h"
#include "Errors.h"
#include "TestEnvironment.h"

TEST(Clock, GuardPinsAndRestores)
{
	{
		// The inner block ends the guard's life before the checks below, which expect the system
		// time again.
		ClockGuard guard(1000000000);
		EXPECT_EQ(real_time_clock(), 1000000000u);
		guard.Set(1000000060);
		EXPECT_EQ(real_time_clock(), 1000000060u);
	}
	EXPECT_FALSE(real_time_clock_is_overridden());
	EXPECT_NEAR(double(real_time_clock()), double(time(nullptr)), 2.0);
}

// A clock started by AGENDO_CLOCK_START goes on in the programs the process
// launches: one launched 1.5 s later reads 1.5 s more, not the start again.
TEST(Clock, StartedClockGoesOnInLaunchedPrograms)
{
	FILE* child = popen("AGENDO_CLOCK_START=1000000000 '" CLOCK_CHILD "' launch 1500", "r");
	ASSERT_NE(child, nullptr);
	long long own = 0, launched = 0;
	// The count is kept and checked only after pclose, so a short read can't leave the child
	// unreaped.
	const int read = fscanf(child, "%lld %lld", &own, &launched);
	EXPECT_EQ(pclose(child), 0);
	ASSERT_EQ(read, 2);
	EXPECT_NEAR(double(own) / 1e6, 1000000000.0, 0.5);
	// Accepts 1.1 to 1.9 seconds, leaving room for process startup. A clock that started over in
	// the launched program would give a difference near zero.
	EXPECT_NEAR(double(launched - own) / 1e6, 1.5, 0.4);
}

TEST(Environment, HomeAndZoneArePrivate)
{
	const char* home = getenv("HOME");
	ASSERT_NE(home, nullptr);
	EXPECT_EQ(std::string(home), testenv::Home());
	// rfind with position 0 matches only at the start, so this tests for a prefix.
	EXPECT_EQ(std::string(getenv("XDG_CONFIG_HOME")).rfind(testenv::Root(), 0), 0u);
	TzGuard zone("Europe/Berlin");
	// Berlin is two hours ahead of UTC in July, so noon there is 10:00 UTC.
	EXPECT_EQ(LocalTime(2026, 7, 1, 12), 1782900000);
}

TEST(Errors, TextsAndErrnoMapping)
{
	EXPECT_STREQ(status_text(B_OK), "No error");
	EXPECT_STREQ(status_text(B_ENTRY_NOT_FOUND), "Entry not found");
	EXPECT_STREQ(status_text(12345), "Unknown error");
	EXPECT_EQ(status_from_errno(ENOENT), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(status_from_errno(ENOSPC), B_DEVICE_FULL);
}

// The one strict reading of a local date and time that addattr and query
// share: every impossible value is refused, not turned into another day.
TEST(LocalDateTime, ReadsOnlyDatesAndTimesThatExist)
{
	TzGuard zone("Europe/Berlin");
	struct Case {
		const char* text;
		bool valid;
		int64 expected; // checked when valid and not zero
	};
	// The expected values are computed here in local time, so the zone guard has to come before
	// the table. The 1969 row is -3601 in Berlin, which shows that a negative result can be a
	// valid time.
	const Case cases[] = {
		{"2025-03-14", true, local_time_seconds(2025, 3, 14, 0, 0, 0)},
		{"2025-03-14 09:05", true, local_time_seconds(2025, 3, 14, 9, 5, 0)},
		{"2025-03-14 09:05:07", true, local_time_seconds(2025, 3, 14, 9, 5, 7)},
		{"2025-03-14T23:59:59", true, local_time_seconds(2025, 3, 14, 23, 59, 59)},
		{"2025-3-4 9:05", true, local_time_seconds(2025, 3, 4, 9, 5, 0)},
		{"2024-02-29", true, local_time_seconds(2024, 2, 29, 0, 0, 0)},
		{"2000-02-29", true, local_time_seconds(2000, 2, 29, 0, 0, 0)},
		{"1969-12-31 23:59:59", true, local_time_seconds(1969, 12, 31, 23, 59, 59)},
		{"2025-13-45", false, 0},
		{"2025-00-10", false, 0},
		{"2025-02-30 25:99", false, 0},
		{"2025-02-29", false, 0},
		{"1900-02-29", false, 0},
		{"2025-04-31", false, 0},
		{"2025-01-00", false, 0},
		{"2025-01-10 24:00", false, 0},
		{"24:00", false, 0},
		{"2025-01-10 12:60", false, 0},
		{"2025-01-10 12:30:60", false, 0},
		{"2025-01-10 12", false, 0},
		{"2025-01-10 12:", false, 0},
		{"2025-01-10 123:00", false, 0},
		{"2025-01-10x", false, 0},
		{"2025-01-10 12:00 ", false, 0},
		{" 2025-01-10", false, 0},
		{"25-01-10", false, 0},
		{"2025/01/10", false, 0},
		{"+2025-01-10", false, 0},
		{"2025--1-10", false, 0},
		{"", false, 0},
		// Berlin skips 02:00-03:00 on the last Sunday of March.
		{"2025-03-30 02:30", false, 0},
		{"2025-03-30 03:30", true, local_time_seconds(2025, 3, 30, 3, 30, 0)},
	};
	for (const Case& c : cases) {
		// This marker can't be mistaken for a row's result and shows that a refused text leaves
		// the output untouched.
		int64 seconds = -12345;
		EXPECT_EQ(parse_local_date_time(c.text, &seconds), c.valid) << '"' << c.text << '"';
		if (c.valid)
			EXPECT_EQ(seconds, c.expected) << c.text;
		else
			EXPECT_EQ(seconds, -12345) << c.text;
	}
	EXPECT_FALSE(parse_local_date_time(nullptr, nullptr));
}

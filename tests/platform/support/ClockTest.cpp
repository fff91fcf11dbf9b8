#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "Clock.h"
#include "Diagnostics.h"
#include "Errors.h"
#include "TestEnvironment.h"

TEST(Clock, GuardPinsAndRestores)
{
	{
		ClockGuard guard(1000000000);
		EXPECT_EQ(real_time_clock(), 1000000000u);
		guard.Set(1000000060);
		EXPECT_EQ(real_time_clock(), 1000000060u);
	}
	EXPECT_FALSE(real_time_clock_is_overridden());
	EXPECT_NEAR(double(real_time_clock()), double(time(nullptr)), 2.0);
}

TEST(Environment, HomeAndZoneArePrivate)
{
	const char* home = getenv("HOME");
	ASSERT_NE(home, nullptr);
	EXPECT_EQ(std::string(home), testenv::Home());
	EXPECT_EQ(std::string(getenv("XDG_CONFIG_HOME")).rfind(testenv::Root(), 0), 0u);
	TzGuard zone("Europe/Berlin");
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

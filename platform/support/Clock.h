// The wall clock of the layer. Every reading of the current time in the
// programs goes through real_time_clock(), so tests can pin it.
#pragma once

#include "SupportDefs.h"

// Seconds since 1970-01-01 00:00 UTC.
uint32 real_time_clock();
// Microseconds since 1970-01-01 00:00 UTC.
bigtime_t real_time_clock_usecs();
// Microseconds of a monotonic clock; never pinned.
bigtime_t system_time();

// Seconds since the epoch of a local date and time (month 1-12) in the
// process's zone, daylight saving time decided by the zone; -1 when the C
// library cannot represent it (as mktime).
int64 local_time_seconds(int year, int month, int day, int hour, int minute, int second);

// The one reading of a local date and time typed by a user: "YYYY-MM-DD",
// optionally followed by a blank (or "T") and "HH:MM" or "HH:MM:SS"; month,
// day, hour, minute and second of one or two digits. Refuses any other form
// and every impossible value (month 13, February 30, 24:00, minute or second
// 60, a time the zone skips when its clock goes forward).
bool parse_local_date_time(const char* text, int64* seconds);

// Pins the clock of this process at a moment; it stands still until changed.
void set_real_time_clock_override(int64 secondsSinceEpoch);
// Lets the clock of this process run again from the real time.
void clear_real_time_clock_override();
bool real_time_clock_is_overridden();

// The environment variable AGENDO_CLOCK_START (seconds since the epoch), read
// when the process starts, starts its clock at that moment; from there it
// runs at the real pace. The process then writes the variable as
// "SECONDS@REAL" (REAL the real time in microseconds since the epoch at
// which its clock read SECONDS), the form in which a program it launches
// reads it: that program's clock goes on from the launcher's, not from
// SECONDS again.

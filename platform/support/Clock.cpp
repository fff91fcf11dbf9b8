/*
 * Gives the wall clock as the system's time plus a fixed offset, or as a pinned moment while an
 * override is set, and turns local dates into epoch seconds. real_time_clock() goes through
 * real_time_clock_usecs(), which looks at the override atomics first and otherwise adds
 * env_offset() to the real time. The offset is worked out once, during static initialization, and
 * does not change afterwards. The date functions rely on mktime and the process's zone; neither
 * the offset nor the override affects them.
 */
#include "Clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

// Tells whether sOverrideSeconds counts; clearing the override leaves the old seconds behind,
// unread.
std::atomic<bool> sOverridden{false};
std::atomic<int64> sOverrideSeconds{0};

int64 real_usecs()
{
	using namespace std::chrono;
	return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Offset, in microseconds, of the clock started by AGENDO_CLOCK_START:
// "SECONDS" starts it now, "SECONDS@REAL" says when it read SECONDS. The
// anchored form is written back for the programs this one launches.
int64 env_offset()
{
	// Being local to the function, these work even if another static initializer asks for the time
	// before sStartOffset is set.
	static std::once_flag once;
	static int64 offset = 0;
	std::call_once(once, [] {
		const char* start = getenv("AGENDO_CLOCK_START");
		if (!start || !*start)
			return;
		char* end = nullptr;
		const long long seconds = strtoll(start, &end, 10);
		if (end == start)
			return;
		long long anchor = 0;
		if (*end == '@') {
			const char* real = end + 1;
			anchor = strtoll(real, &end, 10);
			// Nothing may follow the anchor, and it must be positive. Each early return leaves the
			// offset at 0, so the clock then shows the real time.
			if (end == real || *end != '\0' || anchor <= 0)
				return;
		} else if (*end == '\0') {
			anchor = real_usecs();
			char text[64];
			snprintf(text, sizeof(text), "%lld@%lld", seconds, anchor);
			setenv("AGENDO_CLOCK_START", text, 1);
		} else
			return;
		// With "1000" read at real time 5000000, the offset is 1000000000 - 5000000 = 995000000;
		// two seconds later the clock gives 1002000000, which is 1002 seconds.
		offset = seconds * 1000000LL - anchor;
	});
	return offset;
}

// Read while the process starts, before it makes threads or launches
// anything.
[[maybe_unused]] const int64 sStartOffset = env_offset();

} // namespace

bigtime_t real_time_clock_usecs()
{
	if (sOverridden.load())
		return sOverrideSeconds.load() * 1000000LL;
	return real_usecs() + env_offset();
}

uint32 real_time_clock()
{
	return uint32(real_time_clock_usecs() / 1000000LL);
}

bigtime_t system_time()
{
	using namespace std::chrono;
	return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void set_real_time_clock_override(int64 secondsSinceEpoch)
{
	// The seconds go in before the flag, so a reader that sees the flag raised by this call also
	// finds its seconds.
	sOverrideSeconds.store(secondsSinceEpoch);
	sOverridden.store(true);
}

void clear_real_time_clock_override()
{
	sOverridden.store(false);
}

bool real_time_clock_is_overridden()
{
	return sOverridden.load();
}

namespace {

// Reads 1 to maxDigits digits at *text (max digits exactly when exact).
bool read_number(const char** text, int maxDigits, bool exact, int* value)
{
	int digits = 0;
	int number = 0;
	const char* t = *text;
	while (digits < maxDigits && *t >= '0' && *t <= '9') {
		number = number * 10 + (*t - '0');
		t++;
		digits++;
	}
	// A digit left over fails too: "123" with maxDigits 2 is refused, not read as 12. The caller's
	// pointer and value change only on success.
	if (digits == 0 || (exact && digits != maxDigits) || (*t >= '0' && *t <= '9'))
		return false;
	*text = t;
	*value = number;
	return true;
}

int days_in_month(int year, int month)
{
	static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
	bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
	return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

bool parse_local_date_time(const char* text, int64* seconds)
{
	if (!text)
		return false;
	const char* t = text;
	int year, month, day, hour = 0, minute = 0, second = 0;
	if (!read_number(&t, 4, true, &year) || *t++ != '-' || !read_number(&t, 2, false, &month)
		|| *t++ != '-' || !read_number(&t, 2, false, &day))
		return false;
	if (*t == ' ' || *t == 'T') {
		t++;
		if (!read_number(&t, 2, false, &hour) || *t++ != ':' || !read_number(&t, 2, false, &minute))
			return false;
		if (*t == ':') {
			t++;
			if (!read_number(&t, 2, false, &second))
				return false;
		}
	}
	// The month range has to be tested before days_in_month() uses the month as a table index.
	if (*t != '\0' || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)
		|| hour > 23 || minute > 59 || second > 59)
		return false;
	struct tm fields = {};
	fields.tm_year = year - 1900;
	fields.tm_mon = month - 1;
	fields.tm_mday = day;
	fields.tm_hour = hour;
	fields.tm_min = minute;
	fields.tm_sec = second;
	fields.tm_isdst = -1;
	time_t result = mktime(&fields);
	// mktime moves a skipped time (and tells -1 only by its fields).
	if (fields.tm_year != year - 1900 || fields.tm_mon != month - 1 || fields.tm_mday != day
		|| fields.tm_hour != hour || fields.tm_min != minute || fields.tm_sec != second)
		return false;
	*seconds = int64(result);
	return true;
}

// Does no checking of its own: mktime normalizes values out of range, so month 13 of 2024 becomes
// January 2025, which parse_local_date_time() would refuse.
int64 local_time_seconds(int year, int month, int day, int hour, int minute, int second)
{
	struct tm fields = {};
	fields.tm_year = year - 1900;
	fields.tm_mon = month - 1;
	fields.tm_mday = day;
	fields.tm_hour = hour;
	fields.tm_min = minute;
	fields.tm_sec = second;
	fields.tm_isdst = -1;
	return int64(mktime(&fields));
}

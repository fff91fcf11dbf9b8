#include "Clock.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

std::atomic<bool> sOverridden{false};
std::atomic<int64> sOverrideSeconds{0};

int64 real_usecs()
{
	using namespace std::chrono;
	return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Offset, in microseconds, of the clock started by AGENDO_CLOCK_START.
int64 env_offset()
{
	static std::once_flag once;
	static int64 offset = 0;
	std::call_once(once, [] {
		const char* start = getenv("AGENDO_CLOCK_START");
		if (!start || !*start)
			return;
		char* end = nullptr;
		long long seconds = strtoll(start, &end, 10);
		if (end && *end == '\0')
			offset = seconds * 1000000LL - real_usecs();
	});
	return offset;
}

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

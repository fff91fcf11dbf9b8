/*
 * Turns the text of a calendar date or date-time into seconds since the epoch, and such seconds
 * back into text. Read checks the fixed digit columns first, then picks a whole day, UTC, a zone's
 * wall time or local time, and its return value tells the caller which reading was used. UTC
 * values come from calendar arithmetic alone, while local ones depend on the process's time zone.
 */
#include "IcalTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "Clock.h"
#include "ContentLineReader.h"
#include "Diagnostics.h"
#include "ZoneDatabase.h"

namespace {

// Takes exactly count digits, so signs and blanks are refused; number stays untouched on failure.
bool Digits(std::string_view text, size_t from, size_t count, int* number)
{
	if (from + count > text.size())
		return false;
	int value = 0;
	for (size_t i = from; i < from + count; i++) {
		if (text[i] < '0' || text[i] > '9')
			return false;
		value = value * 10 + (text[i] - '0');
	}
	*number = value;
	return true;
}

} // namespace

int64 IcalTime::FromUtcFields(int year, int month, int day, int hour, int minute, int second)
{
	using namespace std::chrono;
	sys_days days = sys_days(std::chrono::year(year) / std::chrono::month(unsigned(month))
		/ std::chrono::day(unsigned(day)));
	// The clock fields are simply added: 1970-01-02 01:00:00 gives 1 * 86400 + 3600 = 90000.
	return int64(days.time_since_epoch().count()) * 86400 + hour * 3600 + minute * 60 + second;
}

IcalTime::Form IcalTime::Read(const ContentLine& line, int64* time)
{
	return Read(line.value, line.Param("TZID"), time);
}

IcalTime::Form IcalTime::Read(std::string_view value, const std::string* tzid, int64* time)
{
	// Trailing blanks would upset the exact length tests (8, 15 and 16) further down.
	while (!value.empty() && (value.back() == ' ' || value.back() == '\r'))
		value.remove_suffix(1);
	int year, month, day, hour = 0, minute = 0, second = 0;
	if (!Digits(value, 0, 4, &year) || !Digits(value, 4, 2, &month)
			|| !Digits(value, 6, 2, &day))
		return kNotATime;
	if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1900 || year > 2100)
		return kNotATime;
	if (value.size() == 8) {
		int64 local = local_time_seconds(year, month, day, 0, 0, 0);
		// -1 counts as a failed conversion, except on the one day whose seconds can lie at that
		// value.
		if (local == -1 && !(year == 1969 && month == 12 && day == 31))
			return kNotATime;
		*time = local;
		return kDate;
	}
	if (value.size() < 15 || (value[8] != 'T' && value[8] != 't')
			|| !Digits(value, 9, 2, &hour) || !Digits(value, 11, 2, &minute)
			|| !Digits(value, 13, 2, &second))
		return kNotATime;
	if (hour > 23 || minute > 59 || second > 60)
		return kNotATime;
	// Epoch seconds have no place for a leap second, so 23:59:60 is read as 23:59:59.
	if (second == 60)
		second = 59;
	bool utc = value.size() == 16 && (value[15] == 'Z' || value[15] == 'z');
	if (value.size() > 15 && !utc)
		return kNotATime;
	if (utc) {
		*time = FromUtcFields(year, month, day, hour, minute, second);
		return kUtc;
	}
	// A "Z" has already won over any TZID here. When the zone is unknown or the conversion fails,
	// the value is still read, but the form says so.
	if (tzid != nullptr && !tzid->empty()) {
		std::string zone;
		if (ZoneDatabase::Resolve(tzid->c_str(), &zone)
				&& ZoneDatabase::WallToUtc(zone, year, month, day, hour, minute, second, time))
			return kZoned;
		diagnostic("IcalTime: no zone \"%.64s\"; read as local time\n", tzid->c_str());
		*time = local_time_seconds(year, month, day, hour, minute, second);
		return kUnknownZone;
	}
	*time = local_time_seconds(year, month, day, hour, minute, second);
	return kFloating;
}

std::string IcalTime::UtcText(int64 time)
{
	using namespace std::chrono;
	sys_seconds moment{seconds(time)};
	// floor rounds down before the epoch too: -1 becomes 19691231T235959Z instead of a negative
	// clock time.
	sys_days days = floor<std::chrono::days>(moment);
	year_month_day date(days);
	hh_mm_ss<seconds> clock(moment - days);
	char text[32];
	snprintf(text, sizeof(text), "%04d%02u%02uT%02d%02d%02dZ", int(date.year()),
		unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
		int(clock.minutes().count()), int(clock.seconds().count()));
	return text;
}

std::string IcalTime::LocalText(int64 time)
{
	time_t value = time_t(time);
	struct tm fields;
	localtime_r(&value, &fields);
	char text[32];
	strftime(text, sizeof(text), "%Y%m%dT%H%M%S", &fields);
	return text;
}

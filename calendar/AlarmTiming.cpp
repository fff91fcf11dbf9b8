#include "AlarmTiming.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "Clock.h"
#include "Datum.h"
#include "Diagnostics.h"

const char* A_times[] = {"None", "PT5M", "PT10M", "PT15M", "PT30M", "PT1H", "PT2H", "PT3H",
	"PT6H", "PT1D", "PT2D", "Rule", "Error", nullptr};

namespace {

const int32 kLeads[12] = {0, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 86400, 172800, 0};

// Days since 1970-01-01 of a calendar date.
int64 DayNumber(int64 year, int64 month, int64 day)
{
	year -= month <= 2;
	int64 era = (year >= 0 ? year : year - 399) / 400;
	int64 yearOfEra = year - era * 400;
	int64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
	int64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
	return era * 146097 + dayOfEra - 719468;
}

} // namespace

int32 AlarmOffset(const char* alarm)
{
	if (alarm == nullptr)
		return 0;
	for (int i = 0; i < 12; i++) {
		if (strcmp(A_times[i], alarm) == 0)
			return kLeads[i];
	}
	return 0;
}

int32 CalendarDays(const Datum& from, const Datum& to)
{
	return int32(DayNumber(to.fYear, to.fMonth, to.fDay)
		- DayNumber(from.fYear, from.fMonth, from.fDay));
}

namespace {

// The classification of AlarmValue for the start begin; start is its text
// for the diagnostics (may be null).
int32 Classify(const Datum& begin, const char* start, const char* alarm, uint32* alarmSec,
	int32* dayCount)
{
	int32 lead = AlarmOffset(alarm);
	Datum now{int32(real_time_clock())};
	char moment[24];
	if (start == nullptr) {
		snprintf(moment, sizeof moment, "@%ld", long(begin.fTime));
		start = moment;
	}

	int32 days = CalendarDays(now, begin);
	int64 secs = int64(begin.fTime) - int64(now.fTime);

	if (days < 0) {
		diagnostic("AlarmValue: start '%s' lies on an earlier day: due\n", start);
		return ALARM_PASSED;
	}
	if (secs >= 259200) {
		if (alarmSec != nullptr)
			*alarmSec = uint32(lead);
		if (dayCount != nullptr)
			*dayCount = days;
		diagnostic("AlarmValue: start '%s' is %ld days ahead\n", start, long(days));
		return ALARM_LATER;
	}

	int32 d = begin.fSec - now.fSec;
	if (days > 1 && lead == 172800) {
		days -= 2;
		lead = 0;
	} else if (days > 0 && lead == 86400) {
		days -= 1;
		lead = 0;
	}
	d -= lead;
	// Borrow whole days until the rest is a time of day: a start early in its
	// day, two days ahead, with a lead reaching back past now's time of day
	// needs two borrows, and is still almost a day ahead.
	while (d < 0) {
		days -= 1;
		d += 86400;
	}
	if (alarmSec != nullptr)
		*alarmSec = uint32(begin.fSec - lead);
	if (dayCount != nullptr)
		*dayCount = days;

	int32 rest = d < 0 ? -d : d;
	diagnostic("AlarmValue: '%s' %s: %ld days and %s%02ld:%02ld:%02ld to the alarm\n",
		start, alarm != nullptr ? alarm : "", long(days), d < 0 ? "-" : "",
		long(rest / 3600), long(rest / 60 % 60), long(rest % 60));
	if (d < 0)
		return ALARM_PASSED;
	if (days < 0)
		return ALARM_PASSED;
	return days == 0 ? ALARM_TODAY : ALARM_LATER;
}

// The zone's offset from UTC at a moment.
long OffsetAt(int64 moment)
{
	time_t value = time_t(moment);
	struct tm fields;
	localtime_r(&value, &fields);
	return fields.tm_gmtoff;
}

} // namespace

int32 AlarmValue(const char* start, const char* alarm, uint32* alarmSec, int32* dayCount)
{
	if (alarm != nullptr && strcmp(alarm, "None") == 0)
		return ALARM_NONE;
	Datum begin(start != nullptr ? start : "");
	return Classify(begin, start, alarm, alarmSec, dayCount);
}

int32 AlarmValueAt(int32 when, int style, const char* alarm, uint32* alarmSec, int32* dayCount)
{
	if (alarm != nullptr && strcmp(alarm, "None") == 0)
		return ALARM_NONE;
	// The text of a moment reads back as the same moment (its seconds
	// dropped for style 1) wherever the zone keeps one offset for two days
	// around it. Near a change of offset the text decides, as it always did.
	const int64 kSteady = 2 * 86400;
	time_t value = when;
	struct tm fields;
	localtime_r(&value, &fields);
	if ((style != 0 && style != 1) || OffsetAt(int64(when) - kSteady) != fields.tm_gmtoff
		|| OffsetAt(int64(when) + kSteady) != fields.tm_gmtoff) {
		std::string text(Datum(when).Styled(style));
		return AlarmValue(text.c_str(), alarm, alarmSec, dayCount);
	}
	Datum begin(style == 1 ? when - fields.tm_sec : when);
	return Classify(begin, nullptr, alarm, alarmSec, dayCount);
}

// Alarm choices and the classification of an alarm against the current time.
#pragma once

#include "SupportDefs.h"

class Datum;

// "None", "PT5M" ... "PT2D", "Rule", "Error" and a null end.
extern const char* A_times[];

enum {
	ALARM_NONE = 0,		// no alarm
	ALARM_TODAY = 1,	// now or less than 24 hours ahead
	ALARM_LATER = 2,	// 24 hours or more ahead
	ALARM_PASSED = 3	// due
};

// Lead time in seconds of an alarm text (rows 0-11 of A_times); 0 otherwise.
int32 AlarmOffset(const char* alarm);

// Calendar days from the day of 'from' to the day of 'to' (negative when
// 'to' lies on an earlier day), across any number of years.
int32 CalendarDays(const Datum& from, const Datum& to);

// Classifies the alarm of an event whose start (or next rule occurrence) is
// the date text 'start' in the current date order. 'alarmSec' receives the
// alarm's time of day in seconds, 'days' the days from today to the alarm;
// either may be null, and each keeps the caller's preset where unset.
int32 AlarmValue(const char* start, const char* alarm, uint32* alarmSec, int32* days);

// AlarmValue for the start 'when' (a time value), with the result of the
// date text Datum(when).Styled(style) (style 0 or 1, date order 0) without
// writing and reading the text where the zone keeps one offset around it;
// elsewhere through the text.
int32 AlarmValueAt(int32 when, int style, const char* alarm, uint32* alarmSec, int32* days);

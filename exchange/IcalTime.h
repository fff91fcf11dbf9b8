// DATE and DATE-TIME values of iCalendar and their time values.
#pragma once

#include <string>
#include <string_view>

#include "SupportDefs.h"

struct ContentLine;

class IcalTime {
public:
	enum Form {
		kNotATime = 0,
		kUtc,		// "20260329T010000Z"
		kZoned,		// with a TZID the zone database knows
		kFloating,	// neither: local time
		kUnknownZone,	// a TZID that names no zone: read as local time
		kDate		// "20260329": that day at 00:00 local time
	};

	// The moment a property's value stands for, as seconds since the epoch.
	static Form Read(const ContentLine& line, int64* time);
	static Form Read(std::string_view value, const std::string* tzid, int64* time);

	// Seconds since the epoch of a UTC date and time (month 1-12).
	static int64 FromUtcFields(int year, int month, int day, int hour, int minute, int second);
	// "YYYYMMDDTHHMMSSZ" of a moment.
	static std::string UtcText(int64 time);
	// "YYYYMMDDTHHMMSS" of a moment's local wall time.
	static std::string LocalText(int64 time);
};

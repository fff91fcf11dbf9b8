// The zone database of the system (the compiled tz files), read through Qt:
// zone names, conversions of a zone's wall time to UTC and back, and the
// transitions of a zone. No zone rule is kept here.
#pragma once

#include <string>
#include <vector>

#include "SupportDefs.h"

struct zone_transition {
	int64 at;			// seconds since the epoch, UTC
	int32 offsetBefore;	// seconds east of UTC before the change
	int32 offsetAfter;	// and after it
	bool daylight;		// daylight saving time after the change
	std::string abbreviation;	// "CEST", or empty
};

class ZoneDatabase {
public:
	// The database name for a zone text as calendars write it: a database
	// name ("Europe/Berlin"), a Windows name ("W. Europe Standard Time"), or
	// a database name behind a path prefix ("/example.org/2005_1/Europe/Berlin").
	// False when the text names no zone.
	static bool Resolve(const char* text, std::string* zone);

	// The database name of the process's zone (TZ, else the system's); empty
	// when TZ holds no database name (a POSIX rule text, say).
	static std::string LocalZone();

	// UTC seconds of a wall time (month 1-12) in a zone; a time in a gap
	// moves forward by the gap, as the database decides. False when the zone
	// or the date is not valid.
	static bool WallToUtc(const std::string& zone, int year, int month, int day, int hour,
		int minute, int second, int64* utc);

	// Seconds east of UTC of a zone at a moment.
	static int32 OffsetAt(const std::string& zone, int64 utc);

	// The zone's changes of offset in [from, to), oldest first.
	static void Transitions(const std::string& zone, int64 from, int64 to,
		std::vector<zone_transition>* transitions);
};

// The iCalendar text of one event, and the writing of an export file from
// the export save panel's message.
#pragma once

#include <string>

#include "SupportDefs.h"

class BMessage;
class EventFields;

class IcsExport {
public:
	// The calendar text of the event: single events with UTC times, rule
	// events at their local wall time (a TZID with its VTIMEZONE, or a
	// floating time when the zone is not a database zone) and an RRULE;
	// escaped, folded, with a UID and a DTSTAMP.
	static std::string Compose(const EventFields& event);

	// Writes "savetext" of a '4exp' message into the file "name" of the
	// folder "directory". On failure returns false with the alert's text and
	// button.
	static bool Write(const BMessage* message, std::string* alertText,
		std::string* alertButton);
};

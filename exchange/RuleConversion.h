// Rule texts of the four kinds ("YM1 6 12 D1 24 18:00  #", "MD 0 2 D1 MO
// 09:30  #", "W1 MO WE FR 08:15  #", "D1 07:00  #") and the iCalendar RRULE
// values with the same occurrences.
#pragma once

#include <string>
#include <string_view>

#include "SupportDefs.h"

class RuleConversion {
public:
	// The RRULE value of a rule text, with BYHOUR and BYMINUTE for its time;
	// empty when the text lists nothing a rule can repeat on.
	static std::string ToRRule(const char* rule);

	// Whether a moment (local time) is one of the rule's occurrences: a
	// listed day at the rule's time, to the second.
	static bool IsOccurrence(const char* rule, int64 moment);

	// The rule text of an RRULE value; empty when the RRULE is none of the
	// four kinds. Parts the RRULE leaves out (the month, the day, the
	// weekday, the time) come from the local start.
	static std::string FromRRule(std::string_view rrule, int64 start);
};

// The sections of a recurrence rule text as the next-occurrence scan reads
// them, before any reader adjusts their case.
#pragma once

#include <string>

#include "SupportDefs.h"

struct RuleSections {
	int32 kind = 0;	// RULE_YEARLY also when the text has no marker
	int hour = 0;
	int minute = 0;
	std::string days;	// as written ("MO WE", "24")
	std::string months;	// " 6 12 "
	std::string occurrences;	// " 0 2 "
};

// Reads the kind, the time (five characters from two before the first
// colon), the days (after the first "D1", else the first "W1", up to two
// characters before the next colon or up to the first "#"), the months
// (between "YM1" and "D1") and the occurrences (between "MD" and "D1").
RuleSections ReadRuleSections(const std::string& text);

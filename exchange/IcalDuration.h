// Durations of iCalendar ("-PT15M", "P1DT2H", "-P0DT0H30M0S", "P2W").
#pragma once

#include <string>
#include <string_view>

#include "SupportDefs.h"

class IcalDuration {
public:
	// Signed seconds of a duration; false when the text is not one.
	static bool Parse(std::string_view text, int64* seconds);
	// The shortest text of a duration: "-PT15M", "-P1D", "PT0S".
	static std::string Format(int64 seconds);
};

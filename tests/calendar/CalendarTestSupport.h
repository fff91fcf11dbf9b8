// Helpers of the calendar tests: the date order held for a scope, and the
// label store reset to the built-in table.
#pragma once

#include <string>

#include "Datum.h"
#include "SupportDefs.h"

// Sets Datum::fDFormat for the scope. A value is kept alive meanwhile, so
// new values do not reload the order from the setting.
class DateOrderScope {
public:
	explicit DateOrderScope(int32 order);
	~DateOrderScope();

private:
	Datum fAnchor;
	int32 fPrevious;
};

// Fills the process label store with the built-in table (no dictionary).
void ResetLabels();

// A local date and time as compact text, "YYYYMMDDTHHMMSS".
std::string CompactText(int year, int month, int day, int hour, int minute, int second = 0);

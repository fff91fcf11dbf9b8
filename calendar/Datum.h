// A point in time with its local calendar fields and numbered display texts,
// and the calendar helpers that go with it.
#pragma once

#include <ctime>

#include "SupportDefs.h"

class Datum {
public:
	// From a time value (seconds since 1970-01-01 00:00 UTC).
	Datum(int32 time, bool verbose = false);
	// From a date text in the current date order (fDFormat); texts shorter
	// than 8 characters stand for the current moment.
	Datum(const char* text, bool verbose = false);
	Datum(const Datum& other);
	~Datum();

	Datum& operator=(const Datum&) = delete;

	// The moment as display text in a numbered style; the text lives in one
	// buffer shared by all values and stays valid until the next call.
	const char* Styled(int style) const;
	void PrintToStream() const;

	int32 fTime;
	int32 fYDay;	// 1-366
	int32 fWDay;	// 0 = Sunday
	int32 fSec;	// seconds since local midnight
	int32 fxDay;	// year * 1000 + fYDay
	int32 fYear;
	int32 fMonth;	// 1-12
	int32 fDay;	// 1-31
	int32 fHour;
	int32 fMinute;
	int32 fWeek;	// (fDay - 1) / 7
	struct tm fTm;

	// Number of values that currently exist.
	static int32 datumC;
	// Date order: 0 year-month-day, 1 month-day-year, 2 day-month-year.
	static int32 fDFormat;

private:
	void SetFrom(int32 time, bool verbose);
};

// The user's date order: "time_format" of "Agendo/Vigilo_settings" in the
// user settings folder; 0 when missing.
int32 GetGlobalDateFormat();

// The current local time as text in a date order (0, 1 or 2), with or
// without seconds; one shared buffer, valid until the next call.
const char* getNow(bool withSeconds, int32 order);

bool isSchaltjahr(int year);
// Days of a month counted from 0 = January; months outside 0-11 move the year.
int TagePerMonat(int month, int year);
// Calendar days from the first value's day to the second's (same or next year).
int32 FutureDays(const Datum* from, const Datum* to);
// Seconds of the day written as HHMMSS after the first capital T.
int32 TimeInSek(const char* text);

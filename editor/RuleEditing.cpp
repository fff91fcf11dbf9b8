/*
 * Rule texts are read by plain text search and never turned into a parsed form. The readers cut a
 * section out between two markers and look for one item in it, and ComposeRule joins marker, list,
 * day and time back into the layout they search. Nothing is kept between calls, so order does not
 * matter, but rule and text pointers are used without a null test and must be valid.
 */
#include "RuleEditing.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Clock.h"
#include "Datum.h"
#include "RecurrenceRules.h"

namespace {

// The text between the first 'from' and the first 'to' after it; empty when
// either is missing.
BString Between(const char* rule, const char* from, const char* to)
{
	const char* start = strstr(rule, from);
	if (start == nullptr)
		return BString();
	start += strlen(from);
	const char* end = strstr(start, to);
	if (end == nullptr)
		return BString();
	return BString(start, int32(end - start));
}

// The blanks in the needle keep 1 from matching inside 11 or 12, so the first and last number of a
// section need a blank on their outer side too.
bool HasBlankedNumber(const BString& section, int32 number)
{
	char needle[16];
	snprintf(needle, sizeof(needle), " %d ", int(number));
	return section.FindFirst(needle) >= 0;
}

// Reads a decimal number at text, skipping leading blanks; 0 when none.
int32 NumberAt(const char* text)
{
	while (*text == ' ')
		text++;
	return int32(strtol(text, nullptr, 10));
}

} // namespace

const char* RuleEditMarker(int32 kind)
{
	switch (kind) {
		case RULE_EDIT_YEARLY: return "YM1";
		case RULE_EDIT_MONTHLY: return "MD";
		case RULE_EDIT_WEEKLY: return "W1";
		case RULE_EDIT_DAILY: return "D1";
	}
	return nullptr;
}

bool RuleListsMonth(const char* rule, int32 month)
{
	return HasBlankedNumber(Between(rule, "M1", "D1"), month);
}

bool RuleListsOccurrence(const char* rule, int32 occurrence)
{
	return HasBlankedNumber(Between(rule, "MD", "D1"), occurrence);
}

bool RuleListsWeekday(const char* rule, int32 weekday)
{
	// The length test keeps rule + 2 below from pointing past the end of the text.
	if (weekday < 0 || weekday > 6 || strlen(rule) < 2)
		return false;
	return BString(rule + 2).IFindFirst(S_DAYS[weekday]) >= 0;
}

BString RuleDaysSection(const char* rule)
{
	const char* start = strstr(rule, "D1");
	if (start == nullptr)
		start = strstr(rule, "W1");
	if (start == nullptr)
		return BString();
	start += 2;
	const char* colon = strchr(start, ':');
	const char* end = nullptr;
	// The two characters before the colon are the hours and stay out: "D1 15 09:30 #" gives " 15
	// ". With the colon closer to the marker than that, the section is empty instead of getting a
	// negative length.
	if (colon != nullptr)
		end = colon - 2 < start ? start : colon - 2;
	else
		end = strchr(start, '#');
	if (end == nullptr)
		end = start + strlen(start);
	return BString(start, int32(end - start));
}

int32 RuleDayItem(const char* rule, bool weekdays)
{
	BString section = RuleDaysSection(rule);
	if (weekdays) {
		if (section.Length() < 2)
			return 0;
		BString rest(section.String() + 1);
		// When several weekdays are named, the lowest index wins, not the first in the text.
		for (int32 day = 0; day < 7; day++)
			if (rest.IFindFirst(S_DAYS[day]) >= 0)
				return day + 1;
		return 0;
	}
	for (int32 day = 1; day <= 31; day++)
		if (HasBlankedNumber(section, day))
			return day;
	return 0;
}

BString RuleTimeText(const char* rule, const Datum& formStart)
{
	const char* colon = strchr(rule, ':');
	if (colon != nullptr && colon - rule >= 3)
		return BString(colon - 2, 5);
	BString text;
	text.SetToFormat("%02d:%02d", int(formStart.fHour), int(formStart.fMinute));
	return text;
}

BString NormaliseRuleTime(const char* text)
{
	int32 hours = NumberAt(text);
	const char* colon = strchr(text, ':');
	int32 minutes = 0;
	// Without a colon the minutes are taken from offset 3, so "09.30" still gives 9 and 30.
	if (colon != nullptr)
		minutes = NumberAt(colon + 1);
	else if (strlen(text) > 3)
		minutes = NumberAt(text + 3);

	Datum now{int32(real_time_clock())};
	// Today supplies the date, and -1 lets mktime work out summer time. mktime also carries excess
	// values over: 25:70 becomes 02:10 of the next day.
	struct tm moment = now.fTm;
	moment.tm_hour = int(hours);
	moment.tm_min = int(minutes);
	moment.tm_sec = 0;
	moment.tm_isdst = -1;
	Datum at(int32(mktime(&moment)));
	return BString(at.Styled(12));
}

BString ComposeRule(int32 kind, const char* marker, const char* list, const char* day,
	const char* time)
{
	BString listPart(list);
	if (listPart.Length() < 2 && kind != RULE_EDIT_DAILY)
		listPart = " 1 ";
	BString rule(marker);
	// Marker "YM1", list " 3 ", day " 15 " and time "09:30" give "YM1 3  D1 15 09:30 #", in which
	// the readers above find month 3 and day 15 again.
	rule << listPart;
	if (!listPart.IsEmpty() && day[0] != '\0')
		rule << " D1";
	rule << day << time << " #";
	return rule;
}

bool StepRuleTime(BString* text, int32 selectionStart, int32 selectionEnd, float delta)
{
	if (selectionEnd - selectionStart != 2 || selectionEnd > text->Length())
		return false;
	int32 limit;
	if (selectionStart == 0)
		limit = 23;
	else if (selectionStart == 3)
		limit = 59;
	else
		return false;
	if (delta <= 0.1f && delta >= -0.1f)
		return false;

	char digits[3] = {text->String()[selectionStart], text->String()[selectionStart + 1], 0};
	long value = strtol(digits, nullptr, 10);
	// One step past an end wraps: hours 23 go up to 00, minutes 00 go down to 59. Two characters
	// that are not digits count as 0.
	value += delta > 0.1f ? -1 : 1;
	if (value < 0)
		value = limit;
	else if (value > limit)
		value = 0;
	char replacement[8];
	snprintf(replacement, sizeof(replacement), "%02ld", value);
	BString result(*text);
	result.Remove(selectionStart, 2);
	result.Insert(replacement, selectionStart);
	*text = result;
	return true;
}

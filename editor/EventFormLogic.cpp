/*
 * Holds the event form's rules apart from its views: alarm state, flag letters, stepping through a
 * date text, and splitting or joining small texts. The functions keep no state between calls and
 * work on their arguments and shared tables.
 */
#include "EventFormLogic.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AlarmTiming.h"
#include "Datum.h"
#include "LabelTable.h"

int32 AlarmVInSec(const char* choice)
{
	// Rows 0 ("None") and 11 ("Rule") of the lead table are 0, like every
	// other text.
	return AlarmOffset(choice);
}

// Returns 0 for no alarm, 4 for the choice matching label 34, 3 for passed, 2 for a day or more
// ahead and 1 for less. At 10:00, a start at 01:00 tomorrow with "PT2H" leaves -39600 seconds;
// borrowing the day gives 46800, or 13 hours, and the result 1.
int32 IsAlarmAktiv(const char* choice, const Datum& now, const Datum& start)
{
	if (strcmp(choice, "None") == 0)
		return 0;
	if (strcmp(choice, eLabel[34]) == 0)
		return 4;
	int32 lead = AlarmVInSec(choice);
	int32 days = CalendarDays(now, start);
	if (days < 0)
		return 3;
	int32 seconds = start.fSec - now.fSec;
	if (days >= 2 && lead == 172800) {
		days -= 2;
		lead = 0;
	} else if (days >= 1 && lead == 86400) {
		days -= 1;
		lead = 0;
	}
	seconds -= lead;
	if (seconds < 0) {
		days -= 1;
		seconds += 86400;
	}
	if (seconds < 0 || days < 0)
		return 3;
	return days > 0 ? 2 : 1;
}

void UpdateExtendedFlags(BString* flags, bool url, bool attendee)
{
	if (url)
		flags->ReplaceAll('u', 'U');
	else
		flags->ReplaceAll('U', 'u');
	if (attendee)
		flags->ReplaceAll('m', 'M');
	else
		flags->ReplaceAll('M', 'm');
}

// Maps a text position to 1 year, 2 month, 3 day, 4 hour or 5 minute, and 0 for none. In
// "2024.06.12 18:00" the month starts at 5; in the other orders the year starts at 6.
int32 DateTextPart(int32 order, int32 offset)
{
	switch (offset) {
		case 0: return order == 1 ? 2 : order == 2 ? 3 : 1;
		case 3: return order == 1 ? 3 : order == 2 ? 2 : 0;
		case 5: return order == 0 ? 2 : 0;
		case 6: return order == 0 ? 0 : 1;
		case 8: return order == 0 ? 3 : 0;
		case 11: return 4;
		case 14: return 5;
	}
	return 0;
}

bool StepDateText(BString* text, int32 order, int32 selectionStart, int32 selectionLength,
	float delta)
{
	if (selectionLength != 2 && selectionLength != 4)
		return false;
	if (selectionStart < 0 || selectionStart + selectionLength > text->Length())
		return false;
	// Indexed by the part number; entry 0 is never reached.
	static const long kLow[] = {0, 1970, 1, 1, 0, 0};
	static const long kHigh[] = {0, 2037, 12, 31, 23, 59};
	int32 part = DateTextPart(order, selectionStart);
	if (part == 0)
		return false;
	if (delta <= 0.1f && delta >= -0.1f)
		return false;

	char digits[8] = {0};
	memcpy(digits, text->String() + selectionStart, size_t(selectionLength));
	long value = strtol(digits, nullptr, 10);
	value += delta > 0.1f ? -1 : 1;
	// Wraps within the field without carrying: minute 59 steps to 00 and the hour stays.
	if (value < kLow[part])
		value = kHigh[part];
	else if (value > kHigh[part])
		value = kLow[part];
	char replacement[24];
	snprintf(replacement, sizeof(replacement), "%02ld", value);
	BString result(*text);
	result.Remove(selectionStart, selectionLength);
	result.Insert(BString(replacement, selectionLength).String(), selectionStart);
	*text = result;
	return true;
}

std::vector<BString> MenuPieces(const char* text)
{
	std::vector<BString> pieces;
	const char* start = text;
	while (true) {
		const char* comma = strchr(start, ',');
		int32 length = comma != nullptr ? int32(comma - start) : int32(strlen(start));
		// Empty pieces are dropped: "Cut, Copy,,Paste" gives three.
		if (length > 0)
			pieces.push_back(BString(start, length));
		if (comma == nullptr)
			break;
		start = comma + 1;
		while (*start == ' ')
			start++;
	}
	return pieces;
}

BString DailyRuleStart(const char* startText, const char* rule)
{
	// Joins the date and its space to the rule's time: "2024.06.12 " and "D1 07:00  #" give
	// "2024.06.12 07:00".
	BString start(startText, 11);
	if (strlen(rule) > 3)
		start.Append(rule + 3, 5);
	return start;
}

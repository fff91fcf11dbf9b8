// The event form's calculations, without controls: the alarm state of an
// event while it is edited, the extension flags, the wheel on a date text,
// the pieces of the Group and Categorie menus and the start of a daily rule.
#pragma once

#include <vector>

#include "AlarmTiming.h"
#include "BString.h"
#include "SupportDefs.h"

class Datum;

// Lead in seconds of an alarm choice by its place in A_times (1-10); 0 for
// "None", "Rule" and every other text.
int32 AlarmVInSec(const char* choice);

// The alarm state of the form: 0 no alarm, 1 later today, 2 a later day,
// 3 passed, 4 the alarm follows the rule.
int32 IsAlarmAktiv(const char* choice, const Datum& now, const Datum& start);

// The extension flags after the URL and attendee tests: every "u" becomes
// "U" with a link (and back without), every "m" "M" with attendees.
void UpdateExtendedFlags(BString* flags, bool url, bool attendee);

// The part of a date text that the wheel changes at an offset, by date
// order: 1 year, 2 month, 3 day, 4 hour, 5 minute; 0 for other offsets.
int32 DateTextPart(int32 order, int32 offset);
// The wheel on a date text: the selection (2 or 4 characters) names a part
// by its offset; a delta above 0.1 lowers and one below -0.1 raises the
// number, wrapping within its range (year 1970-2037, month 1-12, day 1-31,
// hour 0-23, minute 0-59). False when nothing changes.
bool StepDateText(BString* text, int32 order, int32 selectionStart, int32 selectionLength,
	float delta);

// The menu pieces of a Group or Categorie text: split at every ",", the
// blanks after each comma skipped, empty pieces left out.
std::vector<BString> MenuPieces(const char* text);

// The Start text for a daily rule: the first 11 characters of the start
// text followed by the rule's time of day (the 5 characters at offset 3).
BString DailyRuleStart(const char* startText, const char* rule);

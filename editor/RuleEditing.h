// The rule editor's reading and writing of rule texts, without controls:
// which months, occurrences, weekdays and day a rule names, its time of
// day, and the rule text built from the choices.
#pragma once

#include "BString.h"
#include "SupportDefs.h"

class Datum;

// Kinds of the rule editor: the rule kinds of the rule texts plus one.
enum {
	RULE_EDIT_YEARLY = 1,
	RULE_EDIT_MONTHLY = 2,
	RULE_EDIT_WEEKLY = 3,
	RULE_EDIT_DAILY = 4
};

// The kind marker of an editor kind ("YM1", "MD", "W1", "D1"); null for others.
const char* RuleEditMarker(int32 kind);

// Month m (1-12) stands with a blank on each side between "M1" and "D1".
bool RuleListsMonth(const char* rule, int32 month);
// Occurrence k (0-4) stands with a blank on each side between "MD" and "D1".
bool RuleListsOccurrence(const char* rule, int32 occurrence);
// The weekday's code (0 = Sunday) stands in the rule after its first two
// characters, in any case.
bool RuleListsWeekday(const char* rule, int32 weekday);

// The days section: the text after the first "D1" (else after the first
// "W1") up to 2 characters before the next ":" (else up to the first "#").
BString RuleDaysSection(const char* rule);
// The item (1-31, or 1-7 for Sunday to Saturday) of the day menu that the
// days section names; 0 when it names none.
int32 RuleDayItem(const char* rule, bool weekdays);

// The time field's first text: the 5 characters starting 2 before the
// first ":" when that stands at position 3 or later, otherwise the form
// start's time as "HH:MM".
BString RuleTimeText(const char* rule, const Datum& formStart);
// A typed time (hours, ":" and minutes; what cannot be read counts 0) as
// display style 12 of today at that time: "HH:MM ".
BString NormaliseRuleTime(const char* text);

// The rule text: the marker, the list (" 1 " when it is shorter than 2
// characters and the kind is not daily), " D1" when both list and day are
// given, the day, the time part and " #".
BString ComposeRule(int32 kind, const char* marker, const char* list, const char* day,
	const char* time);

// The wheel on the time field: with exactly the hours (offset 0) or the
// minutes (offset 3) selected, a delta above 0.1 lowers and one below -0.1
// raises the number, wrapping within 0-23 or 0-59. False when nothing
// changes.
bool StepRuleTime(BString* text, int32 selectionStart, int32 selectionEnd, float delta);

// Recurrence rule texts ("YM1 6 12 D1 24 18:00  #", "MD 0 2 D1 MO 09:30  #",
// "W1 MO WE FR 08:15  #", "D1 07:00  #") and their next occurrence.
#pragma once

#include "SupportDefs.h"

// Weekday codes, Sunday first, two fillers and a null end.
extern const char* S_DAYS[];

// Rule kinds, by the marker at the start of the text.
enum {
	RULE_YEARLY = 0,	// "YM1"
	RULE_MONTHLY = 1,	// "MD"
	RULE_WEEKLY = 2,	// "W1"
	RULE_DAILY = 3		// "D1"
};

// The kind of a rule text by its marker; -1 when it starts with none of them.
int32 RuleKind(const char* rule);

// The next occurrence of the rule after the current moment, at the rule's
// time of day in local time. The value is shared by all calls and valid
// until the next one. It is 0 when the rule has no occurrence within its
// scan or the text is too short to be a rule.
int32* GetNextRuleAlert(const char* rule);

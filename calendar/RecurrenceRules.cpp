/*
 * Finds the next occurrence of a rule by walking the local calendar forward from a start day that
 * depends on the rule's kind. ReadRule prepares the sections from ReadRuleSections for comparison,
 * and GetNextRuleAlert turns each step into a Datum and tests it. The first match wins, and its
 * time goes into one static value whose address is returned, so a caller reads it before the next
 * call.
 */
#include "RecurrenceRules.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "Clock.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "RuleSections.h"

const char* S_DAYS[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA", "er", "er", nullptr};

namespace {

int32 sNextRuleAlert = 0;

// The fields of a rule text as the next-occurrence scan reads them.
struct RuleFields {
	int32 kind;
	int hour;
	int minute;
	std::string days;	// capitalised words ("Mo We")
	std::string months;	// " 6 12 "
	std::string occurrences;	// " 0 2 "
	int dayOfMonth;
};

void ReadRule(const std::string& text, RuleFields& rule)
{
	RuleSections sections = ReadRuleSections(text);
	rule.kind = sections.kind;
	rule.hour = sections.hour;
	rule.minute = sections.minute;
	rule.days = sections.days;
	rule.months = sections.months;
	rule.occurrences = sections.occurrences;

	// Turns "MO WE" into "Mo We", the spelling WeekdayListed compares with. Only a space starts a
	// new word.
	bool wordStart = true;
	for (char& c : rule.days) {
		if (c == ' ') {
			wordStart = true;
			continue;
		}
		c = wordStart ? char(toupper((unsigned char)c)) : char(tolower((unsigned char)c));
		wordStart = false;
	}
	// Stays 0 when the section has no digit. No candidate has day 0, so a yearly rule without a
	// day finds nothing.
	rule.dayOfMonth = 0;
	size_t digit = rule.days.find_first_of("0123456789");
	if (digit != std::string::npos)
		rule.dayOfMonth = atoi(rule.days.c_str() + digit);
}

// The spaces around the number keep month 1 from matching inside " 12 ", so the section must keep
// its outer spaces.
bool MonthListed(const RuleFields& rule, int month)
{
	std::string needle = " " + std::to_string(month) + " ";
	return rule.months.find(needle) != std::string::npos;
}

bool WeekdayListed(const RuleFields& rule, const Datum& day)
{
	std::string code = day.Styled(10);
	// An empty code would be found in any text, hence the first test.
	return !code.empty() && rule.days.find(code) != std::string::npos;
}

} // namespace

int32 RuleKind(const char* rule)
{
	if (rule == nullptr)
		return -1;
	if (strncmp(rule, "YM1", 3) == 0)
		return RULE_YEARLY;
	if (strncmp(rule, "MD", 2) == 0)
		return RULE_MONTHLY;
	if (strncmp(rule, "W1", 2) == 0)
		return RULE_WEEKLY;
	if (strncmp(rule, "D1", 2) == 0)
		return RULE_DAILY;
	return -1;
}

int32* GetNextRuleAlert(const char* ruleText)
{
	// A text too short to be a rule, or a rule without an occurrence in its
	// scan, gives 0 rather than the result of an earlier call.
	sNextRuleAlert = 0;
	if (ruleText == nullptr || strlen(ruleText) <= 4)
		return &sNextRuleAlert;

	RuleFields rule;
	ReadRule(ruleText, rule);

	Datum now{int32(real_time_clock())};
	struct tm day = now.fTm;
	int steps;
	switch (rule.kind) {
		case RULE_MONTHLY:
			// Starts on the first of the current month, because earlier matching weekdays must be
			// counted even though they are no longer eligible. 63 steps cover this month and the
			// next.
			day.tm_mday = 0;
			steps = 63;
			break;
		case RULE_WEEKLY:
			// The first step already moves to tomorrow, so today is never a candidate and no
			// comparison with now is needed.
			steps = 15;
			break;
		case RULE_DAILY:
			day.tm_mday -= 1;
			steps = 10;
			break;
		default:
			day.tm_mday = 0;
			steps = 380;
			break;
	}

	int counter = 0;
	int lastMonth = 0;
	int lastYear = now.fYear;
	for (int step = 0; step < steps; step++) {
		day.tm_mday += 1;
		day.tm_hour = rule.hour;
		day.tm_min = rule.minute;
		day.tm_sec = 0;
		// mktime writes this flag back. Left over from a summer day, it would shift the hour of a
		// winter day.
		day.tm_isdst = -1;
		time_t value = mktime(&day);
		Datum candidate{int32(value)};
		// mktime may have moved the hour out of a gap of the clock; the day is
		// what the next step builds on.
		bool found = false;
		switch (rule.kind) {
			case RULE_MONTHLY:
				if (WeekdayListed(rule, candidate)) {
					// The counter is 0 at the first listed weekday of a month, so " 0 2 " means
					// the first and third. With several weekdays listed it counts them together.
					// The year test covers the step from December to January.
					if (candidate.fMonth > lastMonth || candidate.fYear > lastYear) {
						counter = 0;
						lastMonth = candidate.fMonth;
						lastYear = candidate.fYear;
					} else
						counter++;
					if (counter <= 9
						&& rule.occurrences.find(char('0' + counter)) != std::string::npos
						&& candidate.fxDay > now.fxDay)
						found = true;
				}
				break;
			case RULE_WEEKLY:
				found = WeekdayListed(rule, candidate);
				break;
			case RULE_DAILY:
				found = candidate.fxDay > now.fxDay
					|| (candidate.fxDay == now.fxDay && candidate.fSec >= now.fSec);
				break;
			default:
				// On the first of an unlisted month the day jumps to the 28th, so the next step
				// lands on the 29th or on 1 March. No first of a month is skipped, and few steps
				// are spent.
				if (MonthListed(rule, candidate.fMonth)) {
					if (candidate.fDay == rule.dayOfMonth && candidate.fxDay > now.fxDay)
						found = true;
				} else if (candidate.fDay == 1)
					day.tm_mday += 27;
				break;
		}
		if (found) {
			if (diagnostics_enabled()) {
				diagnostic("GetNextRuleAlert: '%s' -> %04ld-%02ld-%02ld %02ld:%02ld after %d steps\n",
					ruleText, long(candidate.fYear), long(candidate.fMonth), long(candidate.fDay),
					long(candidate.fHour), long(candidate.fMinute), step + 1);
			}
			sNextRuleAlert = candidate.fTime;
			return &sNextRuleAlert;
		}
	}
	diagnostic("GetNextRuleAlert: '%s' has no occurrence within %d steps\n", ruleText, steps);
	return &sNextRuleAlert;
}

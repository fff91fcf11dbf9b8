/*
 * Cuts a rule text into sections by searching for its markers, leaving a section at its default
 * when a marker is missing.
 */
#include "RuleSections.h"

#include <cstdlib>

#include "RecurrenceRules.h"

namespace {

// Missing or reversed bounds give an empty text, so callers need not check the order of the
// markers.
std::string Between(const std::string& text, size_t from, size_t to)
{
	if (from == std::string::npos || from >= text.size() || to <= from)
		return std::string();
	return text.substr(from, to - from);
}

} // namespace

RuleSections ReadRuleSections(const std::string& text)
{
	RuleSections rule;
	rule.kind = RuleKind(text.c_str());
	if (rule.kind < 0)
		rule.kind = RULE_YEARLY;

	size_t colon = text.find(':');
	// A one-digit hour works too, as atoi skips the space in " 7:00".
	if (colon != std::string::npos && colon >= 2) {
		std::string time = text.substr(colon - 2, 5);
		rule.hour = atoi(time.c_str());
		rule.minute = time.size() > 3 ? atoi(time.c_str() + 3) : 0;
	}

	size_t start = text.find("D1");
	if (start == std::string::npos)
		start = text.find("W1");
	if (start != std::string::npos) {
		start += 2;
		size_t next = text.find(':', start);
		size_t end;
		if (next != std::string::npos)
			end = next >= 2 ? next - 2 : 0;
		else {
			end = text.find('#');
			if (end == std::string::npos)
				end = text.size();
		}
		rule.days = Between(text, start, end);
	}

	size_t d1 = text.find("D1");
	size_t ym = text.find("YM1");
	// For "YM1 6 12 D1 24 18:00" this keeps " 6 12 " with both outer spaces, which MonthListed
	// relies on.
	if (ym != std::string::npos && d1 != std::string::npos)
		rule.months = Between(text, ym + 3, d1);
	size_t md = text.find("MD");
	if (md != std::string::npos && d1 != std::string::npos)
		rule.occurrences = Between(text, md + 2, d1);
	return rule;
}

/*
 * Converts rule texts to RRULE values and back, and tests a moment against a rule. ToRRule and
 * IsOccurrence both take a text apart with ReadSections and then switch on its kind, so a new kind
 * needs a branch in both. FromRRule goes the other way: it splits the RRULE into a map of parts,
 * refuses keywords outside its list, fills gaps from the start and then picks the rule kind by
 * frequency. Refused input comes back as an empty string. No state is kept between calls.
 */
#include "RuleConversion.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <vector>

#include "RecurrenceRules.h"
#include "RuleSections.h"

namespace {

// Monday first, as calendars list weekdays.
const int kWeekOrder[7] = {1, 2, 3, 4, 5, 6, 0};

std::string Upper(std::string_view text)
{
	std::string result(text);
	// The cast keeps bytes above 127 from reaching toupper as negative values, which it does not
	// accept.
	for (char& c : result)
		c = char(toupper((unsigned char)c));
	return result;
}

// The sections of a rule text with the days in upper case.
RuleSections ReadSections(const std::string& text)
{
	RuleSections rule = ReadRuleSections(text);
	rule.days = Upper(rule.days);
	return rule;
}

// Weekdays come out once each and Monday first, whatever their order in the text: "FR MO" gives 1,
// 5.
std::vector<int> ListedWeekdays(const std::string& days)
{
	std::vector<int> listed;
	for (int day : kWeekOrder) {
		if (days.find(S_DAYS[day]) != std::string::npos)
			listed.push_back(day);
	}
	return listed;
}

std::string Join(const std::vector<std::string>& items)
{
	std::string text;
	for (const std::string& item : items) {
		if (!text.empty())
			text += ",";
		text += item;
	}
	return text;
}

// One number list of an RRULE part ("1,15"); false on anything else.
bool Numbers(const std::string& text, int low, int high, std::vector<int>* numbers)
{
	numbers->clear();
	size_t pos = 0;
	// The bound includes the size itself, so that an empty text or a trailing comma still yields
	// an empty item and is refused: for "1," pos becomes 2, the size.
	while (pos <= text.size()) {
		size_t comma = text.find(',', pos);
		std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos
			: comma - pos);
		// A sign fails the digit test, so a count from the end such as "-1" is refused.
		if (item.empty() || item.size() > 3
				|| item.find_first_not_of("0123456789") != std::string::npos)
			return false;
		int value = atoi(item.c_str());
		if (value < low || value > high)
			return false;
		numbers->push_back(value);
		if (comma == std::string::npos)
			break;
		pos = comma + 1;
	}
	return !numbers->empty();
}

struct WeekdayItem {
	int ordinal;	// 0 when none
	int day;		// 0 = Sunday
};

// The last two characters of an item are its weekday code and what stands before them is the
// ordinal: "2TU" and "+2TU" both give ordinal 2.
bool Weekdays(const std::string& text, std::vector<WeekdayItem>* items)
{
	items->clear();
	size_t pos = 0;
	while (pos <= text.size()) {
		size_t comma = text.find(',', pos);
		std::string item = text.substr(pos, comma == std::string::npos ? std::string::npos
			: comma - pos);
		if (item.size() < 2)
			return false;
		std::string code = item.substr(item.size() - 2);
		std::string number = item.substr(0, item.size() - 2);
		WeekdayItem entry{0, -1};
		for (int day = 0; day < 7; day++) {
			if (code == S_DAYS[day])
				entry.day = day;
		}
		if (entry.day < 0)
			return false;
		if (!number.empty()) {
			if (number[0] == '+')
				number.erase(0, 1);
			if (number.empty() || number.size() > 2
					|| number.find_first_not_of("0123456789") != std::string::npos)
				return false;
			entry.ordinal = atoi(number.c_str());
			// A written 0 is refused, so an ordinal of 0 in the result means that no number was
			// given.
			if (entry.ordinal < 1 || entry.ordinal > 5)
				return false;
		}
		items->push_back(entry);
		if (comma == std::string::npos)
			break;
		pos = comma + 1;
	}
	return !items->empty();
}

// The leading blank separates the time from the lists before it; 8 and 5 give " 08:05  #".
std::string TimeText(int hour, int minute)
{
	char text[16];
	snprintf(text, sizeof(text), " %02d:%02d  #", hour, minute);
	return text;
}

} // namespace

std::string RuleConversion::ToRRule(const char* ruleText)
{
	if (ruleText == nullptr)
		return std::string();
	std::string text(ruleText);
	RuleSections rule = ReadSections(text);
	std::string value;
	switch (rule.kind) {
		case RULE_YEARLY: {
			std::vector<std::string> months;
			for (int month = 1; month <= 12; month++) {
				// The blanks on both sides keep month 1 from matching inside 10, 11 or 12.
				if (rule.months.find(" " + std::to_string(month) + " ") != std::string::npos)
					months.push_back(std::to_string(month));
			}
			size_t digit = rule.days.find_first_of("0123456789");
			int day = digit == std::string::npos ? 0 : atoi(rule.days.c_str() + digit);
			if (months.empty() || day < 1 || day > 31)
				return std::string();
			value = "FREQ=YEARLY;BYMONTH=" + Join(months) + ";BYMONTHDAY="
				+ std::to_string(day);
			break;
		}
		case RULE_MONTHLY: {
			std::vector<int> positions;
			// Rule texts count occurrences from 0, RRULEs from 1: "0 2" becomes positions 1 and 3.
			for (int k = 0; k <= 4; k++) {
				if (rule.occurrences.find(char('0' + k)) != std::string::npos)
					positions.push_back(k + 1);
			}
			std::vector<int> days = ListedWeekdays(rule.days);
			if (positions.empty() || days.empty())
				return std::string();
			std::vector<std::string> items;
			// A single weekday carries its positions itself: occurrences 0 and 2 of MO give
			// BYDAY=1MO,3MO.
			if (days.size() == 1) {
				for (int position : positions)
					items.push_back(std::to_string(position) + S_DAYS[days[0]]);
				value = "FREQ=MONTHLY;BYDAY=" + Join(items);
			} else {
				// Several weekdays are counted together.
				for (int day : days)
					items.push_back(S_DAYS[day]);
				// BYDAY=MO,TU with BYSETPOS=1 is the one day that comes first, whereas 1MO,1TU
				// would be two days a month.
				std::vector<std::string> setpos;
				for (int position : positions)
					setpos.push_back(std::to_string(position));
				value = "FREQ=MONTHLY;BYDAY=" + Join(items) + ";BYSETPOS=" + Join(setpos);
			}
			break;
		}
		case RULE_WEEKLY: {
			std::vector<int> days = ListedWeekdays(rule.days);
			if (days.empty())
				return std::string();
			std::vector<std::string> items;
			for (int day : days)
				items.push_back(S_DAYS[day]);
			value = "FREQ=WEEKLY;BYDAY=" + Join(items);
			break;
		}
		default:
			value = "FREQ=DAILY";
	}
	return value + ";BYHOUR=" + std::to_string(rule.hour) + ";BYMINUTE="
		+ std::to_string(rule.minute);
}

bool RuleConversion::IsOccurrence(const char* ruleText, int64 moment)
{
	if (ruleText == nullptr)
		return false;
	RuleSections rule = ReadSections(ruleText);
	time_t value = time_t(moment);
	struct tm local;
	localtime_r(&value, &local);
	// The time is tested first because it applies to each kind; the switch then has only the day
	// left to check.
	if (local.tm_hour != rule.hour || local.tm_min != rule.minute || local.tm_sec != 0)
		return false;
	auto listed = [&](int weekday) {
		return rule.days.find(S_DAYS[weekday]) != std::string::npos;
	};
	switch (rule.kind) {
		case RULE_YEARLY: {
			size_t digit = rule.days.find_first_of("0123456789");
			int day = digit == std::string::npos ? 0 : atoi(rule.days.c_str() + digit);
			return day == local.tm_mday && rule.months.find(" "
				+ std::to_string(local.tm_mon + 1) + " ") != std::string::npos;
		}
		case RULE_MONTHLY: {
			if (!listed(local.tm_wday))
				return false;
			// Listed weekdays are counted together from the 1st.
			int count = 0;
			// Weekdays of earlier days are worked out backwards from the moment's own. If the 17th
			// is a Monday, day 1 gives (1 - 16 % 7 + 7) % 7 = 6, a Saturday.
			for (int day = 1; day <= local.tm_mday; day++) {
				int weekday = (local.tm_wday - (local.tm_mday - day) % 7 + 7) % 7;
				count += listed(weekday);
			}
			// With several weekdays listed the count can pass 5, which no occurrence digit from 0
			// to 4 stands for.
			return count >= 1 && count <= 5
				&& rule.occurrences.find(char('0' + count - 1)) != std::string::npos;
		}
		case RULE_WEEKLY:
			return listed(local.tm_wday);
		default:
			return true;
	}
}

std::string RuleConversion::FromRRule(std::string_view rrule, int64 start)
{
	std::map<std::string, std::string> parts;
	std::string text = Upper(rrule);
	// Left in place, a trailing carriage return or blank would become part of the last value, and
	// "DAILY" with one attached matches no frequency.
	while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == ';'))
		text.pop_back();
	size_t pos = 0;
	while (pos < text.size()) {
		size_t semicolon = text.find(';', pos);
		std::string part = text.substr(pos, semicolon == std::string::npos ? std::string::npos
			: semicolon - pos);
		size_t equals = part.find('=');
		// A repeated keyword is refused instead of letting the last one win. An empty part, as
		// between two semicolons, has no equals sign and fails too.
		if (equals == std::string::npos || equals == 0 || parts.count(part.substr(0, equals)))
			return std::string();
		parts[part.substr(0, equals)] = part.substr(equals + 1);
		if (semicolon == std::string::npos)
			break;
		pos = semicolon + 1;
	}
	// One unknown keyword refuses the whole RRULE. Ignoring COUNT or UNTIL, for example, would
	// turn a series that ends into an endless one.
	for (const auto& part : parts) {
		static const char* kKnown[] = {"FREQ", "INTERVAL", "BYMONTH", "BYMONTHDAY", "BYDAY",
			"BYSETPOS", "BYHOUR", "BYMINUTE", "BYSECOND", "WKST", nullptr};
		bool known = false;
		for (int i = 0; kKnown[i] != nullptr; i++)
			known = known || part.first == kKnown[i];
		if (!known)
			return std::string();
	}
	// With an interval of 1 the start of the week does not change the dates, so WKST is accepted
	// above but not read.
	if (parts.count("INTERVAL") && parts["INTERVAL"] != "1")
		return std::string();

	time_t value = time_t(start);
	struct tm local;
	localtime_r(&value, &local);
	int hour = local.tm_hour;
	int minute = local.tm_min;
	std::vector<int> numbers;
	if (parts.count("BYHOUR")) {
		if (!Numbers(parts["BYHOUR"], 0, 23, &numbers) || numbers.size() != 1)
			return std::string();
		hour = numbers[0];
	}
	if (parts.count("BYMINUTE")) {
		if (!Numbers(parts["BYMINUTE"], 0, 59, &numbers) || numbers.size() != 1)
			return std::string();
		minute = numbers[0];
	}
	if (parts.count("BYSECOND")
			&& (!Numbers(parts["BYSECOND"], 0, 59, &numbers) || numbers.size() != 1))
		return std::string();

	// Without a FREQ part this is empty, no branch below matches and the result is empty.
	std::string freq = parts["FREQ"];
	std::vector<WeekdayItem> weekdays;
	if (parts.count("BYDAY") && !Weekdays(parts["BYDAY"], &weekdays))
		return std::string();
	auto plainWeekdays = [&]() {
		for (const WeekdayItem& item : weekdays) {
			if (item.ordinal != 0)
				return false;
		}
		return true;
	};
	auto dayList = [&]() {
		std::string list;
		for (int day : kWeekOrder) {
			for (const WeekdayItem& item : weekdays) {
				if (item.day == day && list.find(S_DAYS[day]) == std::string::npos)
					list += std::string(" ") + S_DAYS[day];
			}
		}
		return list;
	};
	char buffer[32];

	// A monthly rule on a day number becomes a yearly one that lists all twelve months:
	// FREQ=MONTHLY;BYMONTHDAY=15 at 09:00 gives "YM1 1 2 3 4 5 6 7 8 9 10 11 12 D1 15 09:00  #".
	if (freq == "YEARLY" || (freq == "MONTHLY" && !parts.count("BYDAY"))) {
		if (parts.count("BYDAY") || parts.count("BYSETPOS"))
			return std::string();
		std::string months;
		if (freq == "MONTHLY") {
			if (parts.count("BYMONTH"))
				return std::string();
			for (int month = 1; month <= 12; month++)
				months += " " + std::to_string(month);
		} else if (parts.count("BYMONTH")) {
			if (!Numbers(parts["BYMONTH"], 1, 12, &numbers))
				return std::string();
			// Going through the calendar months sorts the list and drops repeats: "12,6,6" gives "
			// 6 12".
			for (int month = 1; month <= 12; month++) {
				for (int listed : numbers) {
					if (listed == month) {
						months += " " + std::to_string(month);
						break;
					}
				}
			}
		} else
			months = " " + std::to_string(local.tm_mon + 1);
		int day = local.tm_mday;
		if (parts.count("BYMONTHDAY")) {
			if (!Numbers(parts["BYMONTHDAY"], 1, 31, &numbers) || numbers.size() != 1)
				return std::string();
			day = numbers[0];
		}
		snprintf(buffer, sizeof(buffer), " D1 %02d", day);
		return "YM1" + months + buffer + TimeText(hour, minute);
	}
	if (freq == "MONTHLY") {
		if (parts.count("BYMONTH") || parts.count("BYMONTHDAY"))
			return std::string();
		std::vector<int> positions;
		// A lone weekday without ordinal or BYSETPOS means each one in the month, hence all five
		// positions. Two weekdays can fall on up to ten days of a month, more than five positions
		// cover, and are refused.
		if (plainWeekdays()) {
			if (parts.count("BYSETPOS")) {
				if (!Numbers(parts["BYSETPOS"], 1, 5, &positions))
					return std::string();
			} else if (weekdays.size() == 1)
				positions = {1, 2, 3, 4, 5};
			else
				return std::string();
		} else {
			if (parts.count("BYSETPOS"))
				return std::string();
			// The rule text has one position list for all its days, so "1MO,3MO" fits and
			// "1MO,3TU" does not.
			for (const WeekdayItem& item : weekdays) {
				if (item.ordinal == 0 || item.day != weekdays[0].day)
					return std::string();
				positions.push_back(item.ordinal);
			}
		}
		std::string list;
		// Back to counting from 0, in order and without repeats: positions 3, 1, 1 give " 0 2".
		for (int k = 1; k <= 5; k++) {
			for (int position : positions) {
				if (position == k) {
					list += " " + std::to_string(k - 1);
					break;
				}
			}
		}
		return "MD" + list + " D1" + dayList() + TimeText(hour, minute);
	}
	// A daily rule limited to weekdays has the same dates as a weekly one and takes the same form.
	if (freq == "WEEKLY" || (freq == "DAILY" && parts.count("BYDAY"))) {
		if (parts.count("BYMONTH") || parts.count("BYMONTHDAY") || parts.count("BYSETPOS")
				|| !plainWeekdays())
			return std::string();
		// This has to happen before dayList runs, since that reads the weekdays by reference.
		if (weekdays.empty())
			weekdays.push_back(WeekdayItem{0, local.tm_wday});
		return "W1" + dayList() + TimeText(hour, minute);
	}
	if (freq == "DAILY") {
		if (parts.count("BYMONTH") || parts.count("BYMONTHDAY") || parts.count("BYSETPOS"))
			return std::string();
		return "D1" + TimeText(hour, minute);
	}
	return std::string();
}

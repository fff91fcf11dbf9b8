/*
 * Turns event files into the rows of the overview grids. CollectAlarmEvents fills the list from a
 * query, MarkEventDays then writes each entry's day map and fInView for the shown month, and
 * OverviewRows picks entries by those marks, so the calls must come in that order. The sort
 * functions reorder the same list in place, which also changes the row numbers. Day d of the shown
 * month sits at index 7 + d of the map, and days past the month's end run on into the next month.
 */
#include "OverviewDays.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <string>

#include "AlarmScan.h"
#include "BEntry.h"
#include "BFile.h"
#include "BList.h"
#include "BQuery.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "EvCLink.h"
#include "EventFile.h"
#include "RecurrenceRules.h"

namespace {

// Last day tested against a rule: the month's days and the week after it.
const int32 kLastRuleDay = 38;
// The day map ends here in the overview.
const int kDayMapEnd = 46;

int32 Normalised(struct tm tm)
{
	// With -1 mktime works out summer time itself, so the clock time survives a move across the
	// change. It also carries days past the month's end: 31 April becomes 1 May.
	tm.tm_isdst = -1;
	return int32(mktime(&tm));
}

bool ReadTime(const BNode& node, const char* name, int32* value)
{
	int32 t = 0;
	if (node.ReadAttr(name, B_TIME_TYPE, 0, &t, sizeof(t)) != ssize_t(sizeof(t)))
		return false;
	*value = t;
	return true;
}

// A text attribute whole; false when missing or unreadable. Short texts
// (all an event holds, as a rule) take one read.
bool ReadText(const BNode& node, const char* name, std::string* text)
{
	char buffer[1024];
	ssize_t got = node.ReadAttr(name, B_STRING_TYPE, 0, buffer, sizeof(buffer));
	if (got < 0)
		return false;
	std::string value;
	// A completely filled buffer may hold only the beginning of the text, so 1024 bytes or more
	// are read again at their stated size, up to 65536.
	if (size_t(got) < sizeof(buffer))
		value.assign(buffer, size_t(got));
	else {
		attr_info info;
		if (node.GetAttrInfo(name, &info) != B_OK || info.size <= 0 || info.size > 65536)
			return false;
		value.resize(size_t(info.size));
		got = node.ReadAttr(name, B_STRING_TYPE, 0, value.data(), value.size());
		if (got < 0)
			return false;
		value.resize(size_t(got));
	}
	const size_t end = value.find('\0');
	if (end != std::string::npos)
		value.resize(end);
	*text = value;
	return true;
}

bool ContainsNoCase(const std::string& text, const char* part)
{
	const size_t n = strlen(part);
	if (n == 0)
		return true;
	// The casts matter: tolower is undefined for negative char values, which bytes above 127 can
	// be.
	auto it = std::search(text.begin(), text.end(), part, part + n,
		[](char a, char b) { return tolower((unsigned char)a) == tolower((unsigned char)b); });
	return it != text.end();
}

int32 KindOfRule(const char* rule)
{
	const int32 kind = RuleKind(rule);
	// A rule whose kind is not recognised is treated as yearly.
	return kind < 0 ? EV_KIND_YEARLY : kind;
}

} // namespace

int32 MovedShowDate(int32 shown, int32 mode, int32 step)
{
	Datum d(shown);
	struct tm tm = d.fTm;
	switch (mode) {
		case OVER_MODE_WEEK:
			// Wednesday the 15th has tm_wday 3 and goes back to Sunday the 12th; step 1 then gives
			// the 19th, step 0 stays on the 12th.
			tm.tm_mday -= tm.tm_wday;
			tm.tm_mday += 7 * step;
			break;
		case OVER_MODE_DAY:
			tm.tm_mday += step;
			break;
		default: {
			int month = tm.tm_mon + step;
			int year = tm.tm_year + 1900;
			while (month < 0) {
				month += 12;
				year--;
			}
			while (month > 11) {
				month -= 12;
				year++;
			}
			tm.tm_year = year - 1900;
			tm.tm_mon = month;
			// Without the clamp 31 January plus one month would be carried by mktime into March.
			// The month passed here counts from 0.
			tm.tm_mday = std::min(tm.tm_mday, TagePerMonat(month, year));
			break;
		}
	}
	return Normalised(tm);
}

int32 OverviewColumnCount(int32 mode, const Datum& shown)
{
	if (mode == OVER_MODE_WEEK)
		return 8;
	return TagePerMonat(shown.fMonth - 1, shown.fYear) + 1;
}

void CollectAlarmEvents(BList* list)
{
	if (list == nullptr)
		return;
	EmptyEventList(list);

	BVolume volume;
	BVolumeRoster roster;
	if (roster.GetBootVolume(&volume) != B_OK) {
		diagnostic("overview: no boot volume\n");
		return;
	}
	char predicate[64];
	snprintf(predicate, sizeof(predicate), "%s=*", EVENT_ATTR_ALARM);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	if (query.Fetch() != B_OK) {
		diagnostic("overview: query failed\n");
		return;
	}
	BEntry entry;
	BFile file;
	while (query.GetNextEntry(&entry, false) == B_OK) {
		if (!IsUserEvent(&entry))
			continue;
		if (file.SetTo(&entry, B_READ_ONLY) != B_OK)
			continue;
		std::string alarm;
		// Skips a text with "None" anywhere in it and texts shorter than three characters.
		if (!ReadText(file, EVENT_ATTR_ALARM, &alarm) || alarm.find("None") != std::string::npos
			|| alarm.size() < 3) {
			file.Unset();
			continue;
		}
		// The list takes the entry over; EmptyEventList deletes it at the next collection.
		EvCLink* link = new EvCLink(entry.EntryPath(), -1, 0, 2, 0);
		link->fKind = EV_KIND_SINGLE;
		snprintf(link->fAlarm, sizeof(link->fAlarm), "%s", alarm.c_str());
		ReadTime(file, EVENT_ATTR_TEND, &link->fEnd);
		ReadTime(file, EVENT_ATTR_TSTART, &link->fStart);
		// The next occurrence and the rule are there only while the alarm
		// follows the rule; other events save the two reads.
		const bool rule = alarm == "Rule";
		// A rule event without a stored next occurrence falls back to its start, as do events
		// without a rule.
		if (!rule || !ReadTime(file, EVENT_ATTR_NEXTA, &link->fWhen))
			link->fWhen = link->fStart;
		const Datum when(link->fWhen);
		// Hour and minute as one number, 14:30 giving 1430, which sorts by time of day in
		// SortSecValue.
		link->fAlarmSec = uint32(when.fHour * 100 + when.fMinute);
		std::string text;
		if (rule && ReadText(file, EVENT_ATTR_EXRULE, &text)) {
			link->fRule = text.c_str();
			link->fKind = KindOfRule(text.c_str());
		}
		if (ReadText(file, EVENT_ATTR_LOCATION, &text))
			link->fLocation = text.c_str();
		list->AddItem(link);
		file.Unset();
	}
	query.Clear();
}

// Looks for the day's numbers or names in the rule's text. A yearly rule tests the day before the
// month, so -1 comes only for a listed day in an unlisted month.
int32 IsValidRuleDay(const EvCLink* link, const Datum* day)
{
	if (link == nullptr || day == nullptr)
		return 0;
	const std::string rule(link->fRule.String());
	if (rule.size() < 8)
		return 0;

	switch (link->fKind) {
		case EV_KIND_YEARLY: {
			const size_t d1 = rule.find(" D1");
			if (d1 == std::string::npos)
				return 0;
			std::string days = rule.substr(d1 + 3);
			const size_t colon = days.find(':');
			if (colon == std::string::npos)
				return 0;
			// Drops the colon and the two hour digits before it: " 5 12 08:30" has its colon at
			// index 8 and leaves " 5 12 ". The blanks around each number keep day 2 from matching
			// 12.
			days.resize(colon >= 2 ? colon - 2 : 0);
			const std::string dayText = " " + std::to_string(day->fDay) + " ";
			if (days.find(dayText) == std::string::npos)
				return 0;
			const size_t end = rule.find("D1 ");
			const std::string months
				= end != std::string::npos && end > 3 ? rule.substr(3, end - 3) : std::string();
			const std::string monthText = " " + std::to_string(day->fMonth) + " ";
			return months.find(monthText) != std::string::npos ? 1 : -1;
		}
		case EV_KIND_MONTHLY: {
			if (!ContainsNoCase(rule, day->Styled(10)))
				return 0;
			const size_t d1 = rule.find(" D1 ");
			const std::string weeks = rule.substr(0, d1 == std::string::npos ? rule.size() : d1);
			const char digit = char('0' + day->fWeek);
			// Only the part before " D1 " is searched for the week's digit, and its first
			// character is left out.
			return weeks.find(digit, 1) != std::string::npos ? 1 : 0;
		}
		case EV_KIND_WEEKLY:
			return ContainsNoCase(rule, day->Styled(10)) ? 1 : 0;
		default:
			return 0;
	}
}

void MarkEventDays(BList* list, const Datum* shown)
{
	if (list == nullptr || list->IsEmpty() || shown == nullptr) {
		diagnostic("overview: no events to mark\n");
		return;
	}
	const struct tm base = shown->fTm;
	// The days tested against rules, at the shown date's time of day.
	std::vector<Datum*> days;
	// The test days are built once, for the first entry that needs them, then shared by the rest
	// and deleted at the end.
	for (int32 i = list->CountItems() - 1; i >= 0; i--) {
		EvCLink* link = static_cast<EvCLink*>(list->ItemAt(i));
		link->fInView = 0;
		if (link->fTag == 2) {
			if (strcmp(link->fAlarm, "Rule") == 0 && link->fKind != EV_KIND_DAILY) {
				if (days.empty()) {
					for (int32 d = 1; d <= kLastRuleDay; d++) {
						struct tm tm = base;
						tm.tm_mday = d;
						days.push_back(new Datum(Normalised(tm)));
					}
				}
				// Days 1 to 38 fill indices 8 to 45, just below the terminator at 46.
				for (int32 d = 1; d <= kLastRuleDay; d++) {
					const int32 valid = IsValidRuleDay(link, days[size_t(d - 1)]);
					// On -1 the month is not listed, so d is set to 37 and the loop's increment
					// goes straight to day 38, which lies in the next month. The cells between
					// keep their value.
					if (valid == 1) {
						link->fDayMap[7 + d] = '1';
						link->fInView = 1;
					} else if (valid == 0)
						link->fDayMap[7 + d] = '0';
					else if (d < kLastRuleDay)
						d = kLastRuleDay - 1;
				}
			}
			link->PokeDays(shown);
		}
		link->fDayMap[kDayMapEnd] = '\0';
		link->SetAttentionValue();
	}
	for (Datum* d : days)
		delete d;
}

namespace {

template <typename Less>
void StableSortLinks(BList* list, Less less)
{
	if (list == nullptr)
		return;
	// Only pointers are copied and put back into the same slots, so ownership does not change.
	std::vector<EvCLink*> items;
	for (int32 i = 0; i < list->CountItems(); i++)
		items.push_back(static_cast<EvCLink*>(list->ItemAt(i)));
	std::stable_sort(items.begin(), items.end(), less);
	for (size_t i = 0; i < items.size(); i++)
		list->ReplaceItem(int32(i), items[i]);
}

} // namespace

void SortAttValue(BList* list)
{
	StableSortLinks(list, [](const EvCLink* a, const EvCLink* b) {
		return a->fAttention > b->fAttention;
	});
}

void SortSecValue(BList* list)
{
	StableSortLinks(list, [](const EvCLink* a, const EvCLink* b) {
		return a->fAlarmSec < b->fAlarmSec;
	});
}

std::vector<OverviewRow> OverviewRows(BList* list, int32 mode, const Datum& shown)
{
	std::vector<OverviewRow> rows;
	if (list == nullptr)
		return rows;
	int32 next = 0;
	for (int32 i = 0; i < list->CountItems(); i++) {
		EvCLink* link = static_cast<EvCLink*>(list->ItemAt(i));
		switch (mode) {
			case OVER_MODE_MONTH:
				// Month rows keep the list index and leave gaps: with entries 0 and 2 in view they
				// are 0 and 2, where the other modes count 0 and 1.
				if (link->fInView == 1)
					rows.push_back({link, i});
				break;
			case OVER_MODE_WEEK: {
				link->fWeekOffset = shown.fDay - 1;
				bool touches = false;
				// Seven cells from the shown day on: day 29 reads 36 to 42, which reaches into the
				// next month. The second limit keeps the index inside the map.
				for (int c = shown.fDay + 7; c < shown.fDay + 14 && c < EV_DAY_MAP_SIZE - 1; c++)
					if (link->fDayMap[c] == '1' || link->fDayMap[c] == '4')
						touches = true;
				if (touches)
					rows.push_back({link, next++});
				break;
			}
			default: {
				const int c = shown.fDay + 7;
				if (link->fInView == 1 && link->fDayMap[c] != '0')
					rows.push_back({link, next++});
				break;
			}
		}
	}
	return rows;
}

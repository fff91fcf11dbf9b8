#include "AlarmScan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "AlarmTiming.h"
#include "BEntry.h"
#include "BFile.h"
#include "BList.h"
#include "BNodeInfo.h"
#include "BPath.h"
#include "BQuery.h"
#include "BString.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "Clock.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "EvCLink.h"
#include "EventFile.h"
#include "FindDirectory.h"

namespace {

// Longest alarm text read from a file; the choices are at most 5 letters.
const size_t kAlarmTextMax = 64;

// Restores the date order when a scan ends.
class DateOrderGuard {
public:
	DateOrderGuard() : fSaved(Datum::fDFormat) { Datum::fDFormat = 0; }
	~DateOrderGuard() { Datum::fDFormat = fSaved; }

private:
	int32 fSaved;
};

// Reads a text attribute of at least two bytes (text and NUL) into buffer;
// false when it is missing, empty or unreadable.
bool ReadText(const BNode& node, const char* name, char* buffer, size_t size)
{
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK || info.size <= 1)
		return false;
	const size_t want = std::min(size_t(info.size), size - 1);
	const ssize_t got = node.ReadAttr(name, B_STRING_TYPE, 0, buffer, want);
	if (got <= 0)
		return false;
	buffer[got] = '\0';
	return true;
}

bool ReadTime(const BNode& node, const char* name, int32* value)
{
	int32 t = 0;
	if (node.ReadAttr(name, B_TIME_TYPE, 0, &t, sizeof(t)) != ssize_t(sizeof(t)))
		return false;
	*value = t;
	return true;
}

// One event of the query on EVENT:Alarm that passed the tests of both scans.
struct Candidate {
	BFile file;
	char path[B_PATH_NAME_LENGTH];
	char leaf[B_FILE_NAME_LENGTH];
	char alarm[kAlarmTextMax];
};

// Walks the user's events that carry an alarm other than "None"; calls
// visit for each with the file open in the given mode.
template <typename Visit>
void ForEachAlarmEvent(uint32 openMode, Visit visit)
{
	BVolume volume;
	BVolumeRoster roster;
	if (roster.GetBootVolume(&volume) != B_OK) {
		diagnostic("alarm scan: no boot volume\n");
		return;
	}
	char predicate[256];
	EventPresencePredicate(EVENT_ATTR_ALARM, predicate, sizeof(predicate));

	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	if (query.Fetch() != B_OK) {
		diagnostic("alarm scan: query failed\n");
		return;
	}
	BEntry entry;
	Candidate c;
	while (query.GetNextEntry(&entry, false) == B_OK) {
		if (!IsUserEvent(&entry))
			continue;
		if (c.file.SetTo(&entry, openMode) != B_OK)
			continue;
		if (!ReadText(c.file, EVENT_ATTR_ALARM, c.alarm, sizeof(c.alarm)))
			continue;
		if (strstr(c.alarm, "None") != nullptr)
			continue;
		snprintf(c.path, sizeof(c.path), "%s", entry.EntryPath());
		if (entry.GetName(c.leaf) != B_OK)
			c.leaf[0] = '\0';
		visit(c);
		c.file.Unset();
	}
	query.Clear();
}

// The reference time of an event: its start, or for "Rule" the stored next
// occurrence when it can be read. False when neither is there.
bool ReferenceTime(const Candidate& c, bool* isRule, int32* when)
{
	int32 start = 0;
	const bool hasStart = ReadTime(c.file, EVENT_ATTR_TSTART, &start);
	*isRule = strcmp(c.alarm, "Rule") == 0;
	int32 next = 0;
	if (*isRule && ReadTime(c.file, EVENT_ATTR_NEXTA, &next)) {
		*when = next;
		return true;
	}
	*when = start;
	return hasStart;
}

bool SortKeyLess(const void* a, const void* b)
{
	return static_cast<const EvCLink*>(a)->fAlarmSec < static_cast<const EvCLink*>(b)->fAlarmSec;
}

} // namespace

bool IsUserEventPath(const char* path)
{
	if (path == nullptr)
		return false;
	BPath home;
	if (find_directory(B_USER_DIRECTORY, &home) != B_OK || home.Path() == nullptr)
		return false;
	const char* prefix = home.Path();
	size_t length = strlen(prefix);
	while (length > 1 && prefix[length - 1] == '/')
		length--;
	if (strncmp(path, prefix, length) != 0)
		return false;
	// The home folder itself, or an entry below it; "/home/al" is no prefix
	// of "/home/alice/events".
	return path[length] == '\0' || path[length] == '/' || (length == 1 && prefix[0] == '/');
}

bool IsUserEvent(BEntry* entry)
{
	if (entry == nullptr || entry->InitCheck() != B_OK)
		return false;
	return IsUserEventPath(entry->EntryPath());
}

void SetWatcherState(BFile* file, int32 state, bool flag)
{
	(void)flag;
	if (file == nullptr || file->InitCheck() != B_OK)
		return;
	char stored[5] = {0, 0, 0, 0, 0};
	const ssize_t got = file->ReadAttr(EVENT_ATTR_WARN, B_STRING_TYPE, 0, stored, 4);
	if (got < 0)
		stored[0] = '\0';
	else
		stored[got] = '\0';

	const char* word = WatcherStateWord(state);
	if (word != nullptr && strcmp(stored, word) != 0)
		file->WriteAttr(EVENT_ATTR_WARN, B_STRING_TYPE, 0, word, 5);

	if (state != EV_STATE_OOPS) {
		file->RemoveAttr(EVENT_ATTR_LARGE_ICON);
		file->RemoveAttr(EVENT_ATTR_SMALL_ICON);
		return;
	}
	uint8 large[32 * 32];
	uint8 small[16 * 16];
	GetMissedAlarmIcons(large, small);
	BNodeInfo info;
	if (info.SetTo(file) != B_OK)
		return;
	info.SetIcon(large, sizeof(large), B_LARGE_ICON);
	info.SetIcon(small, sizeof(small), B_MINI_ICON);
}

int32 EmptyEventList(BList* list)
{
	if (list == nullptr)
		return 0;
	int32 count = 0;
	while (!list->IsEmpty()) {
		delete static_cast<EvCLink*>(list->RemoveItem(list->CountItems() - 1));
		count++;
	}
	return count;
}

BString AlarmSummaryText(const char* today, int32 next)
{
	BString text("\t[today]");
	text << today << "\n\n\t[next]  " << next << " Events " << "\n";
	return text;
}

void AllEventInAlert(BList* list, bool summary, bool sort)
{
	Datum now{int32(real_time_clock())};
	DateOrderGuard order;
	EmptyEventList(list);

	BString today;
	int32 next = 0;
	ForEachAlarmEvent(B_READ_WRITE, [&](Candidate& c) {
		bool isRule = false;
		int32 when = 0;
		if (!ReferenceTime(c, &isRule, &when)) {
			diagnostic("alarm scan: %s has no start\n", c.path);
			return;
		}
		BString text(Datum(when).Styled(isRule ? 1 : 0));
		uint32 alarmSec = 0;
		int32 days = -1;
		const int32 state = AlarmValue(text.String(), c.alarm, &alarmSec, &days);
		SetWatcherState(&c.file, state, false);
		if (state == EV_STATE_WAIT)
			today << "\n" << c.leaf;
		else if (state == EV_STATE_NEXT)
			next++;
		if (list != nullptr && (state == EV_STATE_WAIT || state == EV_STATE_NEXT)) {
			const double ahead = double(when) - double(now.fTime);
			if ((ahead >= 0 && ahead <= 86400) || days == 0) {
				EvCLink* link = new EvCLink(c.path, days, alarmSec, when, 0);
				link->fWhen = when;
				list->AddItem(link);
			}
		}
	});

	if (list != nullptr && sort) {
		std::vector<void*> items;
		for (int32 i = 0; i < list->CountItems(); i++)
			items.push_back(list->ItemAt(i));
		std::stable_sort(items.begin(), items.end(), SortKeyLess);
		list->MakeEmpty();
		for (void* item : items)
			list->AddItem(item);
	}

	if (summary) {
		BString text = AlarmSummaryText(today.String(), next);
		AnyAlert(text.String(), " Ok ");
	}
}

void AlarmEvents(BList* list)
{
	Datum now{int32(real_time_clock())};
	DateOrderGuard order;

	ForEachAlarmEvent(B_READ_ONLY, [&](Candidate& c) {
		bool isRule = false;
		int32 when = 0;
		if (!ReferenceTime(c, &isRule, &when)) {
			diagnostic("missed-alarm scan: %s has no start\n", c.path);
			return;
		}
		BString text(Datum(when).Styled(1));
		uint32 alarmSec = 0;
		int32 days = -1;
		const int32 state = AlarmValue(text.String(), c.alarm, &alarmSec, &days);
		SetWatcherState(&c.file, state, false);
		if (state == EV_STATE_OOPS && list != nullptr)
			list->AddItem(new EvCLink(c.path, days, alarmSec, 0, 0));
	});
}

#include "AlarmScan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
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
#include "entry_ref.h"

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

// An attribute of the entry the query returned last, as its check read it.
struct Stored {
	bool present = false;
	type_code type = 0;
	std::string bytes;
};

Stored ResultAttr(const BQuery& query, const char* name)
{
	Stored stored;
	char buffer[2048];
	const ssize_t got = query.ReadResultAttr(name, &stored.type, buffer, sizeof(buffer));
	if (got >= 0) {
		stored.present = true;
		stored.bytes.assign(buffer, size_t(got));
	}
	return stored;
}

bool TimeOf(const Stored& stored, int32* value)
{
	if (!stored.present || stored.bytes.size() < sizeof(int32))
		return false;
	memcpy(value, stored.bytes.data(), sizeof(int32));
	return true;
}

// One event of the query on EVENT:Alarm that passed the tests of both scans,
// with the attributes the scans look at, each read once.
struct Candidate {
	char path[B_PATH_NAME_LENGTH];
	char leaf[B_FILE_NAME_LENGTH];
	char alarm[kAlarmTextMax];
	Stored start;
	Stored next;
	Stored warn;
	Stored largeIcon;
	Stored smallIcon;
};

// The home folder test of IsUserEventPath against a given home folder.
bool IsBelowHome(const char* path, const char* prefix)
{
	if (path == nullptr || prefix == nullptr)
		return false;
	size_t length = strlen(prefix);
	while (length > 1 && prefix[length - 1] == '/')
		length--;
	if (strncmp(path, prefix, length) != 0)
		return false;
	// The home folder itself, or an entry below it; "/home/al" is no prefix
	// of "/home/alice/events".
	return path[length] == '\0' || path[length] == '/' || (length == 1 && prefix[0] == '/');
}

// The home folder, looked up once per scan.
class HomeFolder {
public:
	HomeFolder()
	{
		if (find_directory(B_USER_DIRECTORY, &fHome) != B_OK)
			fHome.Unset();
	}
	bool Holds(const char* path) const { return IsBelowHome(path, fHome.Path()); }

private:
	BPath fHome;
};

// Walks the user's events that carry an alarm other than "None"; calls
// visit for each. Files are not opened: the attributes come with the query.
template <typename Visit>
void ForEachAlarmEvent(Visit visit)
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
	for (const char* name : {EVENT_ATTR_TSTART, EVENT_ATTR_NEXTA, EVENT_ATTR_WARN,
			 EVENT_ATTR_LARGE_ICON, EVENT_ATTR_SMALL_ICON})
		query.AddResultAttr(name);
	if (query.Fetch() != B_OK) {
		diagnostic("alarm scan: query failed\n");
		return;
	}
	entry_ref ref;
	Candidate c;
	const HomeFolder home;
	while (query.GetNextRef(&ref) == B_OK) {
		if (!ref.get_path(c.path, sizeof(c.path)) || !home.Holds(c.path))
			continue;
		// A text of at least two bytes (text and NUL).
		const ssize_t got = query.ReadResultAttr(EVENT_ATTR_ALARM, nullptr, c.alarm,
			sizeof(c.alarm) - 1);
		if (got <= 1)
			continue;
		c.alarm[got] = '\0';
		if (strstr(c.alarm, "None") != nullptr)
			continue;
		snprintf(c.leaf, sizeof(c.leaf), "%s", ref.name);
		c.start = ResultAttr(query, EVENT_ATTR_TSTART);
		c.next = ResultAttr(query, EVENT_ATTR_NEXTA);
		c.warn = ResultAttr(query, EVENT_ATTR_WARN);
		c.largeIcon = ResultAttr(query, EVENT_ATTR_LARGE_ICON);
		c.smallIcon = ResultAttr(query, EVENT_ATTR_SMALL_ICON);
		visit(c);
	}
	query.Clear();
}

// The reference time of an event: its start, or for "Rule" the stored next
// occurrence when it can be read. False when neither is there.
bool ReferenceTime(const Candidate& c, bool* isRule, int32* when)
{
	int32 start = 0;
	const bool hasStart = TimeOf(c.start, &start);
	*isRule = strcmp(c.alarm, "Rule") == 0;
	int32 next = 0;
	if (*isRule && TimeOf(c.next, &next)) {
		*when = next;
		return true;
	}
	*when = start;
	return hasStart;
}

bool Holds(const Stored& stored, type_code type, const void* bytes, size_t size)
{
	return stored.present && stored.type == type && stored.bytes.size() == size
		&& memcmp(stored.bytes.data(), bytes, size) == 0;
}

// The writes of SetWatcherState, made only where the stored bytes or type
// differ; the file is opened for writing only then.
void WriteStateIfChanged(const Candidate& c, int32 state)
{
	uint8 large[32 * 32];
	uint8 small[16 * 16];
	const char* word = WatcherStateWord(state);
	const bool writeWord = word != nullptr && !Holds(c.warn, B_STRING_TYPE, word, strlen(word) + 1);
	bool writeLarge, writeSmall;
	if (state == EV_STATE_OOPS) {
		GetMissedAlarmIcons(large, small);
		writeLarge = !Holds(c.largeIcon, B_ICON_TYPE, large, sizeof(large));
		writeSmall = !Holds(c.smallIcon, B_ICON_TYPE, small, sizeof(small));
	} else {
		writeLarge = c.largeIcon.present;
		writeSmall = c.smallIcon.present;
	}
	if (!writeWord && !writeLarge && !writeSmall)
		return;
	BFile file(c.path, B_READ_WRITE);
	if (file.InitCheck() != B_OK)
		return;
	if (writeWord)
		file.WriteAttr(EVENT_ATTR_WARN, B_STRING_TYPE, 0, word, strlen(word) + 1);
	if (state == EV_STATE_OOPS) {
		if (writeLarge)
			file.WriteAttr(EVENT_ATTR_LARGE_ICON, B_ICON_TYPE, 0, large, sizeof(large));
		if (writeSmall)
			file.WriteAttr(EVENT_ATTR_SMALL_ICON, B_ICON_TYPE, 0, small, sizeof(small));
	} else {
		if (writeLarge)
			file.RemoveAttr(EVENT_ATTR_LARGE_ICON);
		if (writeSmall)
			file.RemoveAttr(EVENT_ATTR_SMALL_ICON);
	}
}

bool SortKeyLess(const void* a, const void* b)
{
	return static_cast<const EvCLink*>(a)->fAlarmSec < static_cast<const EvCLink*>(b)->fAlarmSec;
}

} // namespace

bool IsUserEventPath(const char* path)
{
	return HomeFolder().Holds(path);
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
	// The word is written when the stored bytes or type differ.
	const char* word = WatcherStateWord(state);
	if (word != nullptr) {
		attr_info info;
		char stored[8] = {};
		const size_t size = strlen(word) + 1;
		const bool same = file->GetAttrInfo(EVENT_ATTR_WARN, &info) == B_OK
			&& info.type == B_STRING_TYPE && size_t(info.size) == size
			&& file->ReadAttr(EVENT_ATTR_WARN, B_STRING_TYPE, 0, stored, size) == ssize_t(size)
			&& memcmp(stored, word, size) == 0;
		if (!same)
			file->WriteAttr(EVENT_ATTR_WARN, B_STRING_TYPE, 0, word, size);
	}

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
	// The zone is read once per scan.
	tzset();
	Datum now{int32(real_time_clock())};
	DateOrderGuard order;
	EmptyEventList(list);

	BString today;
	int32 next = 0;
	ForEachAlarmEvent([&](Candidate& c) {
		bool isRule = false;
		int32 when = 0;
		if (!ReferenceTime(c, &isRule, &when)) {
			diagnostic("alarm scan: %s has no start\n", c.path);
			return;
		}
		uint32 alarmSec = 0;
		int32 days = -1;
		const int32 state = AlarmValueAt(when, isRule ? 1 : 0, c.alarm, &alarmSec, &days);
		WriteStateIfChanged(c, state);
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
	tzset();
	Datum now{int32(real_time_clock())};
	DateOrderGuard order;

	ForEachAlarmEvent([&](Candidate& c) {
		bool isRule = false;
		int32 when = 0;
		if (!ReferenceTime(c, &isRule, &when)) {
			diagnostic("missed-alarm scan: %s has no start\n", c.path);
			return;
		}
		uint32 alarmSec = 0;
		int32 days = -1;
		const int32 state = AlarmValueAt(when, 1, c.alarm, &alarmSec, &days);
		WriteStateIfChanged(c, state);
		if (state == EV_STATE_OOPS && list != nullptr)
			list->AddItem(new EvCLink(c.path, days, alarmSec, 0, 0));
	});
}

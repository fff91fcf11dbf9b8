#include "PulseClock.h"

#include "BEntry.h"
#include "BList.h"
#include "Datum.h"
#include "EvCLink.h"

namespace {

const int32 kSecondsPerDay = 86400;
// Fired alarms are remembered this long; later their second lies too far
// back to fire anyway.
const int32 kFiredMemory = 10;

std::string PathOf(const EvCLink* entry)
{
	const char* path = entry->fEntry != nullptr ? entry->fEntry->EntryPath() : nullptr;
	return path != nullptr ? path : "";
}

} // namespace

PulseClock::PulseClock(int32 now)
	:
	fCountdown(0)
{
	const Datum at(now);
	fSecondsOfDay = at.fSec;
	fDay = at.fxDay;
}

bool PulseClock::Advance(int32 now)
{
	const Datum at(now);
	fSecondsOfDay = at.fSec;
	fCountdown++;
	const bool dayChanged = at.fxDay != fDay;
	fDay = at.fxDay;
	return dayChanged;
}

bool PulseClock::RescanDue()
{
	if (uint32(fCountdown) < uint32(kRescanPulses))
		return false;
	fCountdown = 0;
	return true;
}

EvCLink* PulseClock::DueAlarm(const BList* list) const
{
	if (list == nullptr)
		return nullptr;
	for (int32 i = 0; i < list->CountItems(); i++) {
		EvCLink* entry = static_cast<EvCLink*>(list->ItemAt(i));
		// Seconds since the alarm's time of day, counted back over midnight:
		// an alarm at 23:59:59 is one second late at 00:00:00.
		// The alarm second of an alarm that falls before its start's midnight
		// is negative (stored as unsigned).
		int64 late = (int64(fSecondsOfDay) - int64(int32(entry->fAlarmSec))) % kSecondsPerDay;
		if (late < 0)
			late += kSecondsPerDay;
		if (late <= kAlarmTolerance)
			return entry;
	}
	return nullptr;
}

void PulseClock::MoveBack(EvCLink* entry)
{
	entry->fAlarmSec -= 5;
}

void PulseClock::Fired(EvCLink* entry, int32 now)
{
	fFired.push_back({PathOf(entry), entry->fTag, entry->fAlarmSec, now});
	MoveBack(entry);
	fCountdown = 120;
}

void PulseClock::Rescanned(BList* list, int32 now)
{
	std::vector<FiredAlarm> kept;
	for (const FiredAlarm& fired : fFired) {
		if (int64(now) - fired.firedAt <= kFiredMemory && fired.firedAt <= now)
			kept.push_back(fired);
	}
	fFired.swap(kept);
	if (list == nullptr || fFired.empty())
		return;
	for (int32 i = 0; i < list->CountItems(); i++) {
		EvCLink* entry = static_cast<EvCLink*>(list->ItemAt(i));
		for (const FiredAlarm& fired : fFired) {
			if (entry->fAlarmSec == fired.alarmSec && entry->fTag == fired.start
				&& PathOf(entry) == fired.path) {
				MoveBack(entry);
				break;
			}
		}
	}
}

// The replicant's clock: the seconds of the day read from the current time at
// every pulse (so that a machine that slept or pulses that were held up never
// shift the alarms), the day the last pulse fell on, and the rescan countdown,
// which counts pulses.
#pragma once

#include <string>
#include <vector>

#include "SupportDefs.h"

class BList;
class EvCLink;

class PulseClock {
public:
	// A rescan follows this many pulses after the last one.
	static const int32 kRescanPulses = 150;
	// An alarm fires at a pulse up to this many seconds after its second.
	static const int32 kAlarmTolerance = 2;

	// Starts at the given moment, with the countdown at zero.
	explicit PulseClock(int32 now);

	// One pulse at the given moment: sets the seconds of day and counts the
	// pulse. True when the local day differs from that of the last pulse.
	bool Advance(int32 now);

	// True (and the countdown zeroed) when the countdown reached a rescan.
	bool RescanDue();

	// The first entry of the list (in list order) whose alarm second lies 0 to
	// kAlarmTolerance seconds before the seconds of day (across midnight too);
	// null when none.
	EvCLink* DueAlarm(const BList* list) const;
	// Marks an entry as fired at the given moment: its alarm second moves 5
	// seconds back, so that it cannot fire again, and the next rescan follows
	// 30 pulses later.
	void Fired(EvCLink* entry, int32 now);
	// After a rescan at the given moment: the entries of alarms that fired in
	// the last seconds are marked again, so that a new list (at midnight, or
	// on request right after an alarm) does not fire them twice.
	void Rescanned(BList* list, int32 now);

	int32 SecondsOfDay() const { return fSecondsOfDay; }
	int32 Day() const { return fDay; }
	int32 Countdown() const { return fCountdown; }
	void SetCountdown(int32 pulses) { fCountdown = pulses; }

private:
	struct FiredAlarm {
		std::string path;
		int32 start;
		uint32 alarmSec;
		int32 firedAt;
	};
	static void MoveBack(EvCLink* entry);

	std::vector<FiredAlarm> fFired;
	int32 fSecondsOfDay;
	int32 fDay;  // year * 1000 + day of the year
	int32 fCountdown;
};

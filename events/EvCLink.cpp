/*
 * Holds one event and paints its day map, a string of 49 cells for the shown month and the days
 * around it. The constructor leaves the kind single and the dates zero, so fKind, fStart and fEnd
 * must be set before PokeDays can show the real event. PokeDays marks cells according to the kind,
 * later marks overwriting earlier ones. SetAttentionValue folds the result into a number and so
 * has to run after PokeDays.
 */
#include "EvCLink.h"

#include <cstring>

#include "BEntry.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "entry_ref.h"

const char kEventKindLetters[] = "ymwds-.!>";

int32 EvCLink::evCounter = 0;

namespace {

// Last index of the day map that the resets and fills reach (day 31).
const int kLastDayCell = 38;

// Cell 49 holds the terminating NUL, so writes stop at 48 and indices outside the map are dropped.
void Fill(char* map, int from, int to, char c)
{
	for (int i = from; i <= to; i++)
		if (i >= 0 && i < EV_DAY_MAP_SIZE - 1)
			map[i] = c;
}

void FillCount(char* map, int from, int count, char c)
{
	Fill(map, from, from + count - 1, c);
}

void Set(char* map, int index, char c)
{
	if (index >= 0 && index < EV_DAY_MAP_SIZE - 1)
		map[index] = c;
}

} // namespace

EvCLink::EvCLink(const char* path, int32 days, uint32 alarmSec, int32 tag, int32 spare)
	:
	fEntry(new BEntry(path, false)),
	fRef(new entry_ref),
	fDays(days),
	fAlarmSec(alarmSec),
	fTag(tag),
	fKind(EV_KIND_SINGLE),
	fInView(0),
	fStart(0),
	fEnd(0),
	fWhen(0),
	fAttention(0),
	fWeekOffset(0)
{
	fEntry->GetRef(fRef);
	memset(fAlarm, 0, sizeof(fAlarm));
	memset(fDayMap, '-', sizeof(fDayMap));
	Fill(fDayMap, 7, 36, '0');
	fDayMap[EV_DAY_MAP_SIZE - 1] = '\0';
	evCounter++;
}

EvCLink::~EvCLink()
{
	fEntry->Unset();
	delete fEntry;
	delete fRef;
	evCounter--;
}

void EvCLink::PokeDays(const Datum* shown)
{
	if (fKind == EV_KIND_WEEKLY && shown != nullptr) {
		const int D = TagePerMonat(shown->fMonth - 1, shown->fYear);
		// Repeats the preceding week past the month's end: with D = 30, cells 30-36 (days 23-29)
		// go to 37-43 (day 30 to the 6th).
		memmove(fDayMap + D + 7, fDayMap + D, 7);
		return;
	}

	Fill(fDayMap, 0, 6, '-');
	if (shown == nullptr) {
		Fill(fDayMap, 7, kLastDayCell, '0');
		diagnostic("PokeDays: no date given\n");
		return;
	}
	const Datum& S = *shown;
	const int D = TagePerMonat(S.fMonth - 1, S.fYear);

	if (fKind == EV_KIND_SINGLE) {
		Fill(fDayMap, 7, kLastDayCell, '0');
		Fill(fDayMap, 0, 6, '-');
		// Set before the marks, so an event on the next month's 1st replaces the x.
		Set(fDayMap, D + 8, 'x');
		Datum s(fStart);
		const int32 ahead = FutureDays(&S, &s);
		if (ahead >= 1 && ahead <= 6 && s.fDay <= 4)
			Set(fDayMap, s.fDay + D + 7, '1');
		if (s.fYear == S.fYear && s.fMonth == S.fMonth) {
			Set(fDayMap, s.fDay + 7, '1');
			fInView = 1;
		} else
			fInView = 0;
		return;
	}

	if (fKind <= EV_KIND_WEEKLY)
		return;	// yearly and monthly rules: only the prefix

	Fill(fDayMap, 7, kLastDayCell, '0');
	Fill(fDayMap, 0, 6, '-');
	Set(fDayMap, D + 8, 'x');

	Datum s(fStart);
	Datum e(fEnd);
	if ((S.fYear < s.fYear && S.fYear < e.fYear) || (S.fYear > s.fYear && S.fYear > e.fYear)
		|| (S.fYear < s.fYear && S.fYear > e.fYear)) {
		fInView = 0;
		return;
	}
	if (S.fMonth < s.fMonth && S.fMonth > e.fMonth) {
		fInView = 0;
		return;
	}
	if (S.fMonth == s.fMonth) {
		Fill(fDayMap, s.fDay + 7, kLastDayCell, '1');
		fInView = 1;
	}
	if (S.fMonth == e.fMonth) {
		Fill(fDayMap, 8, 7 + e.fDay, '1');
		fInView = 1;
	}
	if (s.fMonth < S.fMonth && S.fMonth < e.fMonth) {
		Fill(fDayMap, 7, kLastDayCell, '1');
		fInView = 1;
	}
	// With both ends in this month the fills above cover too much: the 5th to the 8th gave 12-38
	// and 8-15. Clearing first leaves the 4 cells 12-15.
	if (S.fMonth == s.fMonth && S.fMonth == e.fMonth) {
		Fill(fDayMap, 7, kLastDayCell, '0');
		Fill(fDayMap, 0, 6, '-');
		fInView = 1;
		const int count = e.fDay - s.fDay + 1;
		if (count > 0)
			FillCount(fDayMap, s.fDay + 7, count, '1');
		else
			diagnostic("PokeDays: end before start (%d days)\n", count);
	}
	if (S.fMonth + 1 == e.fMonth && e.fDay <= 6)
		FillCount(fDayMap, D + 8, e.fDay, '4');
	if (S.fMonth + 1 < e.fMonth)
		FillCount(fDayMap, D + 8, 7, '9');
}

void EvCLink::SetAttentionValue()
{
	uint32 value = 0;
	// Day 0 is bit 31, so an earlier day outweighs all later ones together; days 3 and 4 give 2^28
	// + 2^27.
	for (int d = 0; d <= 30; d++)
		if (fDayMap[7 + d] == '1')
			value += uint32(1) << (31 - d);
	fAttention = value;
}

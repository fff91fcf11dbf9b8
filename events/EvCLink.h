// One event as the scans, the overview and the next-events window hold it in
// memory, with the day map of the month the overview shows.
#pragma once

#include "BString.h"
#include "SupportDefs.h"

class BEntry;
class BView;
class Datum;
struct entry_ref;

// Row kinds: indices into kEventKindLetters.
enum {
	EV_KIND_YEARLY = 0,
	EV_KIND_MONTHLY = 1,
	EV_KIND_WEEKLY = 2,
	EV_KIND_DAILY = 3,
	EV_KIND_SINGLE = 4,
	EV_KIND_AHEAD = 7,	// next-events entry whose alarm time of day is still ahead
	EV_KIND_PASSED = 8	// next-events entry whose alarm time of day has passed
};

extern const char kEventKindLetters[];	// "ymwds-.!>"

// Day map: index 7 + d stands for day d of the shown month (index 7 is the
// day before the 1st); 49 characters and a NUL.
enum { EV_DAY_MAP_SIZE = 50 };

class EvCLink {
public:
	// path: the event file (links not followed); spare is accepted and unused.
	EvCLink(const char* path, int32 days, uint32 alarmSec, int32 tag, int32 spare = 0);
	~EvCLink();

	EvCLink(const EvCLink&) = delete;
	EvCLink& operator=(const EvCLink&) = delete;

	// Fills the day map for the month of the given date.
	void PokeDays(const Datum* shown);
	// Weight of the day map: days 0-30 holding "1" add 2^(31 - day).
	void SetAttentionValue();
	// Creates the row view (TerminView) for this entry and adds it to parent.
	void AddAsChildView(BView* parent, int32 row, int columns, bool big);

	BEntry* fEntry;		// owned
	entry_ref* fRef;	// owned
	int32 fDays;
	uint32 fAlarmSec;
	int32 fTag;
	int32 fKind;
	int32 fInView;
	int32 fStart;
	int32 fEnd;
	int32 fWhen;
	uint32 fAttention;
	int32 fWeekOffset;
	BString fRule;
	BString fLocation;
	char fAlarm[8];
	char fDayMap[EV_DAY_MAP_SIZE];

	// Number of live entries (diagnostics only).
	static int32 evCounter;
};

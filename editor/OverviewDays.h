// The overview calendar's logic, free of views: moving the shown date,
// collecting the events with an alarm, marking the days each one falls on
// and choosing the rows of the month, week and day grids.
#pragma once

#include <vector>

#include "SupportDefs.h"

class BList;
class Datum;
class EvCLink;

// View modes, also the value PageViewValue stores.
enum {
	OVER_MODE_MONTH = 1,
	OVER_MODE_WEEK = 2,
	OVER_MODE_DAY = 3
};

// The shown date moved by step (-1, 0, +1) in a mode: week mode goes back
// to the week's Sunday first and then by 7 days, day mode by one day, month
// mode to the next or previous calendar month with the day clamped to that
// month's length. The time of day stays.
int32 MovedShowDate(int32 shown, int32 mode, int32 step);

// Columns of the title and grid: the days of the shown month + 1, or 8 in
// week mode.
int32 OverviewColumnCount(int32 mode, const Datum& shown);

// Empties list (deleting its entries) and fills it with one entry (tag 2)
// per event of the home folder whose alarm is not "None".
void CollectAlarmEvents(BList* list);

// 1 when the rule of the entry falls on the day, 0 when not, -1 for a
// yearly rule that lists the day of the month but not the month.
int32 IsValidRuleDay(const EvCLink* link, const Datum* day);

// Fills the day maps and attention values of every entry for the month of
// the shown date.
void MarkEventDays(BList* list, const Datum* shown);

// By fAttention, largest first; by fAlarmSec, smallest first. Equal keys
// keep their order.
void SortAttValue(BList* list);
void SortSecValue(BList* list);

struct OverviewRow {
	EvCLink* link;
	int32 row;
};

// The rows of a mode: which entries show, at which row. Week mode also
// sets each entry's fWeekOffset.
std::vector<OverviewRow> OverviewRows(BList* list, int32 mode, const Datum& shown);

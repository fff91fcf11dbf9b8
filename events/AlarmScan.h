// The alarm scans over the event files, the writer of an event's alarm state,
// the home-folder test every list of events applies, and the shared alert.
#pragma once

#include "BString.h"
#include "SupportDefs.h"

class BEntry;
class BFile;
class BList;

// True when the entry lies in the user's home folder (the path equals it or
// continues below it with "/").
bool IsUserEvent(BEntry* entry);
// The same test on a path.
bool IsUserEventPath(const char* path);

// Rewrites EVENT:Warn when the word of 'state' differs from the stored one;
// sets the missed-alarm icon for state 3 and removes the per-file icon for
// every other state. 'flag' has no effect.
void SetWatcherState(BFile* file, int32 state, bool flag = false);

// The alarm scan: fills 'list' (may be null; emptied and its EvCLink entries
// deleted first) with the events whose alarm comes up within the next day,
// writes the state of every scanned event, optionally sorts the list by
// alarm second and shows the summary alert.
void AllEventInAlert(BList* list, bool summary, bool sort);

// The missed-alarm scan: appends one EvCLink per event whose alarm has
// passed, writing the state of every scanned event.
void AlarmEvents(BList* list);

// Removes and deletes every EvCLink of a list; returns how many there were.
int32 EmptyEventList(BList* list);

// The summary text of the alarm scan for the leaf names of today's alarms
// (each preceded by a newline, as gathered) and the count of later ones.
BString AlarmSummaryText(const char* today, int32 next);

// The shared one-button alert "AgendoInfo"; returns without waiting.
void AnyAlert(const char* text, const char* button);

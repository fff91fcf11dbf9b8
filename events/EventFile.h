// Names and words of the event file: its type, its attributes, the alarm
// state words and the folder events normally live in.
#pragma once

#include "SupportDefs.h"

#define EVENT_MIME_TYPE "text/x-Agendo"
#define EDITOR_SIGNATURE "application/x-Event"
#define WATCHER_SIGNATURE "application/x-vnd.Vigilo"
#define QUERY_MIME_TYPE "application/x-vnd.Be-query"
#define WATCHER_REPLICANT_NAME "Vigilbar"

#define EVENT_ATTR_SUMMARY "EVENT:Summary"
#define EVENT_ATTR_DESCRIPTION "EVENT:Description"
#define EVENT_ATTR_LOCATION "EVENT:Location"
#define EVENT_ATTR_CATEGORIE "EVENT:Categorie"
#define EVENT_ATTR_GROUP "EVENT:Group"
#define EVENT_ATTR_ALARM "EVENT:Alarm"
#define EVENT_ATTR_EXTD "EVENT:Extd"
#define EVENT_ATTR_EXRULE "EVENT:ExRule"
#define EVENT_ATTR_WARN "EVENT:Warn"
#define EVENT_ATTR_TSTART "EVENT:tStart"
#define EVENT_ATTR_TEND "EVENT:tEnd"
#define EVENT_ATTR_NEXTA "EVENT:NextA"
#define EVENT_ATTR_LARGE_ICON "BEOS:L:STD_ICON"
#define EVENT_ATTR_SMALL_ICON "BEOS:M:STD_ICON"

#define EVENT_INITIAL_FLAGS "-u-m--"

// Alarm states as AlarmValue returns them, plus the form's rule state.
enum {
	EV_STATE_IDLE = 0,
	EV_STATE_WAIT = 1,
	EV_STATE_NEXT = 2,
	EV_STATE_OOPS = 3,
	EV_STATE_RULE = 4
};

// The word stored in EVENT:Warn for states 0-3 ("idle", "wait", "next",
// "OOPS"); null for any other state.
const char* WatcherStateWord(int32 state);

// The query predicate "((ATTR=*)&&(BEOS:TYPE=='text/x-Agendo'))".
void EventPresencePredicate(const char* attribute, char* buffer, size_t size);

// Fills a 32x32 (1024 bytes) and a 16x16 (256 bytes) B_CMAP8 image.
void GetMissedAlarmIcons(uint8* large, uint8* small);
void GetEventTypeIcons(uint8* large, uint8* small);

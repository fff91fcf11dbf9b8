// Registration of the event type "text/x-Agendo" and its attribute indexes,
// as the editor's application does it at every start.
#pragma once

#include "SupportDefs.h"

class BMessage;

// The editor application's AddToMIME: appends one 'CSTR' attribute
// description (viewable, not editable, width 60, alignment 0) to msg. The
// description text is accepted and not stored. A null message stores
// nothing and writes a diagnostic line.
void AddEventAttrInfo(BMessage* msg, const char* description, const char* publicName,
	const char* attrName, bool extra);
// Appends a 'TIME' description of width 40.
void AddEventTimeAttrInfo(BMessage* msg, const char* publicName, const char* attrName,
	bool extra);
// The twelve descriptions of the event type, in order.
void BuildEventAttrInfo(BMessage* msg);

// Creates the string indexes EVENT:Start, EVENT:End, EVENT:Description,
// EVENT:Alarm, EVENT:Extd and EVENT:Warn on the boot volume; existing ones
// stay.
void CreateEventIndexes();
// Waits until the indexes this program made are filled from the files
// that already carry their attributes (the fill runs on threads of its own).
void WaitForEventIndexFills();
// True when every one of those indexes exists, so that CreateEventIndexes
// has no folder walk to make.
bool EventIndexesExist();

// The registration procedure: the indexes, then the type: kept with a
// fresh application hint when its descriptions hold "Summary", otherwise
// (re)installed whole. Returns true when the type was installed fresh.
bool RegisterEventType();

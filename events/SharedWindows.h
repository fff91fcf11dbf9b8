// The next-events window and the about window both programs show.
#pragma once

#include "BRect.h"
#include "SupportDefs.h"

class BList;
class BWindow;

// Frame of the next-events window; the watcher sets it before each call.
extern BRect next24rect;

#define NEXT_WINDOW_NAME "Agendo_NextWin"
#define ABOUT_WINDOW_NAME "Agendo_InfoWin"

// Sorts the EvCLink entries of list by alarm second counted from now
// (alarms later today first, then those after midnight); stable.
void SortByAlarmFromNow(BList* list, uint32 nowSec);

// The next-events window for the alarm list, shown; null for a null list.
BWindow* ShowNextWindow(BList* list, uint32 nowSec);
// The about window, shown: 0 the editor's name, other values the watcher's.
BWindow* ShowAboutWindow(int which);

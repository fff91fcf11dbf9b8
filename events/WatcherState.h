// Missed alarms, the watcher in the tray, and starting the other program.
#pragma once

#include "SupportDefs.h"

// The editor's start-up check for missed alarms.
void CheckWatcherShutDown();
// Events of the home folder whose EVENT:Warn contains "OOPS".
int32 OopsEvents();
// True when the tray holds the watcher's replicant "Vigilbar"; a non-zero
// what-code is then also broadcast to every running application.
bool CheckDeskbar(int32 what);
// Starts the watcher unless it is in the tray already.
void WatcherStarten();
// Asks the file manager to start the editor for a new event.
void OpenForNewEvent();

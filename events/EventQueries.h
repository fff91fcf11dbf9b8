// The saved query files and the opening of queries, files, folders and
// programs through the file manager.
#pragma once

#include "SupportDefs.h"

struct entry_ref;

struct SavedQuery {
	int32 selector;
	const char* name;
	const char* predicate;
};

// The six saved queries, in the order they are created ("Ev_Rule" first).
extern const SavedQuery kSavedQueries[6];
// The saved query of a selector (1-6); null for others.
const SavedQuery* FindSavedQuery(int32 selector);

// The query-file writer of the editor's application (its CreateQuery):
// creates or opens folder/name, and when the node opens writes
// "_trk/qrystr" and "_trk/qryinitstr" with the predicate and types it
// "application/x-vnd.Be-query". Errors are ignored.
void CreateQueryFile(const char* folder, const char* name, const char* predicate);
// Writes all six saved query files into the settings folder (made when
// missing); the editor does this on its first run.
void CreateSavedQueries();

// The path OpenQuery hands to the file manager for a selector (the settings
// folder's query files for 1-6, the reference's file for 40, the people
// folder for 80, application hints for 83 and 84, "Ev_Aktiv" otherwise).
bool OpenQueryTarget(int32 selector, const entry_ref* ref, char* buffer, size_t size);
// Opens the target of a selector in the file manager. The people folder
// (80) is made when missing. The text editor (83) is the preferred
// application of "text/plain" (through its hint, else the desktop's
// default, started through its desktop entry); the time preferences (84)
// are the hint of "application/x-vnd.Be-TIME", else the first date and
// time settings program of the common desktops that is installed. When
// there is no program to start, an alert says so.
void OpenQuery(int32 selector, entry_ref* ref = nullptr);

// The alerts' texts when 83 or 84 finds nothing to start.
extern const char* const kTextEditorMissing;
extern const char* const kTimeSettingsMissing;

// The file manager's executable into buffer: the program "Tracker" in the
// programs' folder, else where the roster finds it, unless SetTrackerPath
// named another (tests use it to put
// a recorder in its place; null or "" returns to the default).
bool GetTrackerPath(char* buffer, size_t size);
void SetTrackerPath(const char* path);
// Starts the file manager with path as its single argument, without waiting
// and without a command interpreter.
status_t OpenWithTracker(const char* path);
// The number of file-manager starts this process has made.
int32 TrackerStarts();

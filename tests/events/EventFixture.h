// Event files for the tests, made through the storage kit the way the
// editor makes them, and a recorder that stands in for the file manager.
#pragma once

#include <string>
#include <vector>

#include "SupportDefs.h"

struct FixtureEvent {
	std::string name;		// leaf name
	std::string alarm;		// EVENT:Alarm; empty: attribute not written
	int64 start = 0;		// EVENT:tStart
	int64 end = 0;			// EVENT:tEnd; 0: start + 1 hour
	int64 next = 0;			// EVENT:NextA; 0: not written
	std::string warn;		// EVENT:Warn; empty: not written
	std::string extd = "-u-m--";
	std::string summary;	// empty: the name
	bool writeStart = true;
	std::string folder;		// empty: $HOME/events
};

// Creates the event file; returns its path.
std::string MakeEvent(const FixtureEvent& event);

// The stored word of EVENT:Warn ("" when missing).
std::string WarnOf(const std::string& path);
// Whether the file carries its own large and small icon.
bool HasOwnIcons(const std::string& path);
// Size of an attribute, -1 when missing.
int64 AttrSize(const std::string& path, const char* name);

// The events folder of the test home.
std::string EventsFolder();

// An executable stand-in program at path (a shell script that does nothing).
void MakeProgram(const std::string& path);

// Removes the fixture's event folders (the home's events, a folder outside
// the home and a sibling of the home) and stand-in programs.
void ResetFixtureFolders();

// Makes the attribute indexes the scans rely on.
void PrepareIndexes();

// The alerts shown since the last call (text and button label), oldest
// first.
std::vector<std::pair<std::string, std::string>> TakeAlerts();

// The recorder that replaces the file manager: every start appends one line
// "<argument count>\t<arguments joined by tabs>" to a log in the test home.
class TrackerRecorder {
public:
	TrackerRecorder();
	~TrackerRecorder();

	// Waits (bounded) until the log holds count lines, and returns them.
	std::vector<std::string> WaitForCalls(size_t count);
	// The lines there now.
	std::vector<std::string> Calls() const;
	void Clear();

private:
	std::string fLog;
};

/*
 * Gives the event tests their surroundings: event files with chosen attributes, readers for what
 * the program left in them, and recorders for alerts and Tracker calls. Files are built below the
 * test's own folders, which a reset removes between tests. Alerts are caught by a hook installed
 * at program start and collect in one shared list until a test takes them. Tracker calls go to a
 * substitute program whose log is read back, for as long as a recorder object lives.
 */
#include "EventFixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BAlert.h"
#include "BDirectory.h"
#include "BFile.h"
#include "BNodeInfo.h"
#include "EventFile.h"
#include "EventQueries.h"
#include "EventType.h"
#include "FindDirectory.h"
#include "TestEnvironment.h"

namespace {

// The terminator is stored too, so an empty text still makes an attribute of one byte.
void WriteText(BFile& file, const char* name, const std::string& text)
{
	file.WriteAttr(name, B_STRING_TYPE, 0, text.c_str(), text.size() + 1);
}

void WriteTime(BFile& file, const char* name, int64 value)
{
	int32 t = int32(value);
	file.WriteAttr(name, B_TIME_TYPE, 0, &t, sizeof(t));
}

} // namespace

std::string EventsFolder()
{
	return testenv::Home() + "/events";
}

// Returns the path of the new event, or an empty string if the file cannot be created. An empty
// alarm or warn and a zero next are not written at all, so tests can cover absent attributes; an
// empty extd is still written.
std::string MakeEvent(const FixtureEvent& event)
{
	const std::string folder = event.folder.empty() ? EventsFolder() : event.folder;
	create_directory(folder.c_str(), 0755);
	BDirectory dir(folder.c_str());
	BFile file;
	if (dir.CreateFile(event.name.c_str(), &file, false) != B_OK)
		return std::string();
	BNodeInfo info(&file);
	info.SetType(EVENT_MIME_TYPE);
	WriteText(file, EVENT_ATTR_SUMMARY, event.summary.empty() ? event.name : event.summary);
	WriteText(file, EVENT_ATTR_DESCRIPTION, "");
	WriteText(file, EVENT_ATTR_LOCATION, "");
	WriteText(file, EVENT_ATTR_CATEGORIE, "");
	WriteText(file, EVENT_ATTR_GROUP, "");
	if (!event.alarm.empty())
		WriteText(file, EVENT_ATTR_ALARM, event.alarm);
	WriteText(file, EVENT_ATTR_EXTD, event.extd);
	if (!event.warn.empty())
		WriteText(file, EVENT_ATTR_WARN, event.warn);
	if (event.writeStart)
		WriteTime(file, EVENT_ATTR_TSTART, event.start);
	// An end of 0 means one hour after the start, even when the start itself is not written.
	WriteTime(file, EVENT_ATTR_TEND, event.end != 0 ? event.end : event.start + 3600);
	if (event.next != 0)
		WriteTime(file, EVENT_ATTR_NEXTA, event.next);
	return folder + "/" + event.name;
}

std::string WarnOf(const std::string& path)
{
	BNode node(path.c_str());
	char word[64] = {};
	// Reads at most 63 bytes into a zeroed buffer, so the word is terminated even if the attribute
	// is longer.
	ssize_t got = node.ReadAttr(EVENT_ATTR_WARN, B_STRING_TYPE, 0, word, sizeof(word) - 1);
	if (got <= 0)
		return std::string();
	return std::string(word);
}

int64 AttrSize(const std::string& path, const char* name)
{
	BNode node(path.c_str());
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK)
		return -1;
	return info.size;
}

bool HasOwnIcons(const std::string& path)
{
	return AttrSize(path, EVENT_ATTR_LARGE_ICON) == 1024
		&& AttrSize(path, EVENT_ATTR_SMALL_ICON) == 256;
}

void MakeProgram(const std::string& path)
{
	testenv::WriteFile(path, "#!/bin/sh\nexit 0\n");
	std::filesystem::permissions(path, std::filesystem::perms::owner_all
		| std::filesystem::perms::group_read | std::filesystem::perms::group_exec);
}

void ResetFixtureFolders()
{
	testenv::RemoveTree(EventsFolder());
	testenv::RemoveTree(testenv::Root() + "/outside");
	testenv::RemoveTree(testenv::Root() + "/home2");
	testenv::RemoveTree(testenv::Root() + "/apps");
}

namespace {

// Must stay above sAlertRecorder: the hook appends here, and objects in one file are constructed
// in order of declaration.
std::vector<std::pair<std::string, std::string>> sAlerts;

// Every alert of the test program is answered at once and recorded; the
// title tells the shared alert from others.
struct AlertRecorder {
	AlertRecorder()
	{
		// Returning 0 picks the first button, whose label is recorded. An alert titled "Other" is
		// kept as "[Other] text", one titled "AgendoInfo" as its bare text.
		set_alert_test_hook([](const char* title, const char* text, const char* buttons[3]) {
			std::string shown = text != nullptr ? text : "";
			if (title == nullptr || std::string(title) != "AgendoInfo")
				shown = std::string("[") + (title ? title : "") + "] " + shown;
			sAlerts.emplace_back(shown, buttons[0] != nullptr ? buttons[0] : "");
			return int32(0);
		});
	}
} sAlertRecorder;

} // namespace

std::vector<std::pair<std::string, std::string>> TakeAlerts()
{
	std::vector<std::pair<std::string, std::string>> alerts;
	// The swap also empties the shared list, so the next call returns only later alerts.
	alerts.swap(sAlerts);
	return alerts;
}

void PrepareIndexes()
{
	CreateEventIndexes();
}

TrackerRecorder::TrackerRecorder()
	:
	fLog(testenv::Root() + "/tracker-calls.log")
{
	Clear();
	// Set before any Tracker call, because a started process inherits the environment as it is at
	// that moment.
	setenv("AGENDO_TRACKER_LOG", fLog.c_str(), 1);
	SetTrackerPath(AGENDO_FAKE_TRACKER);
}

TrackerRecorder::~TrackerRecorder()
{
	SetTrackerPath(nullptr);
	unsetenv("AGENDO_TRACKER_LOG");
}

void TrackerRecorder::Clear()
{
	std::remove(fLog.c_str());
}

std::vector<std::string> TrackerRecorder::Calls() const
{
	std::vector<std::string> lines;
	std::ifstream in(fLog);
	std::string line;
	while (std::getline(in, line))
		lines.push_back(line);
	return lines;
}

// Polls every 10 ms, about ten seconds in all, then returns what is there; callers must check the
// size, which may be below or above count.
std::vector<std::string> TrackerRecorder::WaitForCalls(size_t count)
{
	// The recorder runs as a process of its own; allow it ample time.
	for (int i = 0; i < 1000; i++) {
		std::vector<std::string> lines = Calls();
		if (lines.size() >= count)
			return lines;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return Calls();
}

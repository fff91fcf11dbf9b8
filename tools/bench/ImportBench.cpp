// Importing a calendar of 10,000 VEVENTs against the floor: writing the same
// event text, type and attributes to as many files in one plain loop. Prints
// both times, their ratio and the peak memory of each phase.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BFile.h"
#include "BenchSupport.h"
#include "CalendarImport.h"
#include "EventFile.h"
#include "EventFields.h"
#include "FindDirectory.h"
#include "PlainImport.h"

namespace {

// The exit status also rests on this number, since main compares the imported count with it.
const int kEvents = 10000;

// Peak resident memory of the process in KiB since the last reset.
long PeakKiB()
{
	// Scans the status text for the VmHWM line. The number is read from character 6 on, past the
	// label, and stol stops before the unit. The result is -1 if no such line is found.
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.compare(0, 6, "VmHWM:") == 0)
			return std::stol(line.substr(6));
	}
	return -1;
}

void ResetPeak()
{
	// Writing 5 sets the high-water mark back to the current resident size, so a later peak still
	// includes what the process holds already. The temporary stream closes within the statement,
	// so the write is done on return.
	std::ofstream("/proc/self/clear_refs") << "5";
}

std::string Calendar()
{
	std::string text = "BEGIN:VCALENDAR\r\nPRODID:-//Example//Bench//EN\r\nVERSION:2.0\r\n";
	char line[512];
	for (int i = 0; i < kEvents; i++) {
		// Days end at 28, so each date is valid in each month. Event 30 gets day 30 % 28 + 1 = 3
		// and month 30 / 28 % 12 + 1 = 2.
		int day = i % 28 + 1;
		int month = i / 28 % 12 + 1;
		// Events run from half past an hour to the next full hour: i = 19 gives 19:30 to 20:00,
		// the latest. Text beyond 511 characters would be cut without notice.
		snprintf(line, sizeof(line),
			"BEGIN:VEVENT\r\nUID:bench-%d@example.org\r\nDTSTAMP:20260101T000000Z\r\n"
			"DTSTART:2026%02d%02dT%02d3000Z\r\nDTEND:2026%02d%02dT%02d0000Z\r\n"
			"SUMMARY:Meeting number %d\\, room %d\r\n"
			"DESCRIPTION:Agenda for meeting %d:\\n1. Numbers\\n2. Plans\\; the rest\r\n"
			"LOCATION:Building %d\r\nCATEGORIES:Work,Team\r\n"
			"ORGANIZER;CN=Anna:mailto:anna@example.org\r\n"
			"ATTENDEE;CN=Bob;PARTSTAT=ACCEPTED:mailto:bob%d@example.org\r\n",
			i, month, day, i % 20, month, day, i % 20 + 1, i, i % 7, i, i % 9, i % 50);
		text += line;
		if (i % 10 == 0)
			text += "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n";
		else
			text += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n"
				"TRIGGER:-PT15M\r\nEND:VALARM\r\n";
		text += "END:VEVENT\r\n";
	}
	return text + "END:VCALENDAR\r\n";
}

} // namespace

int main()
{
	bench_support::TempHome home("ImportBench");
	std::string calendar = Calendar();
	std::string path = home.Root() + "/bench.ics";
	std::ofstream(path, std::ios::binary) << calendar;

	// The floor's input, made beforehand: each event's text and attributes.
	CalendarImport prepare;
	prepare.Read(path.c_str());
	std::vector<std::string> texts;
	std::vector<EventFields> records;
	{
		size_t pos = 0;
		while ((pos = calendar.find("\nBEGIN:VEVENT", pos)) != std::string::npos) {
			// The 10 is the length of END:VEVENT, so the text ends with that marker. It begins
			// with the newline that the search matched.
			size_t end = calendar.find("END:VEVENT", pos) + 10;
			texts.push_back(calendar.substr(pos, end - pos));
			EventFields record;
			PlainImport import(&record);
			import.Load(texts.back());
			import.Run();
			records.push_back(record);
			pos = end;
		}
	}
	std::string folderFloor = home.Home() + "/floor";
	std::string folderImport = CalendarImport::EventsFolder();
	create_directory(folderFloor.c_str(), 0755);

	ResetPeak();
	long peakBefore = PeakKiB();
	bigtime_t start = system_time();
	for (size_t i = 0; i < records.size(); i++) {
		// The file object lives for one pass, so closing it counts in the floor's time.
		std::string name = folderFloor + "/bench.Meeting_" + std::to_string(i);
		BFile file(name.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		file.Write(texts[i].data(), texts[i].size());
		file.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, EVENT_MIME_TYPE,
			sizeof(EVENT_MIME_TYPE));
		records[i].Save(&file);
	}
	double floorSeconds = bench_support::SecondsSince(start);
	long floorPeak = PeakKiB();

	// The floor's texts and records stay in memory, so the import's peak includes them.
	ResetPeak();
	start = system_time();
	// Reading the calendar is timed here, while the floor's texts and records were prepared before
	// its clock started.
	CalendarImport import;
	import.Read(path.c_str());
	import.Run(folderImport.c_str(), false);
	double importSeconds = bench_support::SecondsSince(start);
	long importPeak = PeakKiB();

	printf("calendar: %d VEVENTs, %.1f MiB\n", kEvents, calendar.size() / 1048576.0);
	printf("floor (same attributes, one loop): %.3f s, %.1f us per event\n", floorSeconds,
		floorSeconds * 1e6 / kEvents);
	printf("import: %.3f s, %.1f us per event, %d imported, %d failed\n", importSeconds,
		importSeconds * 1e6 / kEvents, import.Imported(), import.Failed());
	printf("ratio import / floor: %.3f (goal at most 1.25)\n", importSeconds / floorSeconds);
	printf("peak memory: process %.1f MiB at start of the floor, %.1f MiB in the floor, "
		"%.1f MiB in the import (goal at most 64 MB)\n", peakBefore / 1024.0,
		floorPeak / 1024.0, importPeak / 1024.0);
	fflush(stdout);
	// Success means that every event was imported; the time and memory goals are only printed.
	return import.Imported() == kEvents ? 0 : 1;
}

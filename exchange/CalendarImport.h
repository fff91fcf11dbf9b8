// Cuts a calendar into one event file per VEVENT in the events folder: the
// file holds the VEVENT's text, its type and the event's attributes as the
// plain-text import reads them.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EventFields.h"
#include "SupportDefs.h"

class CalendarImport {
public:
	// Calendars larger than this are not read.
	static const int64 kMaxSize = 64LL * 1024 * 1024;
	// Events of one import; the ones beyond are left out, and the report
	// says so.
	static const int32 kMaxEvents = 10000;

	CalendarImport();

	// Reads the calendar file; B_OK, or an error with Message() set.
	status_t Read(const char* path);
	// Takes the text of a calendar named leafName.
	void SetText(std::string text, const char* leafName);

	// VEVENTs that have their END:VEVENT.
	int32 CountEvents() const { return int32(fEvents.size()); }

	// Writes the events into the folder, made when missing; with
	// moveEndToStart every event's end becomes its start. 'saved' is called
	// after each event file is written.
	status_t Run(const char* folder, bool moveEndToStart,
		const std::function<void(const EventFields&, const char* path)>& saved = nullptr);

	void SetMaxEvents(int32 count) { fMaxEvents = count; }

	int32 Imported() const { return fImported; }
	int32 Failed() const { return fFailed; }
	int32 Skipped() const { return fSkipped; }
	// The last event read, as the form then shows it.
	const EventFields& LastEvent() const { return fRecord; }
	// The text of the final alert, or of the reason nothing was imported.
	std::string Report() const;
	const std::string& Message() const { return fMessage; }

	// The home folder's "events".
	static std::string EventsFolder();
	// The leaf name up to and including its first "."; empty without one.
	static std::string NamePrefix(const char* leafName);
	// The name part of a summary: blanks as "_", "/" as "-", cut before a
	// link in angle brackets, no control bytes or broken UTF-8, at most
	// 'limit' bytes.
	static std::string NamePart(const std::string& summary, size_t limit);

private:
	struct Range {
		size_t begin;
		size_t end;
	};

	// A name of the folder not used before in this import, not the
	// calendar itself and no link.
	std::string UniqueName(const std::string& folder, std::string name);

	std::string fText;
	std::string fSource;
	std::string fPrefix;
	std::vector<Range> fEvents;
	std::set<std::string> fNames;
	std::map<std::string, int32> fNextSuffix;
	EventFields fRecord;
	int32 fImported;
	int32 fFailed;
	int32 fSkipped;
	int32 fMaxEvents;
	std::string fMessage;
};

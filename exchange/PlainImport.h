// Reads one event out of a text of iCalendar-style keyword lines (a VEVENT,
// a vCalendar or a plain text with SUMMARY:, DTSTART: ... lines) into an
// import sink: the summary, description, start, end, location, categories
// and group, the alarm lead, the rule and the attendees.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ContentLineReader.h"
#include "SupportDefs.h"

class ImportSink;

class PlainImport {
public:
	explicit PlainImport(ImportSink* sink);

	// Reads the text; then Run() fills the sink in the import's order.
	void Load(std::string_view text);
	void Run();

	// The steps of Run().
	// A keyword's value into the field of that index.
	bool SegmentFromPlain(const char* keyword, int32 index);
	// The attendees' addresses appended to the description as a block
	// "ATTENDEE;" with one address per line.
	void AddToDescription(const char* keyword);
	// Alarm choice from TRIGGER (else DURATION) of the event's alarm.
	void ImportLook4Alarm();
	// Rule text from the RRULE.
	void ImportLook4Rule();

	// Decodes the quoted-printable forms of mail programs ("=E4", "=0D=0A",
	// soft breaks) and the escapes "\\n" and "\\," in place; a line feed at
	// the very end goes.
	static void IsoToUtf(std::string* text);

	// The alarm choice for a lead in seconds, rounded up to a listed one.
	static const char* AlarmChoiceForLead(int64 seconds);

	// What was found, line by line.
	const std::string& Info() const { return fInfo; }

private:
	const ContentLine* Find(const char* keyword, bool inAlarm) const;
	std::string TextValue(const ContentLine& line, int32 index) const;
	bool TimeValue(const ContentLine& line, int64* time) const;

	ImportSink* fSink;
	std::vector<ContentLine> fLines;
	std::vector<size_t> fEventLines;
	std::vector<size_t> fAlarmLines;
	bool fCalendar;
	std::string fInfo;
};

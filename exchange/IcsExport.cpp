/*
 * Builds the calendar text of an event, and separately stores a finished text in the file picked
 * in a save panel. Compose gathers the fields, settles whether times are written as UTC, zoned or
 * floating, and then appends the pieces in a fixed order, passing variable content through Line
 * for folding. Write takes its text from the message and does not call Compose; the first step
 * that fails decides the alert.
 */
#include "IcsExport.h"

#include <cstdio>
#include <cstring>

#include "AlarmTiming.h"
#include "AttendeeBlock.h"
#include "BFile.h"
#include "BMessage.h"
#include "BPath.h"
#include "BString.h"
#include "Clock.h"
#include "Errors.h"
#include "EventFields.h"
#include "IcalDuration.h"
#include "IcalText.h"
#include "IcalTime.h"
#include "ImportSink.h"
#include "MailtoBuilder.h"
#include "RuleConversion.h"
#include "ZoneComponent.h"
#include "ZoneDatabase.h"
#include "entry_ref.h"

namespace {

// FNV-1a, for a UID that stays the same for the same event and moment.
uint64 Hash(const std::string& text, uint64 hash = 1469598103934665603ULL)
{
	// A former result passed in as hash is continued, so several texts chain into one value. The
	// unsigned type keeps bytes above 127 from being sign-extended.
	for (unsigned char c : text) {
		hash ^= c;
		hash *= 1099511628211ULL;
	}
	return hash;
}

// A content line, folded, after the line feed that ends the line before.
void Line(std::string* text, const std::string& line)
{
	// Fold also ends its last line with a line feed; that one is dropped because the next piece
	// brings its own.
	std::string folded = IcalText::Fold(line);
	folded.pop_back();
	*text += "\n" + folded;
}

std::string CategoryList(const std::string& text)
{
	// Each category is escaped by itself so that the commas between them stay bare. Escaping the
	// whole text would turn "a,b" into "a\,b", a single category.
	std::string list;
	size_t pos = 0;
	while (true) {
		size_t comma = text.find(',', pos);
		// Testing pos rather than list keeps an empty first item: ",a" comes out as ",a".
		if (pos > 0)
			list += ",";
		list += IcalText::Escape(text.substr(pos, comma == std::string::npos
			? std::string::npos : comma - pos));
		if (comma == std::string::npos)
			break;
		pos = comma + 1;
	}
	return list;
}

} // namespace

std::string IcsExport::Compose(const EventFields& event)
{
	std::string summary = event.GetField(FIELD_SUMMARY);
	std::string description = event.Description();
	std::string location = event.GetField(FIELD_LOCATION);
	std::string categories = event.GetField(FIELD_CATEGORIE);
	std::string group = event.GetField(FIELD_GROUP);
	const std::string& alarm = event.Alarm();
	bool rule = alarm == "Rule";
	// This may be empty for a rule without an RRULE form; the event then gets no RRULE line,
	// though its times are still written as those of a rule.
	std::string rrule = rule ? RuleConversion::ToRRule(event.Rule().c_str()) : std::string();
	int64 start = event.StartValue();
	int64 end = event.EndValue();
	int64 now = real_time_clock();

	// A rule repeats at its local wall time: in the process's zone, or
	// floating when that zone is not a database zone.
	std::string zone;
	bool utc = !rule;
	if (rule) {
		zone = ZoneDatabase::LocalZone();
		if (!zone.empty()) {
			std::vector<zone_transition> changes;
			// The window runs from a year before the start to the largest 32-bit time. A zone with
			// no change in it and offset 0 behaves like UTC, so the times get a "Z" and no zone
			// component is needed.
			ZoneDatabase::Transitions(zone, start - 366 * 86400LL, 2147483647LL, &changes);
			if (changes.empty() && ZoneDatabase::OffsetAt(zone, start) == 0) {
				utc = true;
				zone.clear();
			}
		}
	}
	// Uses utc and zone by reference, so both must be settled before the first call. UTC is tested
	// first, then the zone; with neither, the local wall time is written bare.
	auto timeLine = [&](const char* name, int64 time) {
		if (utc)
			return std::string(name) + ":" + IcalTime::UtcText(time);
		if (!zone.empty())
			return std::string(name) + ";TZID=" + zone + ":" + IcalTime::LocalText(time);
		return std::string(name) + ":" + IcalTime::LocalText(time);
	};

	// The pieces of the text in their order; each starts with the line feed
	// that ends the line before, so the empty lines fall where they always
	// did. Content lines are folded.
	std::string text;
	text.reserve(1024 + description.size() * 2);
	text += "BEGIN:VCALENDAR";
	text += "\nPRODID:-//Orvan - Brindle Soft//Agendo ";
	text += "\nVERSION:(m4) 0.938";
	text += "\nMETHOD:PUBLISH";
	if (!zone.empty()) {
		// Must be the same zone name that timeLine writes as TZID, or the times would refer to a
		// component that is not there.
		std::string component = ZoneComponent::Compose(zone, start);
		component.pop_back();
		text += "\n" + component;
	}
	text += "\nBEGIN:VEVENT";
	text += "\n";
	char uid[64];
	// The start is hashed first and its result seeds the hash of the texts. At most 16 + 1 + 20 +
	// 7 characters are written, which fits the 64 bytes.
	snprintf(uid, sizeof(uid), "%016llx-%lld@agendo",
		(unsigned long long)Hash(summary + "\n" + description, Hash(std::to_string(start))),
		(long long)now);
	Line(&text, timeLine("DTSTART", start));
	Line(&text, timeLine("DTEND", end));
	Line(&text, std::string("UID:") + uid);
	Line(&text, "DTSTAMP:" + IcalTime::UtcText(now));
	for (const std::string& attendee : AttendeeBlock::Addresses(description)) {
		std::string address = MailtoBuilder::AddressPart(attendee);
		// An address in bare angle brackets is exactly two characters shorter than the attendee
		// text; anything beyond that is taken as a name before the "<".
		std::string name = attendee.size() > address.size() + 2
			? attendee.substr(0, attendee.rfind('<')) : std::string();
		while (!name.empty() && name.back() == ' ')
			name.pop_back();
		// A quoted parameter value cannot hold a double quote, so these are dropped from the name.
		std::string quoted;
		for (char c : name) {
			if (c != '"')
				quoted.push_back(c);
		}
		Line(&text, "ATTENDEE" + (quoted.empty() ? std::string() : ";CN=\"" + quoted + "\"")
			+ ":mailto:" + address);
	}
	text += "\n";
	Line(&text, "SUMMARY:" + IcalText::Escape(summary));
	text += "\n";
	// Here and for the next three fields, a text of one or two bytes counts as empty and gets no
	// line.
	if (description.size() > 2) {
		Line(&text, "DESCRIPTION:" + IcalText::Escape(description));
		text += "\n";
	}
	if (location.size() > 2)
		Line(&text, "LOCATION:" + IcalText::Escape(location));
	if (categories.size() > 2)
		Line(&text, "CATEGORIES:" + CategoryList(categories));
	if (group.size() > 2) {
		Line(&text, "GROUP:" + IcalText::Escape(group));
		text += "\n";
	}
	text += "\n";
	// The alarm text is either "Rule" or a lead time, so an event gets an RRULE or a VALARM, not
	// both.
	int32 lead = AlarmOffset(alarm.c_str());
	if (rule && !rrule.empty()) {
		Line(&text, "RRULE:" + rrule);
		// The start counts as an occurrence in other programs: leave it out
		// when the rule has none there.
		if (!RuleConversion::IsOccurrence(event.Rule().c_str(), start))
			Line(&text, timeLine("EXDATE", start));
		text += "\n";
	} else if (!rule && alarm != "None" && lead > 0) {
		text += "\nBEGIN:VALARM";
		// The sign puts the alarm before the start: a lead of 900 is passed on as -900. Widening
		// comes before negating.
		Line(&text, "TRIGGER:" + IcalDuration::Format(-int64(lead)));
		text += "\nACTION:DISPLAY";
		Line(&text, "DESCRIPTION:" + IcalText::Escape(summary.empty() ? "Event" : summary));
		text += "\nEND:VALARM";
		text += "\n";
	}
	text += "\nEND:VEVENT";
	text += "\nEND:VCALENDAR";
	text += "\n";
	return text;
}

bool IcsExport::Write(const BMessage* message, std::string* alertText,
	std::string* alertButton)
{
	if (message == nullptr || message->what != '4exp') {
		*alertText = "oops.. ";
		*alertButton = "Darn";
		return false;
	}
	BString text;
	if (message->FindString("savetext", &text) != B_OK) {
		*alertText = "no Text ? ";
		*alertButton = "ok";
		return false;
	}
	BString name;
	entry_ref directory;
	BPath path;
	// Each step runs only while status is B_OK, so the first error survives unchanged to the alert
	// below.
	status_t status = message->FindString("name", &name);
	if (status == B_OK)
		status = message->FindRef("directory", &directory);
	if (status == B_OK)
		status = path.SetTo(&directory);
	// A slash in the name would lead out of the chosen folder.
	if (status == B_OK && (name.Length() == 0 || strchr(name.String(), '/') != nullptr))
		status = B_BAD_VALUE;
	if (status == B_OK)
		status = path.Append(name.String());
	BFile file;
	// Erasing matters when the file exists: a shorter text would otherwise leave the old ending
	// behind.
	if (status == B_OK)
		status = file.SetTo(path.Path(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	if (status == B_OK) {
		ssize_t written = file.Write(text.String(), text.Length());
		// A short write carries no error code of its own and is reported as B_IO_ERROR.
		if (written != text.Length())
			status = written < 0 ? status_t(written) : B_IO_ERROR;
	}
	if (status != B_OK) {
		*alertText = std::string("The calendar file ")
			+ (path.Path() != nullptr ? path.Path() : name.String())
			+ " could not be written: " + status_text(status);
		*alertButton = "ok";
		return false;
	}
	return true;
}

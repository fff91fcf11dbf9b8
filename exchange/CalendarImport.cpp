/*
 * Splits a calendar text into its events and writes each one as a file with attributes. Read loads
 * the file and passes it to SetText, which records every complete event as a pair of offsets into
 * the kept text. Run then cuts the events out by these offsets, parses each into the one shared
 * record, picks a name and saves. Read or SetText must therefore come before Run, and the text
 * must stay unchanged between them. Report turns the counters, or the message of a failure, into
 * the text for the user.
 */
#include "CalendarImport.h"

#include <algorithm>
#include <cstring>

#include "BFile.h"
#include "BPath.h"
#include "BEntry.h"
#include "ContentLineReader.h"
#include "Diagnostics.h"
#include "Errors.h"
#include "EventFile.h"
#include "FindDirectory.h"
#include "LabelTable.h"
#include "PlainImport.h"

namespace {

const size_t kNameLimit = 255;
// Bytes held back for what UniqueName appends: a "-" and up to seven digits.
const size_t kSuffixRoom = 8;

// Length of the UTF-8 sequence at text[i], or 0 when it is broken.
size_t SequenceLength(const std::string& text, size_t i)
{
	unsigned char c = text[i];
	size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3
		: (c >> 3) == 0x1E ? 4 : 0;
	if (length == 0 || i + length > text.size())
		return 0;
	// Each byte after the first must have the form 10xxxxxx, otherwise the lead byte alone counts
	// as broken and the caller goes on with the next byte.
	for (size_t k = 1; k < length; k++) {
		if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
			return 0;
	}
	return length;
}

} // namespace

CalendarImport::CalendarImport()
	:
	fImported(0),
	fFailed(0),
	fSkipped(0),
	fMaxEvents(kMaxEvents)
{
}

std::string CalendarImport::EventsFolder()
{
	BPath home;
	if (find_directory(B_USER_DIRECTORY, &home) != B_OK)
		return std::string();
	return std::string(home.Path()) + "/events";
}

std::string CalendarImport::NamePrefix(const char* leafName)
{
	if (leafName == nullptr)
		return std::string();
	const char* dot = strchr(leafName, '.');
	if (dot == nullptr)
		return std::string();
	// The length includes the dot, so "work.old.ics" gives "work.". Half the name limit, 127
	// bytes, is the most a prefix takes, which leaves room for the summary.
	return NamePart(std::string(leafName, dot - leafName + 1), kNameLimit / 2);
}

std::string CalendarImport::NamePart(const std::string& summary, size_t limit)
{
	std::string text = summary;
	// A link at the very start is not cut, since that would leave no name; "Trip <http" becomes
	// "Trip_".
	size_t cut = text.find("<http");
	if (cut != std::string::npos && cut > 0)
		text.resize(cut);
	cut = text.find("<ftp");
	if (cut != std::string::npos && cut > 0)
		text.resize(cut);
	std::string name;
	for (size_t i = 0; i < text.size();) {
		unsigned char c = text[i];
		size_t length = SequenceLength(text, i);
		if (length == 0) {
			// Broken bytes become "_" without a look at the limit. The loop at the end trims the
			// excess, which consists of such underscores only, so no UTF-8 sequence is split.
			name.push_back('_');
			i++;
			continue;
		}
		if (name.size() + length > limit)
			break;
		if (c == ' ')
			name.push_back('_');
		else if (c == '/')
			name.push_back('-');
		else if (c < 0x20 || c == 0x7F)
			name.push_back('_');
		else
			name.append(text, i, length);
		i += length;
	}
	while (!name.empty() && name.size() > limit)
		name.pop_back();
	return name;
}

status_t CalendarImport::Read(const char* path)
{
	fText.clear();
	fEvents.clear();
	fMessage.clear();
	BFile file(path, B_READ_ONLY);
	status_t status = file.InitCheck();
	off_t size = 0;
	if (status == B_OK)
		status = file.GetSize(&size);
	if (status == B_OK && size > kMaxSize) {
		fMessage = "The calendar is larger than 64 MiB and was not imported.";
		return B_BAD_VALUE;
	}
	std::string text;
	if (status == B_OK) {
		text.resize(size_t(size));
		// A read may return fewer bytes than the size asked for; the text is then shortened to
		// what really came.
		ssize_t read = size > 0 ? file.ReadAt(0, text.data(), text.size()) : 0;
		if (read < 0)
			status = status_t(read);
		else
			text.resize(size_t(read));
	}
	if (status != B_OK) {
		fMessage = std::string("The calendar could not be read: ") + status_text(status);
		return status;
	}
	// The path is normalized so that UniqueName can compare it as a string with the paths it
	// builds and keep the import from overwriting its own source.
	BPath where(path, nullptr, true);
	SetText(std::move(text), where.Leaf());
	fSource = where.Path() != nullptr ? where.Path() : path;
	return B_OK;
}

void CalendarImport::SetText(std::string text, const char* leafName)
{
	fText = std::move(text);
	fPrefix = NamePrefix(leafName);
	fEvents.clear();
	fSkipped = 0;
	ContentLineReader reader(fText);
	ContentLine line;
	bool open = false;
	size_t begin = 0;
	while (reader.Next(&line)) {
		if (line.name == "BEGIN" && line.value == "VEVENT") {
			// A second BEGIN before the END gives up the unfinished event, counts it as skipped
			// and starts anew.
			if (open)
				fSkipped++;
			open = true;
			// The range takes in the byte before BEGIN, normally the line feed of the line above:
			// after "BEGIN:VCALENDAR" and its line feed the event line is at 16 and the range
			// starts at 15. At the start of the text it stays 0.
			begin = line.begin > 0 ? line.begin - 1 : 0;
		} else if (line.name == "END" && line.value == "VEVENT" && open) {
			open = false;
			size_t end = line.end;
			while (end > line.begin && (fText[end - 1] == '\n' || fText[end - 1] == '\r'))
				end--;
			fEvents.push_back(Range{begin, end});
		}
	}
	if (open)
		fSkipped++;
}

std::string CalendarImport::UniqueName(const std::string& folder, std::string name)
{
	if (name.empty() || name == "." || name == "..")
		name = "_" + name;
	// Taken means used in this run, the calendar itself, or a symbolic link, through which a write
	// would land elsewhere. An ordinary file of that name counts as free and is written over.
	auto taken = [&](const std::string& candidate) {
		if (fNames.count(candidate) != 0)
			return true;
		std::string path = folder + "/" + candidate;
		return path == fSource || BEntry(path.c_str()).IsSymLink();
	};
	std::string candidate = name;
	// The next number is remembered per name, so many equal summaries do not each search again
	// from 2: three events "Lunch" become "Lunch", "Lunch-2" and "Lunch-3".
	int32& next = fNextSuffix[name];
	if (next == 0)
		next = 2;
	while (taken(candidate))
		candidate = name + "-" + std::to_string(next++);
	fNames.insert(candidate);
	return candidate;
}

status_t CalendarImport::Run(const char* folder, bool moveEndToStart,
	const std::function<void(const EventFields&, const char* path)>& saved)
{
	// The old message goes too, so an error from Read has to be reported before Run is called.
	fImported = fFailed = 0;
	fNames.clear();
	fNextSuffix.clear();
	fMessage.clear();
	std::string events = folder != nullptr ? folder : "";
	if (events.empty()) {
		fMessage = "No events folder.";
		return B_BAD_VALUE;
	}
	status_t status = create_directory(events.c_str(), 0755);
	if (status != B_OK) {
		fMessage = "The events folder " + events + " could not be made: " + status_text(status);
		return status;
	}

	size_t count = std::min(fEvents.size(), size_t(fMaxEvents));
	for (size_t number = 0; number < count; number++) {
		const Range& range = fEvents[number];
		std::string_view text(fText.data() + range.begin, range.end - range.begin);
		// The record is shared by all events; without the reset, fields missing in one event would
		// keep the values of the one before.
		fRecord.Reset();
		PlainImport import(&fRecord);
		import.Load(text);
		import.Run();
		fRecord.CheckLink();
		fRecord.CheckAttendees();
		if (moveEndToStart)
			fRecord.ToggleEnd2Start();

		// Prefix and part together stay within 247 bytes, so a suffix still fits into 255. A
		// summary that leaves nothing is replaced by the event's number, counted from 1.
		std::string part = NamePart(fRecord.GetField(0), kNameLimit - kSuffixRoom
			- fPrefix.size());
		if (part.empty())
			part = std::to_string(number + 1);
		std::string path = events + "/" + UniqueName(events, fPrefix + part);

		BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		status_t result = file.InitCheck();
		if (result == B_OK) {
			ssize_t written = file.Write(text.data(), text.size());
			if (written != ssize_t(text.size()))
				result = written < 0 ? status_t(written) : B_IO_ERROR;
		}
		if (result == B_OK) {
			ssize_t written = file.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0,
				EVENT_MIME_TYPE, sizeof(EVENT_MIME_TYPE));
			if (written != ssize_t(sizeof(EVENT_MIME_TYPE)))
				result = written < 0 ? status_t(written) : B_IO_ERROR;
		}
		if (result == B_OK)
			result = fRecord.Save(&file);
		if (result != B_OK) {
			diagnostic("CalendarImport: %s: %s\n", path.c_str(), status_text(result));
			fFailed++;
			// Only a file that was opened here is removed, so no half-written event stays behind;
			// an entry that could not be opened is left alone. The loop goes on, and Run still
			// returns B_OK: Failed() holds the count.
			if (file.InitCheck() == B_OK) {
				file.Unset();
				BEntry(path.c_str()).Remove();
			}
			continue;
		}
		// Closed before the callback, which may then open the file itself.
		file.Unset();
		fImported++;
		if (saved)
			saved(fRecord, path.c_str());
	}
	return B_OK;
}

std::string CalendarImport::Report() const
{
	if (!fMessage.empty())
		return fMessage;
	std::string text = " Imported " + std::to_string(fImported) + " Events.\n\n"
		+ getLabel(115);
	if (fFailed > 0)
		text += "\n\n" + std::to_string(fFailed) + " events could not be written.";
	if (fEvents.size() > size_t(fMaxEvents))
		text += "\n\nThe calendar holds " + std::to_string(fEvents.size())
			+ " events; only the first " + std::to_string(fMaxEvents) + " were imported.";
	return text;
}

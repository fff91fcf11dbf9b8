/*
 * Loads an event's attributes from its file node into plain fields and stores them back. Read goes
 * through small helpers that leave their target alone when an attribute cannot be read. Write
 * sends everything through helpers that tell the observer first, then do the work and append a
 * failure to a list, so one failed step does not stop the next. The observer is a single pointer
 * shared by all records.
 */
#include "EventRecord.h"

#include <cstring>
#include <string>

#include "BNode.h"
#include "Errors.h"
#include "EventFile.h"

namespace {

EventRecord::WriteObserver sObserver = nullptr;

void Observe(const char* name, bool removal)
{
	if (sObserver != nullptr)
		sObserver(name, removal);
}

bool ReadText(const BNode* node, const char* name, BString* text)
{
	attr_info info;
	// Refuses empty values and sizes above 64 MiB (1 << 26 bytes) before memory is reserved for
	// them.
	if (node->GetAttrInfo(name, &info) != B_OK || info.size <= 0 || info.size > (1 << 26))
		return false;
	std::string bytes(size_t(info.size), '\0');
	ssize_t read = node->ReadAttr(name, B_STRING_TYPE, 0, bytes.data(), bytes.size());
	if (read <= 0)
		return false;
	// After a short read only the bytes that arrived are kept; c_str() supplies a terminator if
	// the stored value had none.
	bytes.resize(size_t(read));
	// The stored text ends at its NUL.
	text->SetTo(bytes.c_str());
	return true;
}

bool ReadTime(const BNode* node, const char* name, int32* time)
{
	int32 value = 0;
	// Only a full four-byte value counts, so a short read never puts half a time into the record.
	if (node->ReadAttr(name, B_TIME_TYPE, 0, &value, sizeof(value)) != ssize_t(sizeof(value)))
		return false;
	*time = value;
	return true;
}

void Note(std::vector<EventRecord::Failure>* failures, const char* name, status_t status)
{
	if (failures != nullptr)
		failures->push_back({name, status});
}

void WriteText(BNode* node, const char* name, const char* text, size_t size,
	std::vector<EventRecord::Failure>* failures)
{
	Observe(name, false);
	ssize_t written = node->WriteAttr(name, B_STRING_TYPE, 0, text, size);
	// A negative result is itself the error code; a short count, such as 3 of 5 bytes, carries
	// none and is noted as B_IO_ERROR.
	if (written != ssize_t(size))
		Note(failures, name, written < 0 ? status_t(written) : B_IO_ERROR);
}

void WriteString(BNode* node, const char* name, const BString& text,
	std::vector<EventRecord::Failure>* failures)
{
	// The + 1 stores the NUL as well, so an empty text becomes a one-byte value that ReadText
	// accepts, not a missing attribute.
	WriteText(node, name, text.String(), size_t(text.Length()) + 1, failures);
}

void WriteTime(BNode* node, const char* name, int32 time,
	std::vector<EventRecord::Failure>* failures)
{
	Observe(name, false);
	ssize_t written = node->WriteAttr(name, B_TIME_TYPE, 0, &time, sizeof(time));
	if (written != ssize_t(sizeof(time)))
		Note(failures, name, written < 0 ? status_t(written) : B_IO_ERROR);
}

void Remove(BNode* node, const char* name, std::vector<EventRecord::Failure>* failures)
{
	Observe(name, true);
	status_t status = node->RemoveAttr(name);
	if (status != B_OK && status != B_ENTRY_NOT_FOUND)
		Note(failures, name, status);
}

} // namespace

EventRecord::EventRecord()
	:
	extd(EVENT_INITIAL_FLAGS),
	start(0),
	end(0),
	next(0),
	hasAlarm(false),
	hasStart(false),
	hasEnd(false),
	hasNext(false)
{
}

void EventRecord::Read(const BNode* node)
{
	if (node == nullptr || node->InitCheck() != B_OK)
		return;
	// True for a stored empty text too: the mark tells a missing alarm from an empty one.
	hasAlarm = ReadText(node, EVENT_ATTR_ALARM, &alarm);
	ReadText(node, EVENT_ATTR_SUMMARY, &summary);
	ReadText(node, EVENT_ATTR_DESCRIPTION, &description);
	ReadText(node, EVENT_ATTR_LOCATION, &location);
	ReadText(node, EVENT_ATTR_GROUP, &group);
	ReadText(node, EVENT_ATTR_CATEGORIE, &categorie);
	ReadText(node, EVENT_ATTR_EXRULE, &rule);
	if (ReadText(node, EVENT_ATTR_WARN, &warn))
		warn.Truncate(15);
	hasEnd = ReadTime(node, EVENT_ATTR_TEND, &end);
	hasStart = ReadTime(node, EVENT_ATTR_TSTART, &start);
	hasNext = ReadTime(node, EVENT_ATTR_NEXTA, &next);
}

status_t EventRecord::Write(BNode* node, const char* firstDescription, bool ruleEvent,
	std::vector<Failure>* failures) const
{
	std::vector<Failure> noted;
	if (node == nullptr || node->InitCheck() != B_OK) {
		// Without a usable node nothing is written; the failure is booked under the summary, the
		// first attribute in the order.
		status_t status = node == nullptr ? B_NO_INIT : node->InitCheck();
		noted.push_back({EVENT_ATTR_SUMMARY, status});
	} else {
		WriteString(node, EVENT_ATTR_SUMMARY, summary, &noted);
		if (firstDescription != nullptr)
			WriteText(node, EVENT_ATTR_DESCRIPTION, firstDescription,
				strlen(firstDescription) + 1, &noted);
		WriteString(node, EVENT_ATTR_DESCRIPTION, description, &noted);
		WriteString(node, EVENT_ATTR_LOCATION, location, &noted);
		WriteString(node, EVENT_ATTR_CATEGORIE, categorie, &noted);
		WriteString(node, EVENT_ATTR_GROUP, group, &noted);
		WriteString(node, EVENT_ATTR_ALARM, alarm, &noted);
		WriteString(node, EVENT_ATTR_EXTD, extd, &noted);
		if (ruleEvent) {
			WriteString(node, EVENT_ATTR_EXRULE, rule, &noted);
			WriteText(node, EVENT_ATTR_WARN, "wait", 5, &noted);
		} else
			Remove(node, EVENT_ATTR_EXRULE, &noted);
		WriteTime(node, EVENT_ATTR_TSTART, start, &noted);
		WriteTime(node, EVENT_ATTR_TEND, end, &noted);
		if (ruleEvent)
			WriteTime(node, EVENT_ATTR_NEXTA, next, &noted);
		else
			Remove(node, EVENT_ATTR_NEXTA, &noted);
	}
	// A second failure of the same attribute (the description) counts once.
	for (const Failure& failure : noted)
		if (failures != nullptr && !Failed(*failures, failure.attribute))
			failures->push_back(failure);
	// Taken from the local list, so the status holds even when failures is null or already names
	// the attribute.
	return noted.empty() ? B_OK : noted.front().status;
}

void EventRecord::SetWriteObserver(WriteObserver observer)
{
	sObserver = observer;
}

bool EventRecord::ReadText(const BNode* node, const char* name, BString* text)
{
	// The :: reaches the file-local helper; without it the call would find this method again and
	// recurse without end.
	return ::ReadText(node, name, text);
}

bool EventRecord::Failed(const std::vector<Failure>& failures, const char* attribute)
{
	for (const Failure& failure : failures)
		if (strcmp(failure.attribute, attribute) == 0)
			return true;
	return false;
}

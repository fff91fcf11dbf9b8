/*
 * Collects one event's data from the importer and writes it as attributes of a file. Texts and
 * numeric times are held side by side: the setters mostly store text, and UpdateAlarmCalc derives
 * the numbers and the alarm state from it. Save writes the numbers as they stand, so
 * UpdateAlarmCalc or the time setters must have run before it. The flag letters are brought up to
 * date from the description, again inside Save.
 */
#include "EventFields.h"

#include <cstring>

#include "AlarmTiming.h"
#include "BNode.h"
#include "Datum.h"
#include "EventFile.h"
#include "RecurrenceRules.h"

namespace {

std::string StyledText(int32 time)
{
	Datum value(time);
	return value.Styled(1);
}

int32 ParsedTime(const std::string& text)
{
	Datum value(text.c_str());
	return value.fTime;
}

} // namespace

EventFields::EventFields()
{
	Reset();
}

void EventFields::Reset()
{
	for (std::string& field : fFields)
		field.clear();
	fDescription.clear();
	fAlarm = "None";
	fRule.clear();
	fFlags = EVENT_INITIAL_FLAGS;
	fState = EV_STATE_IDLE;
	fStart = fEnd = 0;
}

void EventFields::SetField(int32 index, const char* text, bool replace)
{
	if (index < 0 || index > 6 || text == nullptr)
		return;
	std::string& field = fFields[index];
	// Without replace, texts collect in a comma list: "a" and then "b" give "a,b". Start and end
	// keep their first value, because a list of times could not be parsed.
	if (replace || field.empty())
		field = text;
	else if (index != FIELD_START && index != FIELD_END)
		field += std::string(",") + text;
	if (index == FIELD_END && replace)
		fEnd = ParsedTime(field);
}

std::string EventFields::GetField(int32 index) const
{
	if (index == FIELD_DESCRIPTION)
		return fDescription;
	if (index < 0 || index > 6)
		return std::string();
	return fFields[index];
}

void EventFields::SetDescriptionText(const char* text)
{
	fDescription = text != nullptr ? text : "";
}

bool EventFields::SetAlarmMenu(const char* choice)
{
	if (choice == nullptr)
		return false;
	// The table ends at a null entry or after index 11. The match is exact, and an unknown choice
	// leaves the alarm as it was.
	for (int i = 0; i <= 11 && A_times[i] != nullptr; i++) {
		if (strcmp(A_times[i], choice) == 0) {
			fAlarm = choice;
			return true;
		}
	}
	return false;
}

void EventFields::SetRuleText(const char* rule)
{
	fRule = rule != nullptr ? rule : "";
}

void EventFields::SetAlarmState(int32 state)
{
	fState = state;
}

void EventFields::UpdateAlarmCalc()
{
	// Without a start the event starts now, as a new event does.
	if (fFields[FIELD_START].empty())
		SetStart(ParsedTime(std::string()));
	fStart = ParsedTime(fFields[FIELD_START]);
	// An event never ends before it starts: with a start at 10:00 and an end at 9:00 the end text
	// becomes that of the start, and the number is parsed from it afterwards.
	if (fFields[FIELD_END].empty() || fEnd < fStart)
		fFields[FIELD_END] = fFields[FIELD_START];
	fEnd = ParsedTime(fFields[FIELD_END]);
	// Any other alarm choice keeps the state given by SetAlarmState.
	if (fAlarm == "None")
		fState = EV_STATE_IDLE;
	else if (fAlarm == "Rule")
		fState = EV_STATE_RULE;
}

void EventFields::ToggleEnd2Start()
{
	// After the copy the recalculation finds equal texts, so start and end become the same moment.
	// With an empty end both become the current time.
	fFields[FIELD_START] = fFields[FIELD_END];
	UpdateAlarmCalc();
}

void EventFields::CheckLink()
{
	// Both forms are searched, as "https:" does not contain "http:".
	bool link = fDescription.find("http:") != std::string::npos
		|| fDescription.find("https:") != std::string::npos;
	// Upper case marks a flag as set, lower case as clear; letters other than this one keep their
	// place and value.
	for (char& c : fFlags) {
		if (link && c == 'u')
			c = 'U';
		else if (!link && c == 'U')
			c = 'u';
	}
}

void EventFields::CheckAttendees()
{
	bool attendees = fDescription.find("ATTENDEE") != std::string::npos;
	for (char& c : fFlags) {
		if (attendees && c == 'm')
			c = 'M';
		else if (!attendees && c == 'M')
			c = 'm';
	}
}

void EventFields::SetStart(int32 time)
{
	fStart = time;
	fFields[FIELD_START] = StyledText(time);
}

void EventFields::SetEnd(int32 time)
{
	fEnd = time;
	fFields[FIELD_END] = StyledText(time);
}

status_t EventFields::Save(BNode* node)
{
	status_t status = B_OK;
	// The helpers keep the first error and let the later writes go on, so one failure does not
	// cost the remaining attributes. A short write counts as B_IO_ERROR. The text length includes
	// the terminating null.
	auto text = [&](const char* name, const std::string& value) {
		ssize_t written = node->WriteAttr(name, B_STRING_TYPE, 0, value.c_str(),
			value.size() + 1);
		if (written != ssize_t(value.size() + 1) && status == B_OK)
			status = written < 0 ? status_t(written) : B_IO_ERROR;
	};
	auto time = [&](const char* name, int32 value) {
		ssize_t written = node->WriteAttr(name, B_TIME_TYPE, 0, &value, sizeof(value));
		if (written != ssize_t(sizeof(value)) && status == B_OK)
			status = written < 0 ? status_t(written) : B_IO_ERROR;
	};

	fFields[FIELD_DESCRIPTION] = fDescription;
	text(EVENT_ATTR_SUMMARY, fFields[FIELD_SUMMARY]);
	text(EVENT_ATTR_DESCRIPTION, fDescription);
	text(EVENT_ATTR_LOCATION, fFields[FIELD_LOCATION]);
	text(EVENT_ATTR_CATEGORIE, fFields[FIELD_CATEGORIE]);
	text(EVENT_ATTR_GROUP, fFields[FIELD_GROUP]);
	text(EVENT_ATTR_ALARM, fAlarm);
	// Both checks must precede the write of the flags, or the file would get letters that do not
	// fit the description.
	CheckLink();
	CheckAttendees();
	text(EVENT_ATTR_EXTD, fFlags);
	bool rule = fState == EV_STATE_RULE;
	if (rule) {
		text(EVENT_ATTR_EXRULE, fRule);
		text(EVENT_ATTR_WARN, "wait");
	} else
		node->RemoveAttr(EVENT_ATTR_EXRULE);
	time(EVENT_ATTR_TSTART, fStart);
	time(EVENT_ATTR_TEND, fEnd);
	if (rule) {
		// The date format is static and thus shared by every user of Datum. It is set to 0 for
		// this call only and restored right after the result is copied out.
		int32 saved = Datum::fDFormat;
		Datum::fDFormat = 0;
		int32 next = *GetNextRuleAlert(fRule.c_str());
		Datum::fDFormat = saved;
		time(EVENT_ATTR_NEXTA, next);
	} else
		node->RemoveAttr(EVENT_ATTR_NEXTA);
	return status;
}

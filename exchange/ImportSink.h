// What the plain-text import fills: the event form, or an event record
// when no form is at hand.
#pragma once

#include <string>

#include "SupportDefs.h"

// Field indices of the event form.
enum {
	FIELD_SUMMARY = 0,
	FIELD_DESCRIPTION = 1,	// the description holder
	FIELD_GROUP = 2,
	FIELD_START = 3,
	FIELD_END = 4,
	FIELD_LOCATION = 5,
	FIELD_CATEGORIE = 6
};

class ImportSink {
public:
	virtual ~ImportSink() {}

	// The field's text (replace) or text added to it, as the form does.
	virtual void SetField(int32 index, const char* text, bool replace) = 0;
	// The field's text; for FIELD_DESCRIPTION the description the user edits.
	virtual std::string GetField(int32 index) const = 0;
	// The description the user edits.
	virtual void SetDescriptionText(const char* text) = 0;
	// Makes an alarm choice text the current one; false when it is none.
	virtual bool SetAlarmMenu(const char* choice) = 0;
	virtual void SetRuleText(const char* rule) = 0;
	// The alarm state (0-4), handed to the status display.
	virtual void SetAlarmState(int32 state) = 0;
	// Reads the start and end again from their texts and renews the state.
	virtual void UpdateAlarmCalc() = 0;
	// The start value as last computed.
	virtual int32 StartValue() const = 0;
	// The end text into the start field.
	virtual void ToggleEnd2Start() = 0;
	// Link and attendee flags from the description.
	virtual void CheckLink() = 0;
	virtual void CheckAttendees() = 0;
};

// One event as the form holds it, without a display: its field texts, the
// description, the alarm choice, the rule text, the start and end values
// and the alarm state; it reads the plain-text import like the form and
// writes its attributes to an event file in the form's order.
#pragma once

#include <string>

#include "ImportSink.h"
#include "SupportDefs.h"

class BNode;

class EventFields : public ImportSink {
public:
	EventFields();

	// Back to an empty event: empty fields, "None", no rule, state 0.
	void Reset();

	void SetField(int32 index, const char* text, bool replace) override;
	std::string GetField(int32 index) const override;
	void SetDescriptionText(const char* text) override;
	bool SetAlarmMenu(const char* choice) override;
	void SetRuleText(const char* rule) override;
	void SetAlarmState(int32 state) override;
	void UpdateAlarmCalc() override;
	int32 StartValue() const override { return fStart; }
	void ToggleEnd2Start() override;
	void CheckLink() override;
	void CheckAttendees() override;

	// Start and end moments; the field texts follow in display style 1.
	void SetStart(int32 time);
	void SetEnd(int32 time);
	int32 EndValue() const { return fEnd; }

	const std::string& Description() const { return fDescription; }
	const std::string& Alarm() const { return fAlarm; }
	const std::string& Rule() const { return fRule; }
	const std::string& Flags() const { return fFlags; }
	int32 AlarmState() const { return fState; }

	// Writes the event's attributes, as the form's Save does; B_OK when
	// every write succeeded.
	status_t Save(BNode* node);

private:
	std::string fFields[7];
	std::string fDescription;
	std::string fAlarm;
	std::string fRule;
	std::string fFlags;
	int32 fState;
	int32 fStart;
	int32 fEnd;
};

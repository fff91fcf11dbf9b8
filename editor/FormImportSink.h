// The event form as the target of the plain-text import.
#pragma once

#include "ImportSink.h"

class TEventView;

class FormImportSink : public ImportSink {
public:
	explicit FormImportSink(TEventView* form);

	void SetField(int32 index, const char* text, bool replace) override;
	std::string GetField(int32 index) const override;
	void SetDescriptionText(const char* text) override;
	bool SetAlarmMenu(const char* choice) override;
	void SetRuleText(const char* rule) override;
	void SetAlarmState(int32 state) override;
	void UpdateAlarmCalc() override;
	// Gives 0 when the form has no start value.
	int32 StartValue() const override;
	void ToggleEnd2Start() override;
	void CheckLink() override;
	void CheckAttendees() override;

private:
	// Borrowed: the sink never deletes the form, so the form must outlive it. It must not be null,
	// since the methods use it unchecked.
	TEventView* fForm;
};

/*
 * Passes each import step on to the event form, adding the null checks and follow-up calls that a
 * step needs.
 */
#include "FormImportSink.h"

#include "BString.h"
#include "BTextView.h"
#include "Datum.h"
#include "TEventView.h"
#include "TStatusView.h"

FormImportSink::FormImportSink(TEventView* form)
	:
	fForm(form)
{
}

void FormImportSink::SetField(int32 index, const char* text, bool replace)
{
	fForm->SetField(index, text, replace);
	// A replaced end text must also renew the form's end value; with replace false that value is
	// left as it is.
	if (index == FIELD_END && replace)
		fForm->RenewEndValue();
}

std::string FormImportSink::GetField(int32 index) const
{
	const char* text = fForm->GetField(index);
	// A std::string cannot be built from a null pointer, so a field without text gives an empty
	// string.
	return text != nullptr ? text : "";
}

void FormImportSink::SetDescriptionText(const char* text)
{
	if (fForm->DescriptionView() != nullptr)
		fForm->DescriptionView()->SetText(text);
}

bool FormImportSink::SetAlarmMenu(const char* choice)
{
	return fForm->SetAlarmMenu(choice);
}

void FormImportSink::SetRuleText(const char* rule)
{
	fForm->SetRuleText(rule);
	if (fForm->StatusView() != nullptr)
		fForm->StatusView()->SetRuleText(nullptr, rule);
}

void FormImportSink::SetAlarmState(int32 state)
{
	fForm->SetAlarmState(state);
}

void FormImportSink::UpdateAlarmCalc()
{
	fForm->UpdateAlarmCalc();
}

int32 FormImportSink::StartValue() const
{
	// 0 stands for "no start value".
	return fForm->StartValue() != nullptr ? fForm->StartValue()->fTime : 0;
}

void FormImportSink::ToggleEnd2Start()
{
	fForm->ToggleEnd2Start();
}

void FormImportSink::CheckLink()
{
	fForm->CheckLink();
}

void FormImportSink::CheckAttendees()
{
	fForm->CheckAttendees();
}

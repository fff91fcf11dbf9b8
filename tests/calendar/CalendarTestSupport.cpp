/*
 * Lets calendar tests control process-wide state, the date order and the label store, and build
 * compact date texts.
 */
#include "CalendarTestSupport.h"

#include <cstdio>

#include "LabelTable.h"
#include "LxLabel.h"

// fAnchor is declared first, so it exists before fPrevious saves the order that the destructor
// puts back.
DateOrderScope::DateOrderScope(int32 order)
	:
	fAnchor(int32(0)),
	fPrevious(Datum::fDFormat)
{
	Datum::fDFormat = order;
}

DateOrderScope::~DateOrderScope()
{
	Datum::fDFormat = fPrevious;
}

void ResetLabels()
{
	LxLabel* store = LxLabel::getLxLabel("Agendo");
	store->FillMirrorList(nullptr, true);
	store->FillDbStrList(nullptr, true);
	store->FillMirrorList(eLabel, false);
}

std::string CompactText(int year, int month, int day, int hour, int minute, int second)
{
	char text[32];
	snprintf(text, sizeof(text), "%04d%02d%02dT%02d%02d%02d", year, month, day, hour, minute,
		second);
	return text;
}

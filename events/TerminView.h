// The row view that draws one event entry: kind letter, time, file name,
// location, and in the month and week views one cell per day of the event.
#pragma once

#include "BView.h"

class EvCLink;

class TerminView : public BView {
public:
	TerminView(BRect frame, const char* name, int32 columns, EvCLink* link, bool big,
		uint32 resizingMode, uint32 flags);
	~TerminView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

	EvCLink* fLink;		// not owned
	bool fBig;
	bool fCurrent;
	int32 fColumns;
};

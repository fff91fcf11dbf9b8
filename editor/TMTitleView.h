// The overview's row of column titles: day numbers, week days or the day.
#pragma once

#include "OverviewColumnsView.h"

class TMTitleView : public OverviewColumnsView {
public:
	TMTitleView(BRect frame, const char* name, Datum* shown);

	void MouseDown(BPoint where) override;
};

// The overview's grid: the day columns behind one row view per event.
#pragma once

#include "OverviewColumnsView.h"

class BList;
class Datum;

class TMonatView : public OverviewColumnsView {
public:
	TMonatView(BRect frame, const char* name, Datum* shown);

	void MouseDown(BPoint where) override;

	// Removes and deletes the row views.
	void ClearAllChilds();
	// One small row per entry in view, at its place in the list.
	void ViewEvl_Month(BList* list, Datum* shown);
	// One small row per entry touching the week from the shown date.
	void ViewEvl_Week(BList* list, Datum* shown);
	// One large row per entry on the shown day.
	void ViewEvl_Day(BList* list, Datum* shown);

private:
	void _AddRows(BList* list, Datum* shown, int32 mode);
};

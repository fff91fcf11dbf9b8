// The overview's grid: the day columns behind one row view per event.
#pragma once

#include "BView.h"

class BList;
class Datum;

class TMonatView : public BView {
public:
	TMonatView(BRect frame, const char* name, Datum* shown);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

	void SetShowDatum(Datum* shown);	// not owned
	void SetViewMode(int32 mode);
	int32 ViewMode() const { return fMode; }
	int32 Columns() const { return fColumns; }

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

	Datum* fShown;
	int32 fMode;
	int32 fColumns;
};

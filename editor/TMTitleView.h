// The overview's row of column titles: day numbers, week days or the day.
#pragma once

#include "BView.h"

class Datum;

class TMTitleView : public BView {
public:
	TMTitleView(BRect frame, const char* name, Datum* shown);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

	void SetShowDatum(Datum* shown);	// not owned
	void SetViewMode(int32 mode);
	int32 ViewMode() const { return fMode; }
	int32 Columns() const { return fColumns; }

private:
	Datum* fShown;
	int32 fMode;
	int32 fColumns;
};

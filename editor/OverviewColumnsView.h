// A view drawn as the overview's day columns for a shown date and mode: the
// common part of the column titles and the grid.
#pragma once

#include "BView.h"

class Datum;

class OverviewColumnsView : public BView {
public:
	// 'titles' draws the column titles instead of the grid's columns.
	OverviewColumnsView(BRect frame, const char* name, uint32 resizingMode, Datum* shown,
		bool titles);

	void Draw(BRect updateRect) override;

	void SetShowDatum(Datum* shown);	// not owned
	void SetViewMode(int32 mode);
	int32 ViewMode() const { return fMode; }
	int32 Columns() const { return fColumns; }

private:
	Datum* fShown;
	int32 fMode;
	int32 fColumns;
	bool fTitles;
};

// Drawing of the overview's column titles and of its grid: day columns of
// the month, the seven days of the week or the one day, with today
// highlighted.
#pragma once

#include "SupportDefs.h"

class BView;
class Datum;

// The title row when title is true, else the grid behind the event rows.
void DrawOverviewColumns(BView* view, const Datum* shown, int32 mode, int32 columns,
	bool title);

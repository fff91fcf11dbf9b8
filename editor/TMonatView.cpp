/*
 * Fills the grid with row views from the event list; month, week and day differ only in the mode
 * handed to _AddRows. That method removes nothing, so ClearAllChilds has to run before a refill.
 */
#include "TMonatView.h"

#include "BList.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "EvCLink.h"
#include "OverviewDays.h"
#include "OverviewGrid.h"
#include "TerminView.h"

TMonatView::TMonatView(BRect frame, const char* name, Datum* shown)
	:
	OverviewColumnsView(frame, name, B_FOLLOW_ALL_SIDES, shown, false)
{
}

void TMonatView::MouseDown(BPoint where)
{
	diagnostic("TMonatView click at %.1f %.1f\n", where.x, where.y);
}

void TMonatView::ClearAllChilds()
{
	while (CountChildren() > 0) {
		// Each view is detached before its deletion, and the shrinking count ends the loop.
		BView* child = ChildAt(CountChildren() - 1);
		RemoveChild(child);
		delete child;
	}
}

void TMonatView::_AddRows(BList* list, Datum* shown, int32 mode)
{
	if (list == nullptr || shown == nullptr)
		return;
	// The column count depends on both mode and date, so it is worked out again for each fill.
	const int32 columns = OverviewColumnCount(mode, *shown);
	for (const OverviewRow& row : OverviewRows(list, mode, *shown))
		row.link->AddAsChildView(this, row.row, int(columns), mode == OVER_MODE_DAY);
}

void TMonatView::ViewEvl_Month(BList* list, Datum* shown)
{
	_AddRows(list, shown, OVER_MODE_MONTH);
}

void TMonatView::ViewEvl_Week(BList* list, Datum* shown)
{
	_AddRows(list, shown, OVER_MODE_WEEK);
}

void TMonatView::ViewEvl_Day(BList* list, Datum* shown)
{
	_AddRows(list, shown, OVER_MODE_DAY);
}

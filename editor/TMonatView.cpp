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
	BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	fShown(shown),
	fMode(OVER_MODE_DAY),
	fColumns(shown != nullptr ? OverviewColumnCount(OVER_MODE_MONTH, *shown) : 32)
{
	BFont font(be_plain_font);
	font.SetSize(8);
	SetFont(&font);
	SetViewColor(232, 232, 232);
}

void TMonatView::Draw(BRect updateRect)
{
	(void)updateRect;
	DrawOverviewColumns(this, fShown, fMode, fColumns, false);
}

void TMonatView::MouseDown(BPoint where)
{
	diagnostic("TMonatView click at %.1f %.1f\n", where.x, where.y);
}

void TMonatView::SetShowDatum(Datum* shown)
{
	fShown = shown;
	if (fShown != nullptr)
		fColumns = OverviewColumnCount(fMode, *fShown);
}

void TMonatView::SetViewMode(int32 mode)
{
	fMode = mode;
	if (fShown != nullptr)
		fColumns = OverviewColumnCount(fMode, *fShown);
	Invalidate();
}

void TMonatView::ClearAllChilds()
{
	while (CountChildren() > 0) {
		BView* child = ChildAt(CountChildren() - 1);
		RemoveChild(child);
		delete child;
	}
}

void TMonatView::_AddRows(BList* list, Datum* shown, int32 mode)
{
	if (list == nullptr || shown == nullptr)
		return;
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

#include "TMTitleView.h"

#include "Datum.h"
#include "Diagnostics.h"
#include "OverviewDays.h"
#include "OverviewGrid.h"

TMTitleView::TMTitleView(BRect frame, const char* name, Datum* shown)
	:
	BView(frame, name, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW),
	fShown(shown),
	fMode(OVER_MODE_DAY),
	fColumns(shown != nullptr ? OverviewColumnCount(OVER_MODE_MONTH, *shown) : 32)
{
	BFont font(be_plain_font);
	font.SetSize(8);
	SetFont(&font);
	SetViewColor(232, 232, 232);
}

void TMTitleView::Draw(BRect updateRect)
{
	(void)updateRect;
	DrawOverviewColumns(this, fShown, fMode, fColumns, true);
}

void TMTitleView::MouseDown(BPoint where)
{
	diagnostic("TMTitleView click at %.1f %.1f\n", where.x, where.y);
}

void TMTitleView::SetShowDatum(Datum* shown)
{
	fShown = shown;
	if (fShown != nullptr)
		fColumns = OverviewColumnCount(fMode, *fShown);
}

void TMTitleView::SetViewMode(int32 mode)
{
	fMode = mode;
	if (fShown != nullptr)
		fColumns = OverviewColumnCount(fMode, *fShown);
	Invalidate();
}

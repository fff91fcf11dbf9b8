/*
 * Keeps a borrowed date, a mode and the column count derived from them, and hands all three to the
 * shared drawing function on each Draw.
 */
#include "OverviewColumnsView.h"

#include "Datum.h"
#include "OverviewDays.h"
#include "OverviewGrid.h"

OverviewColumnsView::OverviewColumnsView(BRect frame, const char* name, uint32 resizingMode,
	Datum* shown, bool titles)
	:
	BView(frame, name, resizingMode, B_WILL_DRAW),
	fShown(shown),
	fMode(OVER_MODE_DAY),
	fColumns(shown != nullptr ? OverviewColumnCount(OVER_MODE_MONTH, *shown) : 32),
	fTitles(titles)
{
	BFont font(be_plain_font);
	font.SetSize(8);
	SetFont(&font);
	SetViewColor(232, 232, 232);
}

void OverviewColumnsView::Draw(BRect updateRect)
{
	(void)updateRect;
	DrawOverviewColumns(this, fShown, fMode, fColumns, fTitles);
}

void OverviewColumnsView::SetShowDatum(Datum* shown)
{
	fShown = shown;
	// The count is cached, so a date changed in place needs this call again. No redraw is
	// requested here, unlike in SetViewMode.
	if (fShown != nullptr)
		fColumns = OverviewColumnCount(fMode, *fShown);
}

void OverviewColumnsView::SetViewMode(int32 mode)
{
	fMode = mode;
	if (fShown != nullptr)
		fColumns = OverviewColumnCount(fMode, *fShown);
	Invalidate();
}

/*
 * Sets up the title row through its base class; a click is only written to the diagnostics.
 */
#include "TMTitleView.h"

#include "Diagnostics.h"

TMTitleView::TMTitleView(BRect frame, const char* name, Datum* shown)
	:
	OverviewColumnsView(frame, name, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, shown, true)
{
}

void TMTitleView::MouseDown(BPoint where)
{
	diagnostic("TMTitleView click at %.1f %.1f\n", where.x, where.y);
}

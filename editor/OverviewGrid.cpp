/*
 * Draws the day columns behind the overview's titles or its grid, depending on one flag. It paints
 * the background, then highlights today, then draws lines and text over the highlight. Column 0
 * carries no day, so day columns start at one column width. The view's colours and font are
 * changed along the way and not restored.
 */
#include "OverviewGrid.h"

#include <cstdio>
#include <ctime>

#include "BFont.h"
#include "BView.h"
#include "Clock.h"
#include "Datum.h"
#include "OverviewDays.h"

namespace {

const rgb_color kTodayColour = {245, 245, 200, 200};

void UseFont(BView* view, const BFont* base, float size)
{
	BFont font(base);
	font.SetSize(size);
	view->SetFont(&font);
}

void FillToday(BView* view, BRect area)
{
	// The highlight's alpha of 200 takes effect only in this mode; copy mode is set again for the
	// lines and texts that follow.
	view->SetDrawingMode(B_OP_ALPHA);
	view->SetHighColor(kTodayColour);
	view->FillRect(area);
	view->SetDrawingMode(B_OP_COPY);
}

bool SameDay(const Datum& a, const Datum& b)
{
	return a.fYear == b.fYear && a.fMonth == b.fMonth && a.fDay == b.fDay;
}

// The date of the day 'offset' days after the shown one, at its time of day.
int32 DayAfter(const Datum& shown, int offset)
{
	struct tm tm = shown.fTm;
	tm.tm_mday += offset;
	// Lets mktime settle summer time, and carry a day past the month's end into the next month.
	tm.tm_isdst = -1;
	return int32(mktime(&tm));
}

} // namespace

void DrawOverviewColumns(BView* view, const Datum* shown, int32 mode, int32 columns, bool title)
{
	const BRect B = view->Bounds();
	if (columns < 1)
		columns = 1;
	// Width() is right minus left, one less than the pixels covered. A width of 319 with 32
	// columns gives 10, so day 5 starts at x = 50.
	const float w = (B.Width() + 1) / columns;
	const rgb_color viewColour = view->ViewColor();
	const rgb_color lineColour = tint_color(viewColour, 1.555f);

	view->SetHighColor(viewColour);
	view->FillRect(B);
	view->SetLowColor(viewColour);
	UseFont(view, be_plain_font, 8);
	if (shown == nullptr)
		return;
	const Datum now{int32(real_time_clock())};

	if (mode == OVER_MODE_MONTH) {
		const bool thisMonth = now.fYear == shown->fYear && now.fMonth == shown->fMonth;
		if (thisMonth) {
			const float x = now.fDay * w;
			FillToday(view, BRect(x + 1, B.top, x + w - 1, B.bottom));
		}
		view->SetHighColor(lineColour);
		for (int32 i = 1; i <= columns; i++)
			view->StrokeLine(BPoint(i * w, B.top), BPoint(i * w, B.bottom));
		if (title) {
			view->SetHighColor(10, 10, 10);
			char text[16];
			for (int32 i = 1; i < columns; i++) {
				snprintf(text, sizeof(text), "%ld", long(i));
				view->DrawString(text, BPoint(i * w + 2, 9));
			}
		}
	} else if (mode == OVER_MODE_WEEK) {
		UseFont(view, be_plain_font, title ? 10 : 11);
		for (int32 i = 1; i < 8; i++) {
			// Column 1 is the shown day itself, not the Sunday of its week, so the caller must
			// pass the day the week should begin with.
			const Datum day(DayAfter(*shown, int(i - 1)));
			if (SameDay(day, now))
				FillToday(view, BRect(i * w + 1, B.top, (i + 1) * w - 1, B.bottom));
		}
		view->SetHighColor(lineColour);
		for (int32 i = 1; i <= 8; i++)
			view->StrokeLine(BPoint(i * w, B.top), BPoint(i * w, B.bottom));
		if (title) {
			view->SetHighColor(10, 10, 10);
			for (int32 i = 1; i < 8; i++) {
				const Datum day(DayAfter(*shown, int(i - 1)));
				view->DrawString(day.Styled(14), BPoint(i * w + 2, 9));
			}
		}
	} else {
		UseFont(view, be_plain_font, title ? 10 : 11);
		// In day mode today is highlighted in the title only.
		if (title && SameDay(*shown, now))
			FillToday(view, BRect(w + 1, B.top + 1, B.right - 1, B.bottom - 3));
		view->SetHighColor(lineColour);
		view->StrokeLine(BPoint(w, B.top), BPoint(w, B.bottom));
		view->SetHighColor(10, 10, 10);
		view->DrawString(shown->Styled(11), BPoint(w + 15, 9));
	}

	if (title) {
		view->SetHighColor(lineColour);
		view->StrokeLine(BPoint(B.left, 12), BPoint(B.right, 12));
	}
	// Leaves bold 10 set for whatever is drawn next; the early return without a date leaves plain
	// 8.
	UseFont(view, be_bold_font, 10);
}

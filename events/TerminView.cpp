/*
 * Draws one event as a row and opens its file when clicked. EvCLink::AddAsChildView works out the
 * frame and hands itself to a new TerminView, which keeps the pointer and reads the entry afresh
 * at each drawing. The parent view owns the row, but the row doesn't own the entry, so the entry
 * must outlive it. Big rows show time, name and location; small ones also mark days from the
 * entry's day map.
 */
#include "TerminView.h"

#include <cstring>

#include "BEntry.h"
#include "BString.h"
#include "BWindow.h"
#include "Datum.h"
#include "EvCLink.h"
#include "EventQueries.h"
#include "entry_ref.h"

namespace {

const char* LeafOf(const EvCLink* link)
{
	if (link == nullptr || link->fRef == nullptr || link->fRef->name == nullptr)
		return "";
	return link->fRef->name;
}

} // namespace

// At least one column is kept, because Draw divides the width by this count.
TerminView::TerminView(BRect frame, const char* name, int32 columns, EvCLink* link, bool big,
	uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fLink(link),
	fBig(big),
	fCurrent(false),
	fColumns(columns > 0 ? columns : 1)
{
	BFont font(be_bold_font);
	font.SetSize(10);
	SetFont(&font);
	SetHighColor(10, 10, 250);
}

TerminView::~TerminView()
{
}

void TerminView::AttachedToWindow()
{
	SetViewColor(240, 240, 235);
	SetLowColor(ViewColor());
	BWindow* window = Window();
	if (window != nullptr && window->Lock()) {
		const char* title = window->Title();
		// A row counts as current when the window's title equals its file name. This is decided
		// only on attaching, so a later change of title isn't noticed.
		fCurrent = title != nullptr && strcmp(title, LeafOf(fLink)) == 0;
		window->Unlock();
	}
	SetHighColor(10, 10, 250);
}

void TerminView::Draw(BRect updateRect)
{
	(void)updateRect;
	if (fLink == nullptr)
		return;
	const BRect B = Bounds();
	const float w = B.Width() / fColumns;
	const rgb_color viewColor = ViewColor();

	// Painted in the parent's colour so that the corners outside the rounded outline blend into
	// the background.
	SetHighColor(Parent() != nullptr ? Parent()->ViewColor() : viewColor);
	StrokeRect(B);

	if (fCurrent) {
		SetHighColor(245, 245, 100, 200);
		FillRoundRect(BRect(1, B.top + 1, B.right - 2, B.bottom - 2), 3, 3);
		SetLowColor(HighColor());
	}

	const rgb_color cell = tint_color(viewColor, B_DARKEN_1_TINT);
	SetHighColor(cell);
	auto drawCell = [&](int g) {
		// Column 0 stays free, as both loops start at 1. With a width of 400 and 8 columns, cell 1
		// goes from 49 to 101 and is inset to 50 to 100; the second, smaller fill leaves a
		// one-pixel rim.
		BRect r(g * w - 1, B.top, (g + 1) * w + 1, B.bottom);
		r.InsetBy(1, 0);
		SetHighColor(cell);
		FillRoundRect(r, 3, 3);
		r.InsetBy(1, 1);
		SetHighColor(255, 255, 255);
		FillRoundRect(r, 3, 3);
	};
	if (!fBig) {
		const char* map = fLink->fDayMap;
		if (fColumns > 10) {
			// Cell 1 reads map index 8. The bound keeps the map's last character out, however many
			// columns there are.
			for (int g = 1; g <= fColumns && 7 + g < EV_DAY_MAP_SIZE - 1; g++)
				if (map[7 + g] > '0')
					drawCell(g);
		} else if (fColumns <= 9) {
			const int first = fLink->fWeekOffset + 7;
			for (int g = 1; g <= 7; g++) {
				// The offset can put the seven days partly outside the map, so both ends are
				// checked: with -10, first is -3 and only g from 3 on reaches index 0.
				const int index = first + g;
				if (index >= 0 && index < EV_DAY_MAP_SIZE - 1 && map[index] > '0')
					drawCell(g);
			}
		}
	}

	SetHighColor(tint_color(viewColor, B_DARKEN_2_TINT));
	// Drawn after the cells, which would otherwise cover parts of the outline.
	StrokeRoundRect(B, 4.5, 4.5);

	SetHighColor(tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_DARKEN_2_TINT));
	const int32 kind = fLink->fKind;
	const char letter[2] = {
		kind >= 0 && kind < int32(strlen(kEventKindLetters)) ? kEventKindLetters[kind] : '?',
		'\0'};
	DrawString(letter, BPoint(B.left + 3, 11));
	SetHighColor(10, 10, 10);

	const char* leaf = LeafOf(fLink);
	if (fBig) {
		BString time(Datum(fLink->fWhen).Styled(12));
		DrawString(time.String(), BPoint(25, 12));
		// Without a point, DrawString goes on where the last text ended, so these calls must keep
		// their order.
		DrawString(" - ");
		DrawString(leaf);
		if (fLink->fLocation.Length() >= 2) {
			BFont plain(be_plain_font);
			plain.SetSize(10);
			SetFont(&plain);
			// Measured after SetFont, because the width depends on the view's current font. With a
			// right edge of 400 and a width of 60 the text starts at 334.
			const float width = StringWidth(fLink->fLocation.String());
			DrawString(fLink->fLocation.String(), BPoint(B.right - 6 - width, B.bottom - 3));
		}
	} else {
		SetHighColor(253, 253, 253);
		SetLowColor(253, 253, 253);
		// Two near-white copies, shifted slightly, set the name off from the cells; the dark one
		// must come last to lie on top.
		DrawString(leaf, BPoint(26, 15));
		DrawString(leaf, BPoint(27, 14));
		SetHighColor(10, 10, 10);
		DrawString(leaf, BPoint(25, 14));
		BFont plain(be_plain_font);
		plain.SetSize(10);
		SetFont(&plain);
		BString time(Datum(fLink->fWhen).Styled(12));
		DrawString(time.String(), BPoint(B.right - 40, 11));
	}
	// Back to the row's own font for the next drawing.
	BFont bold(be_bold_font);
	bold.SetSize(10);
	SetFont(&bold);
}

void TerminView::MouseDown(BPoint where)
{
	(void)where;
	if (fLink != nullptr && fLink->fRef != nullptr)
		OpenQuery(40, fLink->fRef);
}

// The entry's row view is made here, beside the view itself, so that the
// entries stay free of the interface kit.
void EvCLink::AddAsChildView(BView* parent, int32 row, int columns, bool big)
{
	if (parent == nullptr)
		return;
	const BRect B = parent->Bounds();
	BRect frame(B.left, 0, B.right, 0);
	if (big) {
		// Row 2 spans 57 to 82.5 when big and 38 to 54 when small, leaving a gap of 3.
		// ShowNextWindow computes its height from the same 28.5, so change both together.
		frame.top = row * 28.5f;
		frame.bottom = frame.top + 25.5f;
	} else {
		frame.top = row * 19.0f;
		frame.bottom = frame.top + 16.0f;
	}
	if (fKind > 6) {
		frame.left += 10;
		frame.right -= 10;
		frame.OffsetBy(0, 5);
	}
	parent->AddChild(new TerminView(frame, "any", columns, this, big, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW));
}

/*
 * Wraps a target view in a border and optional scroll bars. The constructor derives its own frame
 * from the target's, moves the target inside the border, then lays the bars along the edges and
 * connects them to the target.
 */
#include "BScrollView.h"

#include "BScrollBar.h"
#include "StyleSupport.h"

namespace {

float border_width(border_style border)
{
	return border == B_FANCY_BORDER ? 2 : (border == B_PLAIN_BORDER ? 1 : 0);
}

BRect frame_for(BView* target, bool horizontal, bool vertical, border_style border)
{
	// The frame grows outward so the target keeps its size: a target at (10, 10, 110, 60) with a
	// fancy border and a vertical bar gives (8, 8, 126, 62).
	BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 20, 20);
	float inset = border_width(border);
	frame.InsetBy(-inset, -inset);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

} // namespace

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, border_style border)
	: BView(frame_for(target, horizontal, vertical, border), name, resizingMode,
		flags | B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(target), fBorder(border)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	float inset = border_width(border);
	BRect bounds = Bounds();
	if (target != nullptr) {
		target->MoveTo(inset, inset);
		target->SetResizingMode(B_FOLLOW_ALL_SIDES);
		AddChild(target);
	}
	if (vertical) {
		// Rectangles include both edges, hence the + 1. In the example above the bounds end at
		// 118, so the bar spans 103 to 116, 14 pixels, right beside the target at 2 to 102. With
		// both bars, each stops short of the shared corner.
		BRect r(bounds.right - B_V_SCROLL_BAR_WIDTH - inset + 1, inset, bounds.right - inset,
			bounds.bottom - inset - (horizontal ? B_H_SCROLL_BAR_HEIGHT : 0));
		fVertical = new BScrollBar(r, "_VSB_", target, 0, 1000, B_VERTICAL);
		AddChild(fVertical);
	}
	if (horizontal) {
		BRect r(inset, bounds.bottom - B_H_SCROLL_BAR_HEIGHT - inset + 1,
			bounds.right - inset - (vertical ? B_V_SCROLL_BAR_WIDTH : 0), bounds.bottom - inset);
		fHorizontal = new BScrollBar(r, "_HSB_", target, 0, 1000, B_HORIZONTAL);
		AddChild(fHorizontal);
	}
	// Told last, when both bars exist, so the target can already fetch them with ScrollBar().
	if (target != nullptr)
		target->TargetedByScrollView(this);
}

BScrollView::~BScrollView() = default;

void BScrollView::Draw(BRect)
{
	BRect r = Bounds();
	PushState();
	if (fBorder == B_FANCY_BORDER) {
		style_support::draw_sunken_frame(this, r, B_DARKEN_2_TINT, B_LIGHTEN_MAX_TINT,
			B_DARKEN_4_TINT);
	} else if (fBorder == B_PLAIN_BORDER) {
		SetHighColor(tint_color(ViewColor(), B_DARKEN_3_TINT));
		StrokeRect(r);
	}
	PopState();
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVertical : fHorizontal;
}

void BScrollView::SetBorder(border_style border)
{
	fBorder = border;
	Invalidate();
}

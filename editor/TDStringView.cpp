/*
 * Shows one number of the picker and turns clicks, keys and the wheel into steps of it. A field
 * does not take the focus itself: it posts TD_FOCUS to its parent view, which answers by calling
 * SetOnFocus on the fields. Enter and Escape post TD_QUIT to the window instead. Value changes go
 * through FormatValue, which wraps into the range, so SetRange has to come first.
 */
#include "TDStringView.h"

#include <algorithm>
#include <cstdio>

#include "BBitmap.h"
#include "BMessage.h"
#include "BWindow.h"
#include "InterfaceDefs.h"
#include "LabelTable.h"
#include "TDView.h"
#include "TDWindow.h"

namespace {

constexpr int kArrowWidth = 12;
constexpr int kArrowHeight = 8;
constexpr uint8 kArrowIndex = 252;	// the accent blue of the palette

// A 12 by 8 arrow, pointing up or down.
BBitmap* MakeArrow(bool up)
{
	BBitmap* arrow = new BBitmap(BRect(0, 0, kArrowWidth - 1, kArrowHeight - 1), B_CMAP8);
	uint8 pixels[kArrowWidth * kArrowHeight];
	// What is not painted below stays transparent, so drawing with B_OP_OVER keeps the background
	// around the arrow.
	std::fill(pixels, pixels + sizeof(pixels), B_TRANSPARENT_MAGIC_CMAP8);
	for (int row = 1; row < kArrowHeight - 1; row++) {
		// Rows 1..6 widen from the tip by one pixel on each side.
		int half = row - 1;
		int y = up ? row : kArrowHeight - 1 - row;
		// Row 1 paints columns 5 and 6, row 6 paints 0 to 11, the full width. For the down arrow
		// the rows are mirrored, row 1 landing at y = 6.
		for (int x = 5 - half; x <= 6 + half; x++)
			if (x >= 0 && x < kArrowWidth)
				pixels[y * kArrowWidth + x] = kArrowIndex;
	}
	// Copied row by row because a bitmap row may be padded to more than 12 bytes.
	for (int y = 0; y < kArrowHeight; y++)
		arrow->SetBits(pixels + y * kArrowWidth, kArrowWidth, y * arrow->BytesPerRow(), B_CMAP8);
	return arrow;
}

} // namespace

TDStringView::TDStringView(BRect frame, const char* name, const char* text, int32 number)
	: BStringView(frame, name, text, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	  fNumber(number),
	  fUp(MakeArrow(true)),
	  fDown(MakeArrow(false))
{
	SetAlignment(B_ALIGN_CENTER);
	SetFontSize(11);
}

TDStringView::~TDStringView()
{
	delete fUp;
	delete fDown;
}

void TDStringView::AttachedToWindow()
{
	BStringView::AttachedToWindow();
	// The parent is known only once the view is attached, so its colour cannot be taken in the
	// constructor.
	SetViewColor(Parent() != nullptr ? Parent()->ViewColor() : ViewColor());
	SetLowColor(ViewColor());
}

void TDStringView::Draw(BRect)
{
	BRect bounds = Bounds();
	SetLowColor(fFocus ? make_color(210, 220, 255) : make_color(252, 252, 246));
	FillRect(bounds, B_SOLID_LOW);
	SetHighColor(fFocus ? make_color(60, 60, 220) : make_color(20, 20, 20));
	font_height fh;
	GetFontHeight(&fh);
	const char* text = Text();
	float width = StringWidth(text);
	// Centres the text's ascent and descent: with a height of 43, ascent 9 and descent 3 the
	// baseline lies 24.5 below the top.
	float baseline = bounds.top + (bounds.Height() + fh.ascent - fh.descent) / 2;
	DrawString(text, BPoint(bounds.left + (bounds.Width() - width) / 2, baseline));
	if (fFocus && fNumber < TD_PIECE) {
		SetDrawingMode(B_OP_OVER);
		// Width() is one less than the number of pixels, hence the + 1: a field 26 pixels wide
		// gives (25 - 12 + 1) / 2 = 7, leaving 7 pixels on both sides of the arrow.
		float x = bounds.left + (bounds.Width() - kArrowWidth + 1) / 2;
		DrawBitmap(fUp, BPoint(x, bounds.top + 2));
		DrawBitmap(fDown, BPoint(x, bounds.bottom - kArrowHeight - 1));
		SetDrawingMode(B_OP_COPY);
	}
}

void TDStringView::SetRange(int32 a, int32 b)
{
	// The shown value is left alone, even when it now lies outside; the next FormatValue wraps it.
	fLower = std::min(a, b);
	fUpper = std::max(a, b);
}

void TDStringView::SetOnFocus(int32 number)
{
	fFocus = number == fNumber;
	if (fFocus)
		MakeFocus(true);
	Invalidate();
}

void TDStringView::FormatValue(int32 value)
{
	// Wrapping goes to the opposite bound and does not carry the excess over: with 0 to 55, both
	// 56 and 60 become 0, and -2 becomes 55.
	if (value < fLower)
		value = fUpper;
	else if (value > fUpper)
		value = fLower;
	fValue = value;
	char text[16];
	if (fNumber == TD_YEAR)
		snprintf(text, sizeof(text), "%4ld", long(value));
	else if (fNumber == TD_MONTH) {
		// Months 1 to 12 use labels 75 to 86; a label longer than 15 bytes is cut.
		snprintf(text, sizeof(text), "%s", getLabel(74 + int(value)));
	} else
		snprintf(text, sizeof(text), "%02ld", long(value));
	SetText(text);
	Invalidate();
}

void TDStringView::Step(int32 delta)
{
	FormatValue(fValue + delta);
}

void TDStringView::_AskFocus(int32 number)
{
	if (Window() == nullptr)
		return;
	BMessage focus(TD_FOCUS);
	focus.AddInt32("_lfdnr", number);
	// Posted rather than called, so the focus moves after the current input handler has returned.
	Window()->PostMessage(&focus, Parent());
}

int32 TDStringView::_NextShown(int32 direction) const
{
	// The next field number (5 wraps to 1 and back); fields the picker
	// hides (the date of a time-only picker, the time of a date-only one)
	// are passed over, so the keys never change a value nobody sees.
	const TDView* view = dynamic_cast<const TDView*>(Parent());
	int32 number = fNumber;
	// Five tries visit each field once. In a date-only picker, going on from the day passes hour
	// and minute and arrives at the year. The order is that of the field numbers, whatever date
	// order is on screen.
	for (int32 tries = 0; tries < TD_MINUTE; tries++) {
		number += direction;
		if (number > TD_MINUTE)
			number = TD_YEAR;
		else if (number < TD_YEAR)
			number = TD_MINUTE;
		const TDStringView* field = view != nullptr ? view->Field(number) : nullptr;
		if (field == nullptr || !field->IsHidden())
			return number;
	}
	return fNumber;
}

void TDStringView::_Quit(int32 mode)
{
	if (Window() == nullptr)
		return;
	BMessage quit(TD_QUIT);
	quit.AddInt32("_QuitMod", mode);
	Window()->PostMessage(&quit);
}

void TDStringView::MouseDown(BPoint where)
{
	if (fNumber >= TD_PIECE)
		return;
	// The first click only asks for the focus; the value changes from the next click on.
	if (!fFocus) {
		_AskFocus(fNumber);
		return;
	}
	float fromTop = where.y - Bounds().top;
	// The two zones cover the drawn arrows; a click between them does nothing.
	if (fromTop <= 12)
		Step(1);
	else if (fromTop >= 30)
		Step(-1);
}

void TDStringView::KeyDown(const char* bytes, int32 numBytes)
{
	// Keys act on release; Tab and Enter must not reach the window's own
	// navigation and default button.
	(void)bytes;
	(void)numBytes;
}

void TDStringView::KeyUp(const char* bytes, int32 numBytes)
{
	if (bytes == nullptr || numBytes < 1 || !fFocus)
		return;
	switch (bytes[0]) {
		case B_UP_ARROW:
		case '+':
			Step(1);
			break;
		case B_DOWN_ARROW:
		case '-':
			Step(-1);
			break;
		case B_TAB:
		case B_RIGHT_ARROW:
			_AskFocus(_NextShown(1));
			break;
		case B_LEFT_ARROW:
			_AskFocus(_NextShown(-1));
			break;
		case B_ENTER:
			_Quit(1);
			break;
		case B_ESCAPE:
			_Quit(0);
			break;
		default:
			break;
	}
}

void TDStringView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float delta = 0;
		message->FindFloat("be:wheel_delta_y", &delta);
		// The wheel moves minutes by 5, while keys and clicks move them by 1. It works without the
		// focus, and a message without a delta leaves the value as it is.
		int32 step = fNumber == TD_MINUTE ? 5 : 1;
		if (delta < -0.1f)
			Step(step);
		else if (delta > 0.1f)
			Step(-step);
		return;
	}
	BStringView::MessageReceived(message);
}

/*
 * Lays out the picker and decides which field has the focus. The fields are made when the view is
 * attached, so before that Field gives null and FieldValue 0. A field's TD_FOCUS message arrives
 * in MessageReceived and goes on to _MoveFocus, which refits the range of days and then tells the
 * fields. The picked values live in the fields alone and are read through FieldValue when the
 * window closes.
 */
#include "TDView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "BButton.h"
#include "BFont.h"
#include "BMessage.h"
#include "BWindow.h"
#include "Datum.h"
#include "InterfaceDefs.h"
#include "LabelTable.h"
#include "TDStringView.h"
#include "TDWindow.h"

namespace {

constexpr float kFieldsLeft = 40;	// right of the title
constexpr float kTimeOnlyLeft = 60;	// the time fields alone, right of the title
constexpr float kTitleSize = 12;
constexpr float kTitleAngle = 61;
constexpr float kFieldHeight = 44;
constexpr float kEndWidth = 5;
constexpr float kSeparatorWidth = 8;
constexpr float kGap = 10;

float FieldWidth(int32 number)
{
	switch (number) {
		case TD_YEAR: return 40;
		case TD_MONTH: return 40;
		default: return 26;
	}
}

// A number from the start text at a fixed offset; 0 when the text is
// shorter.
int32 NumberAt(const char* text, size_t offset, size_t length)
{
	// For "2024/03/15 09:30", offset 5 and length 2 give 3. The length must stay below 8 so that
	// the copied digits end with a zero byte.
	if (text == nullptr || strlen(text) < offset + length)
		return 0;
	char digits[8] = {};
	memcpy(digits, text + offset, length);
	return int32(atol(digits));
}

} // namespace

TDView::TDView(BRect frame, const char* startText, const char* title, int32 order,
	bool dateFlag, bool timeOnly)
	: BView(frame, "TD_View", B_FOLLOW_ALL, B_WILL_DRAW),
	  fStartText(startText != nullptr ? startText : ""),
	  fTitle(title != nullptr ? title : ""),
	  fOrder(order),
	  fDateFlag(dateFlag),
	  fTimeOnly(timeOnly)
{
}

TDView::~TDView() {}

TDStringView* TDView::Field(int32 number) const
{
	// fFields has six slots and slot 0 stays unused, so a field number is its own index.
	return number >= TD_YEAR && number <= TD_MINUTE ? fFields[number] : nullptr;
}

int32 TDView::FieldValue(int32 number) const
{
	TDStringView* field = Field(number);
	return field != nullptr ? field->Value() : 0;
}

void TDView::AttachedToWindow()
{
	BView::AttachedToWindow();
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	BRect bounds = Bounds();

	// Pieces from left to right; the date fields in the date order.
	int32 dateOrder[3] = {TD_YEAR, TD_MONTH, TD_DAY};
	if (fOrder == 1) {
		dateOrder[0] = TD_MONTH;
		dateOrder[1] = TD_DAY;
		dateOrder[2] = TD_YEAR;
	} else if (fOrder == 2) {
		dateOrder[0] = TD_DAY;
		dateOrder[1] = TD_MONTH;
		dateOrder[2] = TD_YEAR;
	}
	float x = fTimeOnly ? kTimeOnlyLeft : kFieldsLeft;
	int32 piece = TD_PIECE;
	// Places one piece at x. A hidden piece does not advance x, so the next one takes its place
	// and no hole is left. AddChild hands the piece to the view; fFields only points to it.
	auto add = [&](const char* text, int32 number, float width, bool hidden) {
		TDStringView* view = new TDStringView(BRect(x, 0, x + width - 1, kFieldHeight - 1),
			number < TD_PIECE ? "field" : "piece", text, number);
		AddChild(view);
		if (hidden)
			view->Hide();
		else
			x += width;
		if (number < TD_PIECE)
			fFields[number] = view;
	};
	const bool dateHidden = fTimeOnly;
	// Despite its name, fDateFlag decides about the time: when it is false, hour and minute are
	// hidden.
	const bool timeHidden = !fDateFlag;
	// The date pieces take 5 + 40 + 8 + 40 + 8 + 26 + 5 = 132 pixels and the time pieces 70. With
	// both shown they run from 40 to 252, including the gap of 10.
	add("", piece++, kEndWidth, dateHidden);
	for (int i = 0; i < 3; i++) {
		add("", dateOrder[i], FieldWidth(dateOrder[i]), dateHidden);
		if (i < 2)
			add("/", piece++, kSeparatorWidth, dateHidden);
	}
	add("", piece++, kEndWidth, dateHidden);
	if (!dateHidden)
		x += kGap;
	add("", piece++, kEndWidth, timeHidden);
	add("", TD_HOUR, FieldWidth(TD_HOUR), timeHidden);
	add(":", piece++, kSeparatorWidth, timeHidden);
	add("", TD_MINUTE, FieldWidth(TD_MINUTE), timeHidden);
	add("", piece++, kEndWidth, timeHidden);

	// The ranges must be set before the values below: with the initial range of 0 to 0,
	// FormatValue would turn any value into 0.
	fFields[TD_YEAR]->SetRange(1970, 2037);
	fFields[TD_MONTH]->SetRange(1, 12);
	fFields[TD_DAY]->SetRange(1, 31);
	fFields[TD_HOUR]->SetRange(0, 23);
	fFields[TD_MINUTE]->SetRange(0, 55);

	// In each date order the date fills ten characters and a blank follows, so the hours stand at
	// offset 11 and the minutes at 14.
	const char* text = fStartText.String();
	int32 year, month, day;
	if (fOrder == 1) {
		month = NumberAt(text, 0, 2);
		day = NumberAt(text, 3, 2);
		year = NumberAt(text, 6, 4);
	} else if (fOrder == 2) {
		day = NumberAt(text, 0, 2);
		month = NumberAt(text, 3, 2);
		year = NumberAt(text, 6, 4);
	} else {
		year = NumberAt(text, 0, 4);
		month = NumberAt(text, 5, 2);
		day = NumberAt(text, 8, 2);
	}
	// A missing part reads as 0 and is wrapped like any other value: an empty text shows 2037,
	// month 12, day 31 and 00:00.
	fFields[TD_YEAR]->FormatValue(year);
	fFields[TD_MONTH]->FormatValue(month);
	fFields[TD_DAY]->FormatValue(day);
	fFields[TD_HOUR]->FormatValue(NumberAt(text, 11, 2));
	fFields[TD_MINUTE]->FormatValue(NumberAt(text, 14, 2));

	BFont font(be_plain_font);
	font.SetSize(10);
	BButton* done = new BButton(BRect(bounds.right - 90, bounds.bottom - 25, bounds.right - 8,
		bounds.bottom - 5), "done", getLabel(28), nullptr);
	BButton* cancel = new BButton(BRect(bounds.right - 200, bounds.bottom - 25,
		bounds.right - 110, bounds.bottom - 5), "cancel", getLabel(54), nullptr);
	// Both buttons send TD_QUIT to the window and differ only in "_QuitMod". Each gets its own
	// copy of the message, because a button owns and deletes its message.
	BMessage apply(TD_QUIT);
	apply.AddInt32("_QuitMod", 1);
	done->SetMessage(new BMessage(apply));
	BMessage drop(TD_QUIT);
	drop.AddInt32("_QuitMod", 0);
	cancel->SetMessage(new BMessage(drop));
	done->SetFont(&font);
	cancel->SetFont(&font);
	AddChild(cancel);
	AddChild(done);
	done->SetTarget(Window());
	cancel->SetTarget(Window());

	// Has to follow the FormatValue calls, since it also limits the days by the month and year now
	// shown.
	_MoveFocus(fTimeOnly ? TD_HOUR : TD_DAY);
}

void TDView::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_DARKEN_2_TINT));
	FillRect(BRect(bounds.left, bounds.top, bounds.left + 9, bounds.bottom));

	// The title climbs from the band into the free corner: below the fields
	// and left of the buttons, or, when the buttons reach the left edge
	// (time only), above them. A title too long for the corner is set
	// smaller rather than run into a field or a button.
	BPoint start(bounds.left + 12, bounds.bottom - 5);
	float room = 56;
	if (fTimeOnly) {
		start = BPoint(bounds.left + 6, kFieldHeight - 3);
		room = 42;
	}
	BFont font(be_bold_font);
	font.SetSize(kTitleSize);
	float width = font.StringWidth(fTitle.String());
	// A title 70 wide in a room of 56 is set at 12 * 56 / 70 = 9.6. The size stops at 8, so a very
	// long title may still exceed the room.
	if (width > room)
		font.SetSize(std::max(8.0f, kTitleSize * room / width));
	font.SetRotation(kTitleAngle);
	SetFont(&font);
	SetHighColor(40, 40, 90);
	DrawString(fTitle.String(), start);
	// The font is a lasting setting of the view; the rotated one is taken back here.
	SetFont(be_plain_font);
}

void TDView::_MoveFocus(int32 number)
{
	TDStringView* month = fFields[TD_MONTH];
	TDStringView* year = fFields[TD_YEAR];
	TDStringView* day = fFields[TD_DAY];
	// TagePerMonat gets the month counted from 0, so February is passed as 1. Only the bound
	// changes: a shown 31 stays until the day is stepped, and TDWindow cuts it when delivering.
	if (month != nullptr && year != nullptr && day != nullptr)
		day->SetRange(1, TagePerMonat(int(month->Value()) - 1, int(year->Value())));
	fFocusNumber = number;
	// Telling every field, not just the new one, is what takes the highlight from the old one.
	for (int32 i = TD_YEAR; i <= TD_MINUTE; i++) {
		if (fFields[i] != nullptr)
			fFields[i]->SetOnFocus(number);
	}
}

void TDView::MessageReceived(BMessage* message)
{
	if (message->what == TD_FOCUS) {
		int32 number = 0;
		if (message->FindInt32("_lfdnr", &number) == B_OK)
			_MoveFocus(number);
		return;
	}
	BView::MessageReceived(message);
}

/*
 * Shows the alarm state as a coloured strip with a rule label, a state text and two buttons. Texts
 * come in through the constructor and SetRuleText, and StateToColor turns a state number into
 * colour and labels. The children exist only after AttachedToWindow, so the code tests their
 * pointers. Draw and the skip command depend on the same fState.
 */
#include "TStatusView.h"

#include <cmath>
#include <cstring>
#include <string>

#include "BApplication.h"
#include "BButton.h"
#include "BFont.h"
#include "BMessage.h"
#include "BStringView.h"
#include "BWindow.h"
#include "Clock.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "LabelTable.h"
#include "RecurrenceRules.h"
#include "WhatText.h"

namespace {

// Indexed by fKind. Draw prints only the first four, so kind 2 shows "w", while the fallback 5
// shows no letter.
const char kKindLetters[] = "ymwds-.!>";

} // namespace

TStatusView::TStatusView(BRect frame, const char* name, const char* ruleText,
	const char* stateText, Datum* storedAlarm, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags),
	  fRuleText(ruleText != nullptr ? ruleText : ""),
	  fStateText(stateText != nullptr ? stateText : ""),
	  fNext(new Datum(int32(real_time_clock()))),
	  fStoredAlarm(storedAlarm)
{
	// The added date makes the text longer than five characters, which ColorForState takes as the
	// sign for red in state 4.
	if (fStoredAlarm != nullptr && fStateText == "OOPS") {
		fStateText << " " << fStoredAlarm->Styled(6);
	}
	_UpdateKind();
}

TStatusView::~TStatusView()
{
	// The stored alarm is not deleted here and stays with whoever passed it in; fNext belongs to
	// the strip.
	delete fNext;
}

void TStatusView::_UpdateKind()
{
	int32 kind = RuleKind(fRuleText.String());
	fKind = kind >= 0 ? kind : 5;
}

void TStatusView::SetRuleText(BString* rule, const char* text)
{
	// The plain text wins over the BString, and with both null the old rule stays.
	if (text != nullptr)
		fRuleText = text;
	else if (rule != nullptr)
		fRuleText = rule->String();
	_UpdateKind();
	StateToColor(fState);
}

// Writes the colour only when it returns true, so an unknown state leaves the caller's value
// alone. State 4 is red for a text of six or more characters and blue for a shorter one.
bool TStatusView::ColorForState(long state, const char* stateText, rgb_color* color)
{
	switch (state) {
		case 0:
			*color = make_color(234, 234, 180);
			return true;
		case 1:
		case 2:
			*color = make_color(150, 244, 110);
			return true;
		case 3:
			*color = make_color(250, 140, 140, 100);
			return true;
		case 4:
			*color = stateText != nullptr && strlen(stateText) > 5
				? make_color(250, 140, 140, 100) : make_color(200, 200, 254);
			return true;
		default:
			return false;
	}
}

void TStatusView::StateToColor(long state)
{
	// A repeated state does nothing, so a caller that needs a fresh display must change fState
	// first.
	if (state == fState)
		return;
	fState = int32(state);
	if (state > 2) {
		// The date order is shared by all Datum objects. It is 0 only while the next occurrence is
		// computed and is put back right after, before the label is written.
		const int32 order = Datum::fDFormat;
		Datum::fDFormat = 0;
		int32* next = GetNextRuleAlert(fRuleText.String());
		Datum* occurrence = new Datum(next != nullptr ? *next : 0);
		Datum::fDFormat = order;
		delete fNext;
		fNext = occurrence;
		if (fRuleLabel != nullptr)
			fRuleLabel->SetText(fNext->Styled(5));
	}
	if (fStateLabel != nullptr)
		fStateLabel->SetText(fStateText.String());

	rgb_color color;
	if (ColorForState(state, fStateText.String(), &color)) {
		SetViewColor(color);
		// In state 3 this replaces the date written above with label 113, while state 4 keeps the
		// date.
		if (fRuleLabel != nullptr && state >= 0 && state <= 3) {
			static const int kLabels[] = {111, 112, 112, 113};
			fRuleLabel->SetText(getLabel(kLabels[state]));
		}
	}
	// The labels and buttons take the strip's colour. They let the strip
	// show through instead of painting it again: a colour with alpha laid
	// over itself would come out darker than the strip around it.
	const rgb_color strip = ViewColor();
	BView* children[] = {fRuleLabel, fStateLabel, fChange, fSkip};
	for (BView* child : children) {
		if (child == nullptr)
			continue;
		child->SetViewColor(strip.alpha == 255 ? strip : B_TRANSPARENT_COLOR);
		child->SetLowColor(strip);
		child->Invalidate();
	}
	Invalidate();
}

void TStatusView::AttachedToWindow()
{
	BView::AttachedToWindow();
	const BRect bounds = Bounds();
	const float l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;

	const char* change = getLabel(29);
	// The width follows the label, so a longer translation still fits. In a strip 40 high the
	// button starts floor(17 / 2) = 8 below the top.
	const float buttonWidth = std::ceil(StringWidth(change)) + 16;
	const float buttonTop = std::floor(t + (bounds.Height() - 23) / 2);
	fChange = new BButton(BRect(l + 23, buttonTop, l + 23 + buttonWidth, buttonTop + 23), "door",
		change, new BMessage(STATUS_RULE_EDITOR), B_FOLLOW_TOP, B_WILL_DRAW);
	AddChild(fChange);
	// The button reports to the parent view, or to the window when there is no parent.
	fChange->SetTarget(Parent() != nullptr ? static_cast<BHandler*>(Parent())
		: static_cast<BHandler*>(Window()));

	fRuleLabel = new BStringView(BRect(fChange->Frame().right + 12, t + 3, r - 180, b - 4), "fSV",
		fRuleText.String());
	fRuleLabel->SetAlignment(B_ALIGN_LEFT);
	BFont bold(be_bold_font);
	bold.SetSize(13);
	fRuleLabel->SetFont(&bold);
	fRuleLabel->SetViewColor(160, 158, 250);
	AddChild(fRuleLabel);

	fStateLabel = new BStringView(BRect(r - 180, t + 2, r - 10, t + 13), "fTs", fRuleText.String());
	fStateLabel->SetAlignment(B_ALIGN_RIGHT);
	fStateLabel->SetFontSize(9);
	AddChild(fStateLabel);

	fSkip = new BButton(BRect(r - 160, t + 11, r - 30, b - 2), "clLo", getLabel(53),
		new BMessage(STATUS_SKIP));
	AddChild(fSkip);
	fSkip->SetTarget(this);
	// The skip button shows only for a state text of at least 21 characters.
	if (fStateText.Length() < 21)
		fSkip->Hide();

	// Comes last so that the first colour reaches the labels and buttons just created.
	StateToColor(0);
}

void TStatusView::Draw(BRect)
{
	if (fChange != nullptr) {
		// The rule button is visible only in state 4. Hide and Show calls nest, so each is made
		// only when the visibility really changes.
		if (fState == 4 && fChange->IsHidden())
			fChange->Show();
		else if (fState != 4 && !fChange->IsHidden())
			fChange->Hide();
	}
	const BRect bounds = Bounds();
	// The outer edge is drawn in the parent's colour first, so the corners outside the rounded
	// border blend into the background.
	SetHighColor(Parent() != nullptr ? Parent()->ViewColor() : ViewColor());
	StrokeRect(bounds);
	SetHighColor(10, 10, 10);
	SetPenSize(1);
	StrokeRoundRect(bounds, 5, 3);
	if (fKind >= 0 && fKind <= 3) {
		char letter[2] = {kKindLetters[fKind], '\0'};
		DrawString(letter, BPoint(bounds.left + 3, bounds.bottom - 5));
	}
}

void TStatusView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case STATUS_RULE_EDITOR:
		case STATUS_RULE:
			be_app_messenger.SendMessage(message);
			break;
		case STATUS_SKIP:
			if (Window() != nullptr)
				Window()->PostMessage(STATUS_SAVE);
			// Set before StateToColor: four characters are short enough to turn the strip from red
			// to blue.
			fStateText = "wait";
			// Shown as state 4 afresh, also when the strip showed the
			// missed alarm as state 3 (one more than 3 would be taken for
			// "already shown").
			fState = 5;
			StateToColor(4);
			if (fSkip != nullptr && !fSkip->IsHidden())
				fSkip->Hide();
			Invalidate();
			break;
		case STATUS_TICK:
			break;
		default:
			diagnostic("TStatusView: message %s\n", WhatText(message->what).c_str());
			break;
	}
}

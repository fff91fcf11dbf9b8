/*
 * Takes the picker from its start text to the delivered result. The constructor builds the start
 * text and hands it to TDView; TD_QUIT stores the mode and asks the window to quit. Quit delivers
 * before the window goes, because the picked values exist only in the view's fields. With a field
 * the result is written there and the field's window is told, otherwise it goes to the target.
 * Closing without TD_QUIT leaves the mode at 0 and delivers nothing.
 */
#include "TDWindow.h"

#include <cstdio>

#include "BMessage.h"
#include "Clock.h"
#include "Datum.h"
#include "TDStringView.h"
#include "TDView.h"
#include "TTextControl.h"

namespace {

BRect PickerFrame(BRect frame, bool dateFlag, bool timeOnly)
{
	float width = timeOnly ? 210 : dateFlag ? 270 : 230;
	return BRect(frame.left, frame.top, frame.left + width - 1, frame.top + 69);
}

} // namespace

TDWindow::TDWindow(BRect frame, const char* title, TTextControl* field, bool dateFlag,
	bool timeOnly, const char* alternativeText)
	: BWindow(PickerFrame(frame, dateFlag, timeOnly), title, B_MODAL_WINDOW,
		  B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
	  fOrder(GetGlobalDateFormat()),
	  fDateFlag(dateFlag),
	  fTimeOnly(timeOnly),
	  fField(field)
{
	SetName("TD_DATUM");
	if (field != nullptr) {
		// The field is reached through this messenger later on, since it can tell when the field
		// is gone; the plain pointer is only tested for null.
		fFieldMessenger = BMessenger(field, field->Window());
		// Eleven characters stand in for date and blank, so that "09:30" lands at offset 11, where
		// TDView reads the time. The hidden date fields wrap the nines into their ranges.
		if (timeOnly)
			fStartText = "99/99/9999 ";
		fStartText << field->Text();
	} else
		fStartText = getNow(false, fOrder);
	if (alternativeText != nullptr)
		fStartText = alternativeText;
	fView = new TDView(Bounds(), fStartText.String(), title, fOrder, fDateFlag, fTimeOnly);
	AddChild(fView);
}

TDWindow::~TDWindow() {}

void TDWindow::SetTarget(BHandler* target)
{
	// A null target leaves an invalid messenger, and _Deliver then sends nothing.
	fTarget = target != nullptr ? BMessenger(target, target->Looper()) : BMessenger();
}

void TDWindow::MessageReceived(BMessage* message)
{
	if (message->what == TD_QUIT) {
		int32 mode = 0;
		// Without "_QuitMod" the mode stays 0, which means cancel.
		message->FindInt32("_QuitMod", &mode);
		fQuitMode = mode;
		PostMessage(B_QUIT_REQUESTED);
		return;
	}
	BWindow::MessageReceived(message);
}

BString TDWindow::ResultText(int32 order, int32 year, int32 month, int32 day, int32 hour,
	int32 minute)
{
	char text[64];
	// The padding keeps the fixed offsets that TDView reads: order 1 gives "03/05/2024 09:05" for
	// 5 March.
	if (order == 1)
		snprintf(text, sizeof(text), "%02ld/%02ld/%04ld %02ld:%02ld", long(month), long(day),
			long(year), long(hour), long(minute));
	else if (order == 2)
		snprintf(text, sizeof(text), "%02ld/%02ld/%04ld %02ld:%02ld", long(day), long(month),
			long(year), long(hour), long(minute));
	else
		snprintf(text, sizeof(text), "%04ld/%02ld/%02ld %02ld:%02ld", long(year), long(month),
			long(day), long(hour), long(minute));
	return BString(text);
}

void TDWindow::Quit()
{
	if (fDelivered) {
		BWindow::Quit();
		return;
	}
	// Set before delivering, so a repeated call goes straight to the base class and nothing is
	// delivered twice.
	fDelivered = true;
	_Deliver();
	// The field forgets its picker.
	if (fFieldMessenger.IsValid()) {
		BMessage gone(TD_PICKER_GONE);
		// The pointer serves to tell pickers apart; the window may be gone by the time the message
		// is handled.
		gone.AddPointer("picker", this);
		fFieldMessenger.SendMessage(&gone);
	}
	BWindow::Quit();
}

void TDWindow::_Deliver()
{
	if (fQuitMode != 1)
		return;
	const int32 year = fView->FieldValue(TD_YEAR);
	const int32 month = fView->FieldValue(TD_MONTH);
	int32 day = fView->FieldValue(TD_DAY);
	const int32 hour = fView->FieldValue(TD_HOUR);
	const int32 minute = fView->FieldValue(TD_MINUTE);
	const int32 days = TagePerMonat(int(month) - 1, int(year));
	// The day can be past the end after a change of month: 31 with February 2024 becomes 29.
	if (day > days)
		day = days;
	BString result = ResultText(fOrder, year, month, day, hour, minute);

	if (fField != nullptr) {
		if (fTimeOnly) {
			char time[32];
			snprintf(time, sizeof(time), "%02ld:%02ld", long(hour), long(minute));
			result = time;
		}
		// Only while holding the field's window, and only when the field
		// still exists.
		BLooper* looper = nullptr;
		// Fails when the field or its window no longer exists; the result is then dropped. On
		// success the looper stays locked until the Unlock below.
		if (!fFieldMessenger.LockTarget())
			return;
		BHandler* handler = fFieldMessenger.Target(&looper);
		TTextControl* field = dynamic_cast<TTextControl*>(handler);
		if (field != nullptr)
			field->SetTextAndSaved(result.String());
		if (looper != nullptr)
			looper->Unlock();
		if (field == nullptr || looper == nullptr)
			return;
		if (fTimeOnly) {
			BMessage rule(TD_RULE_TIME);
			rule.AddString("RTim", result.String());
			looper->PostMessage(&rule);
		} else
			looper->PostMessage(TD_DATE_SET);
		return;
	}
	if (fTarget.IsValid()) {
		BMessage date(TD_NEW_DATE);
		date.AddString("_newDate", result.String());
		date.AddInt32("_newTime", int32(local_time_seconds(year, month, day, hour, minute, 0)));
		fTarget.SendMessage(&date);
	}
}

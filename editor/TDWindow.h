// The date and time picker: a small modal window that writes the picked
// moment into the field it came from (and tells that field's window), or
// sends it to a target handler.
#pragma once

#include "BMessenger.h"
#include "BString.h"
#include "BWindow.h"

class BHandler;
class TDView;
class TTextControl;

enum {
	TD_FOCUS = 'TDSV',	// "_lfdnr": the field number to focus
	TD_QUIT = 'Qmod',	// "_QuitMod": 1 apply, 0 cancel
	TD_DATE_SET = 'TDnt',	// to the field's window after a date was written
	TD_NEW_DATE = 'TDNT',	// to the target: "_newDate", "_newTime"
	TD_RULE_TIME = 'ERul',	// to the field's window: "RTim", the time text
	TD_PICKER_GONE = 'TDgo'	// to the field: its picker went away
};

class TDWindow : public BWindow {
public:
	// frame gives the top-left corner only; field may be null. A given
	// alternative text replaces the start text.
	TDWindow(BRect frame, const char* title, TTextControl* field, bool dateFlag, bool timeOnly,
		const char* alternativeText);
	~TDWindow() override;

	void MessageReceived(BMessage* message) override;
	void Quit() override;

	// The handler that gets TD_NEW_DATE when there is no field.
	void SetTarget(BHandler* target);
	int32 QuitMode() const { return fQuitMode; }
	int32 DateOrder() const { return fOrder; }
	const char* StartText() const { return fStartText.String(); }
	TDView* View() const { return fView; }

	// The result text for the picked values, in the picker's date order.
	static BString ResultText(int32 order, int32 year, int32 month, int32 day, int32 hour,
		int32 minute);

private:
	void _Deliver();

	int32 fOrder;
	bool fDateFlag;
	bool fTimeOnly;
	BString fStartText;
	TTextControl* fField;
	BMessenger fFieldMessenger;
	BMessenger fTarget;
	int32 fQuitMode = 0;
	bool fDelivered = false;
	TDView* fView;
};

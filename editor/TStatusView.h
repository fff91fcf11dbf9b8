// The status strip of the event form: what the event's alarm is doing,
// coloured by its state, with "Change" (open or close the rule editor) and
// "Skip" (acknowledge a missed alarm).
#pragma once

#include "BString.h"
#include "BView.h"

class BButton;
class BStringView;
class Datum;

enum {
	STATUS_RULE_EDITOR = '2RUL',	// from "Change", to the form
	STATUS_RULE = 'ERul',
	STATUS_SKIP = 'O_CL',	// from "Skip"
	STATUS_TICK = 'TICK',
	STATUS_SAVE = 129	// the window's save command
};

class TStatusView : public BView {
public:
	// storedAlarm (the event's next rule alarm as read) may be null and is
	// not owned.
	TStatusView(BRect frame, const char* name, const char* ruleText, const char* stateText,
		Datum* storedAlarm, uint32 resizingMode, uint32 flags);
	~TStatusView() override;

	// The C text wins when both are given; either may be null.
	virtual void SetRuleText(BString* rule, const char* text);
	// Shows a state; nothing at all happens when it is the current one.
	virtual void StateToColor(long state);

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;

	const char* RuleText() const { return fRuleText.String(); }
	const char* StateText() const { return fStateText.String(); }
	int32 Kind() const { return fKind; }
	// The form clears the kind (5) when it recalculates the alarm.
	void SetKind(int32 kind) { fKind = kind; }
	int32 State() const { return fState; }
	// For callers that refresh the display without a change of state.
	void SetStoredState(int32 state) { fState = state; }
	const Datum* NextOccurrence() const { return fNext; }
	// The strip's colour for a state and state text; false for states that
	// leave it unchanged.
	static bool ColorForState(long state, const char* stateText, rgb_color* color);

private:
	void _UpdateKind();

	BString fRuleText;
	int32 fKind = 5;
	BString fStateText;
	int32 fState = 5;
	Datum* fNext;
	Datum* fStoredAlarm;
	BStringView* fRuleLabel = nullptr;
	BStringView* fStateLabel = nullptr;
	BButton* fChange = nullptr;
	BButton* fSkip = nullptr;
};

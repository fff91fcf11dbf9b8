// The rule editor: the panel of the event form in which the recurrence rule
// of an event is composed from a kind menu, month, week or weekday boxes, a
// day menu and a time field. "Done" hands the new rule to the form, "Cancel"
// the old one; either way the form then closes the panel.
#pragma once

#include "BBox.h"
#include "BFile.h"
#include "BString.h"
#include "entry_ref.h"

class BButton;
class BMenuField;
class BPopUpMenu;
class Datum;
class TTextControl;

enum {
	RULE_CHANGED = 'ERul',		// "R1St", "RGrp"; "RMon", "RWeek", "RwDay", "RDay"
	RULE_DONE = 'R_OK',
	RULE_CANCEL = 'CANC',
	RULE_TIME_CONFIRMED = 'rMSG',
	RULE_TIME_MODIFIED = 'rMMG',
	RULE_TOGGLE = '2RUL'
};

class TEventRuleView : public BBox {
public:
	// ref may be null (a new event); formStart is the form's start, owned
	// by the form.
	TEventRuleView(BRect frame, const char* name, entry_ref* ref, Datum* formStart,
		BString& rule);
	~TEventRuleView() override;

	virtual void WheelSupport(BMessage* message);
	virtual void SetDefaultRule();
	virtual void EraseChildsForGroup(const char* label, bool all);
	virtual void ListDefinition();
	virtual void WriteNewRule();
	virtual void CalcNextAlert();
	virtual void AddMonate(BRect bounds);
	virtual void AddWochen(BRect bounds);
	virtual void AddWoTage(BRect bounds);
	virtual void AddAtDay(BRect bounds, long count);
	virtual void AddAtTime(BRect bounds, bool flag, char* text);
	virtual void AddAtTimeMD(BRect bounds, bool flag, char* text);
	virtual void AddDuration(BRect bounds);

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;

	// For the form and the tests.
	const char* OldRule() const { return fOldRule.String(); }
	const char* NewRule() const { return fNewRule.String(); }
	int32 Kind() const { return fKind; }
	bool IsNewRule() const { return fNewRuleFlag; }
	const Datum* StoredStart() const { return fStoredStart; }
	TTextControl* TimeField() const { return fTimeField; }

private:
	void _SwitchKind(BMessage* item);

	BFile fFile;
	entry_ref fRef;
	bool fHasRef;
	Datum* fStoredStart;
	Datum* fFormStart;
	BString fOldRule;
	BString fNewRule;
	int32 fKind;
	bool fNewRuleFlag;
	BButton* fCancelButton;
	BButton* fDoneButton;
	BPopUpMenu* fKindMenu;
	BMenuField* fKindField;
	TTextControl* fTimeField;
};

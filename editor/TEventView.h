// The event form: every field of one event, its alarm choice and state, the
// rule editor in place of the lower half, the Group and Categorie menus of
// all events, and the writing of the event back into its file.
#pragma once

#include "BFile.h"
#include "BList.h"
#include "BString.h"
#include "BView.h"
#include "entry_ref.h"

class BButton;
class BMenuField;
class BPopUpMenu;
class BScrollView;
class BStringView;
class BTextView;
class Datum;
class EBox;
class TEventRuleView;
class TStatusView;
class TTextControl;

// Field indices of SetField and GetField.
enum {
	FORM_SUMMARY = 0,
	FORM_DESCRIPTION = 1,	// the holder of the saved description
	FORM_GROUP = 2,
	FORM_START = 3,
	FORM_END = 4,
	FORM_LOCATION = 5,
	FORM_CATEGORIE = 6,
	FORM_FIELD_COUNT = 7
};

// Message codes of the form.
enum {
	FORM_NEW_EVENT = 128,
	FORM_SAVE = 129,
	FORM_REVERT = 131,
	FORM_SELECT_ALL = 133,
	FORM_ADD_GROUP = 134,		// "group"
	FORM_ADD_CATEGORIE = 135,	// "categorie"
	FORM_ALARM = 136,			// "AlarmMin"
	FORM_MODIFIED = 137,
	FORM_SUMMARY_ENTER = 138,
	FORM_DESCRIPTION_ENTER = 139,
	FORM_GROUP_ENTER = 140,
	FORM_START_ENTER = 141,
	FORM_END_ENTER = 142,
	FORM_LOCATION_ENTER = 143,
	FORM_CATEGORIE_ENTER = 144,
	FORM_DATE_SET = 'TDnt',
	FORM_RULE = '2RUL',
	FORM_RULE_NOTE = 'ERul',
	FORM_MAIL = 'EAIL',
	FORM_URL = 'IURL',
	FORM_EXPORT_PANEL = '4exp',
	FORM_EXPORT = 'IE2F',
	FORM_IMPORT = 'II4F',
	FORM_END_TO_START = 'ItES',
	FORM_DATE_ORDER_0 = 'TF_0',
	FORM_DATE_ORDER_1 = 'TF_1',
	FORM_DATE_ORDER_2 = 'TF_2',
	FORM_SCAN = 'PRO1',
	FORM_SCAN_SUMMARY = 'PRO2',
	FORM_SAVED = 'ESaV'
};

class TEventView : public BView {
public:
	// Without a reference the form starts a new event.
	TEventView(BRect frame, const char* name, entry_ref* ref);
	~TEventView() override;

	virtual void WheelSupport(BMessage* message);
	virtual void LanguageChanged();
	virtual void ToggleEnd2Start();
	virtual void ToggleStartLabel();
	virtual void UpdateAlarmCalc();
	virtual void ConfigTheRule(bool open);
	virtual void CheckDragged(BMessage* message);
	virtual void AlertCheckFirst(bool verbose);
	virtual void CheckLink();
	virtual void CheckAttendees();
	virtual void SeparatFromCalendar(entry_ref* calendar);
	virtual void ImportFromPlain();
	virtual void SegmentFromPlain(const char* keyword, int32 index, BString* info);
	virtual void IsoToUtf(BString* text);
	virtual void AddToDescription(const char* keyword, BString* info);
	virtual void ImportLook4Rule(BString* info);
	virtual void ImportLook4Alarm(BString* info);

	void AttachedToWindow() override;
	void AllAttached() override;
	void MessageReceived(BMessage* message) override;

	// Puts text into a field: replacing (text and saved text) or adding
	// (into the selection, into an empty field, or after a comma).
	void SetField(int32 index, const char* text, bool replace);
	// The text of a field; for the description the text view's text.
	const char* GetField(int32 index) const;
	// Whether there are unsaved changes.
	bool CheckSave();
	// Writes the event into its file. A failed write is shown in an alert
	// naming the event and the attribute, and leaves the form modified.
	status_t Save();
	// Opens another file read-write and saves into it.
	status_t NewFile(entry_ref* ref);
	bool TextSelected();
	void BuildGroupMenu();
	// From the rule editor: the rule text (null: unchanged).
	void GetNewRuleText(const char* text);
	void ChangeDateFormat(int32 order);

	// Entry points of the calendar exchange and the link and mail handling.
	void PrintToFile();
	void ExportStarten(BMessage* message);
	// Makes text the alarm choice when it is one of A_times and marks its
	// menu item; false (and nothing changed) otherwise.
	bool SetAlarmMenu(const char* text);
	// The alarm state, shown by the status view.
	void SetAlarmState(int32 state);
	// The end value read again from the End text (the text import).
	void RenewEndValue();

	// The form's state, for the window, the exchange and the tests.
	TTextControl* Field(int32 index) const;
	BTextView* DescriptionView() const { return fDescription; }
	BPopUpMenu* AlarmMenu() const { return fAlarmMenu; }
	BPopUpMenu* GroupMenu() const { return fGroupMenu; }
	BPopUpMenu* CategorieMenu() const { return fCategorieMenu; }
	BButton* UrlButton() const { return fUrlButton; }
	BButton* MailButton() const { return fMailButton; }
	TStatusView* StatusView() const { return fStatus; }
	TEventRuleView* RuleView() const { return fRuleView; }
	EBox* Box() const { return fBox; }
	const char* AlarmChoice() const { return fAlarm.String(); }
	const char* RuleText() const { return fRule.String(); }
	void SetRuleText(const char* rule) { fRule = rule; }
	const char* ExtendedFlags() const { return fExtd.String(); }
	BString& ImportedText() { return fImported; }
	const Datum* StartValue() const { return fStart; }
	const Datum* EndValue() const { return fEnd; }
	const Datum* NextAlarm() const { return fNextA; }
	int32 AlarmState() const { return fState; }
	int32 DateOrder() const { return fDateOrder; }
	bool IsModified() const { return fModified; }
	bool HasFile() const { return fHasFile; }
	entry_ref* Ref() { return fHasFile ? &fRef : nullptr; }
	BFile* EventFile() { return &fFile; }
	bool HasUrl() const { return fUrl; }
	bool HasAttendees() const { return fAttendee; }

private:
	void _Layout();
	void _Load();
	void _OpenFile();
	void _ShowRuleDependent();
	void _SetStartValue(const char* text);
	void _SetEndValue(const char* text);
	void _ShowState();
	void _RefreshStatus();
	void _FillPieces(BPopUpMenu* menu, const char* text, uint32 what, const char* field);

	entry_ref fRef;
	BFile fFile;
	bool fHasFile;
	TTextControl* fFields[FORM_FIELD_COUNT];
	BTextView* fDescription;
	BScrollView* fDescriptionScroll;
	BStringView* fDescriptionLabel;
	BPopUpMenu* fAlarmMenu;
	BPopUpMenu* fGroupMenu;
	BPopUpMenu* fCategorieMenu;
	BMenuField* fAlarmField;
	BMenuField* fGroupField;
	BMenuField* fCategorieField;
	BButton* fUrlButton;
	BButton* fMailButton;
	TStatusView* fStatus;
	EBox* fBox;
	TEventRuleView* fRuleView;
	BString fImported;
	BString fAlarm;
	BString fRule;
	BString fExtd;
	BString fWarn;
	Datum* fNow;
	Datum* fStart;
	Datum* fEnd;
	Datum* fNextA;
	bool fModified;
	bool fUrl;
	bool fAttendee;
	int32 fState;
	int32 fDateOrder;
	BList fEventList;
	bool fLoaded;
};

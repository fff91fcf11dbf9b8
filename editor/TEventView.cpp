/*
 * Shows one calendar event as an editable form and keeps it in step with the attributes of the
 * event's file. Attaching builds the controls in _Layout, and _Load then derives the values and
 * the alarm state from their texts; later, commands reach MessageReceived, edits of start, end or
 * alarm go through UpdateAlarmCalc, and Save gathers everything into an EventRecord. The
 * description has two places: the text view fDescription holds what the user sees, while the
 * control in fFields[FORM_DESCRIPTION] stays outside the window and keeps the saved text to
 * compare with. While fRuleView is set, the rule editor covers the lower part of the form and the
 * views there stay hidden. Calendar and plain text imports fill the same fields, and the export
 * reads them.
 */
#include "TEventView.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "AlarmScan.h"
#include "AlarmTiming.h"
#include "AppDefs.h"
#include "BAlert.h"
#include "BApplication.h"
#include "BButton.h"
#include "BEntry.h"
#include "BFile.h"
#include "BFilePanel.h"
#include "BMenuField.h"
#include "BMenuItem.h"
#include "BMessage.h"
#include "BMessenger.h"
#include "BNode.h"
#include "BPath.h"
#include "BPopUpMenu.h"
#include "BQuery.h"
#include "BScrollView.h"
#include "BStringView.h"
#include "BTextView.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "BWindow.h"
#include "CalendarImport.h"
#include "Clock.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "EBox.h"
#include "Errors.h"
#include "EventFile.h"
#include "EventFormLogic.h"
#include "EventFields.h"
#include "EventQueries.h"
#include "EventRecord.h"
#include "FindDirectory.h"
#include "FormImportSink.h"
#include "IcsExport.h"
#include "LabelTable.h"
#include "MailAndLinks.h"
#include "PlainImport.h"
#include "RecurrenceRules.h"
#include "SharedSettings.h"
#include "TEventRuleView.h"
#include "TStatusView.h"
#include "TTextControl.h"
#include "WebLink.h"

namespace {

// Menu item i stands for A_times[i], so both tables must keep the same order.
const int32 kAlarmItems = 12;

// Label of each alarm item: one or two label numbers.
const int kAlarmLabels[kAlarmItems][2] = {
	{111, -1}, {41, 90}, {42, 90}, {43, 90}, {44, 90}, {45, 91}, {46, 92}, {47, 92},
	{48, 92}, {49, 93}, {50, 94}, {51, -1}};

// Hide and Show calls are counted per view, so a view hidden twice needs two Show calls. The loop
// undoes them all, and Hide is called only on a view that is not hidden yet. IsHidden(view) asks
// about the view's own state and ignores hidden parents.
void SetShown(BView* view, bool shown)
{
	if (view == nullptr)
		return;
	if (shown) {
		while (view->IsHidden(view))
			view->Show();
	} else if (!view->IsHidden(view))
		view->Hide();
}

// Narrows a pick menu field to its name and arrow; returns where its text
// field begins (never left of 'wanted').
float PickFieldLeft(BMenuField* field, float left, float wanted)
{
	// With left 12, a preferred width of 50 and wanted 73, the right edge 62 is moved to 71, the
	// field becomes 59 wide and 73 is returned. A wider menu name pushes the text field further
	// right instead.
	float width = 0;
	field->GetPreferredSize(&width, nullptr);
	float right = left + width;
	if (right < wanted - 2)
		right = wanted - 2;
	field->ResizeTo(right - left, field->Bounds().Height());
	return right + 2;
}

// Gives a message code as its four letters, highest byte first, so 'TICK' becomes "TICK". If one
// byte is not printable the whole code is written as a number: 10 has three zero bytes and gives
// "10".
BString CodeText(uint32 what)
{
	char code[5] = {char(what >> 24), char(what >> 16), char(what >> 8), char(what), 0};
	for (int i = 0; i < 4; i++)
		if (code[i] < 32 || code[i] > 126) {
			BString number;
			number << uint32(what);
			return number;
		}
	return BString(code);
}

} // namespace

// ref may be null for an event without a file; otherwise it is copied, so the caller keeps its
// own. fHasFile says only that a ref was given, not that the file could be opened. The controls
// stay null until the view is attached, which is why many methods test for null.
TEventView::TEventView(BRect frame, const char* name, entry_ref* ref)
	:
	BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW),
	fHasFile(ref != nullptr),
	fDescription(nullptr),
	fDescriptionScroll(nullptr),
	fDescriptionLabel(nullptr),
	fAlarmMenu(nullptr),
	fGroupMenu(nullptr),
	fCategorieMenu(nullptr),
	fAlarmField(nullptr),
	fGroupField(nullptr),
	fCategorieField(nullptr),
	fUrlButton(nullptr),
	fMailButton(nullptr),
	fStatus(nullptr),
	fBox(nullptr),
	fRuleView(nullptr),
	fAlarm("None"),
	fExtd(EVENT_INITIAL_FLAGS),
	fNow(new Datum(int32(real_time_clock()))),
	fStart(nullptr),
	fEnd(nullptr),
	fNextA(nullptr),
	fModified(false),
	fUrl(false),
	fAttendee(false),
	fState(0),
	fDateOrder(GetGlobalDateFormat()),
	fEventList(20),
	fLoaded(false)
{
	for (TTextControl*& field : fFields)
		field = nullptr;
	// These two objects live as long as the form. Later changes rebuild them in place instead of
	// replacing the pointers.
	fStart = new Datum(*fNow);
	fEnd = new Datum(*fNow);
	if (fHasFile) {
		fRef = *ref;
		_OpenFile();
	}
}

TEventView::~TEventView()
{
	// The watcher state goes through fFile, so this must happen before the file is closed.
	if (fHasFile && fFile.InitCheck() == B_OK)
		SetWatcherState(&fFile, fState, false);
	fFile.Unset();
	// The rule editor points to fStart. Left to the base class destructor, which deletes the child
	// views, it would outlive fStart, deleted further down.
	if (fRuleView != nullptr) {
		fRuleView->RemoveSelf();
		delete fRuleView;
	}
	// The holder was never added to the box.
	delete fFields[FORM_DESCRIPTION];
	EmptyEventList(&fEventList);
	delete fNow;
	delete fStart;
	delete fEnd;
	delete fNextA;
}

// fRef must be set before this is called.
void TEventView::_OpenFile()
{
	// A file that cannot be written is still shown; its save then fails
	// and says so.
	if (fFile.SetTo(&fRef, B_READ_WRITE) != B_OK)
		fFile.SetTo(&fRef, B_READ_ONLY);
}

// Returns null for an index out of range and, before _Layout has run, for every index.
TTextControl* TEventView::Field(int32 index) const
{
	if (index < 0 || index >= FORM_FIELD_COUNT)
		return nullptr;
	return fFields[index];
}

// #pragma mark - layout and loading

void TEventView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// A form that is attached again keeps its controls; building them twice would lose the texts
	// typed so far.
	if (fBox != nullptr)
		return;
	SetViewColor(232, 232, 232);
	_Layout();
}

// Runs after the children have been attached. fLoaded keeps a second attaching from resetting
// fModified and the state.
void TEventView::AllAttached()
{
	BView::AllAttached();
	// The status view shows its first state when it is attached; the
	// loaded state follows once every control is in place.
	if (!fLoaded && fBox != nullptr)
		_Load();
}

void TEventView::_Layout()
{
	BFont plain(be_plain_font);
	auto w = [&plain](int label) { return plain.StringWidth(getLabel(label)); };
	BRect bounds = Bounds();
	float R = bounds.right, B = bounds.bottom;

	// The record is read before any control is made, because the status view takes the rule, the
	// warning and the next alert in its constructor. Without a file the record keeps its defaults,
	// and its has... flags decide what is used.
	EventRecord record;
	if (fHasFile)
		record.Read(&fFile);
	fWarn = record.warn;
	fRule = record.rule;
	if (record.hasNext)
		fNextA = new Datum(record.next);

	// One pixel more on each side puts the box's border just outside the view, so that no frame
	// line shows.
	BRect boxFrame = bounds;
	boxFrame.InsetBy(-1, -1);
	fBox = new EBox(boxFrame, nullptr, B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS,
		B_PLAIN_BORDER);
	AddChild(fBox);

	fFields[FORM_START] = new TTextControl(BRect(80, 10, 248, 28), getLabel(20), 20, "",
		FORM_MODIFIED, FORM_START_ENTER, true, false);
	fFields[FORM_END] = new TTextControl(BRect(261, 10, 426, 28), getLabel(21), 20, "",
		FORM_MODIFIED, FORM_END_ENTER, true, false);
	fBox->AddChild(fFields[FORM_START]);
	fBox->AddChild(fFields[FORM_END]);

	// Radio mode with the label taken from the marked item: marking one item unmarks the others
	// and changes the text shown in the field.
	fAlarmMenu = new BPopUpMenu(getLabel(27), true, true);
	for (int32 i = 0; i < kAlarmItems; i++) {
		BString text(getLabel(kAlarmLabels[i][0]));
		if (kAlarmLabels[i][1] >= 0)
			text << getLabel(kAlarmLabels[i][1]);
		BMessage* message = new BMessage(FORM_ALARM);
		// The message carries the A_times text and not the label, so the stored alarm does not
		// depend on the language of the form.
		message->AddString("AlarmMin", A_times[i]);
		BMenuItem* item = new BMenuItem(text.String(), message);
		item->SetTarget(this);
		fAlarmMenu->AddItem(item);
	}
	fAlarmField = new BMenuField(BRect(436, 8, 556, 28), "alarm", nullptr, fAlarmMenu);
	fAlarmField->SetDivider(0);
	fAlarmField->SetFont(&plain);
	fBox->AddChild(fAlarmField);
	fAlarmField->ResizeTo(120, 20);

	fFields[FORM_SUMMARY] = new TTextControl(BRect(80, 40, R - 10, 58), getLabel(22), 256, "",
		FORM_MODIFIED, FORM_SUMMARY_ENTER);
	fBox->AddChild(fFields[FORM_SUMMARY]);

	// The label is a view of its own because the text control for the description, made at the end
	// of the controls, is never shown.
	fDescriptionLabel = new BStringView(BRect(90, 74, 90 + w(23) + 25, 92), "Desciption",
		getLabel(23));
	fBox->AddChild(fDescriptionLabel);

	fDescription = new BTextView(BRect(15, 95, R - 27, 165), "DESCRIPT_TEXT",
		BRect(1, 1, R - 45, 69), B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE);
	fDescription->SetWordWrap(true);
	fDescription->SetViewColor(240, 240, 235);
	fDescription->SetViewColorOfText(make_color(240, 240, 235));
	fDescriptionScroll = new BScrollView("scroll_view", fDescription, B_FOLLOW_ALL, 0, false,
		true, B_PLAIN_BORDER);
	fBox->AddChild(fDescriptionScroll);

	fFields[FORM_LOCATION] = new TTextControl(BRect(10, 180, 250, 198), getLabel(24), 128, "",
		FORM_MODIFIED, FORM_LOCATION_ENTER);
	fBox->AddChild(fFields[FORM_LOCATION]);

	// The pick menus show only their part left of their text field, wide
	// enough for the menu's name and its arrow.
	fGroupMenu = new BPopUpMenu(getLabel(26), false, false);
	fGroupField = new BMenuField(BRect(12, 210, 252, 228), "group", nullptr, fGroupMenu);
	fGroupField->SetDivider(0);
	// 33 is the field's left edge, 12, plus 21 for the arrow and the margins. The category field
	// below does the same sum from its edge 268, which gives 289.
	float groupLeft = PickFieldLeft(fGroupField, 12, w(26) + 33);
	fBox->AddChild(fGroupField);
	fFields[FORM_GROUP] = new TTextControl(BRect(groupLeft, 210, 252, 228), nullptr, 256, "",
		FORM_MODIFIED, FORM_GROUP_ENTER);
	fBox->AddChild(fFields[FORM_GROUP]);

	fUrlButton = new BButton(BRect(267, 178, 267 + w(35) + 16, 178 + 23), "bUrl", getLabel(35),
		new BMessage(FORM_URL));
	fUrlButton->SetTarget(this);
	fBox->AddChild(fUrlButton);
	// Both buttons start hidden; CheckLink and CheckAttendees show them when the description calls
	// for them.
	fUrlButton->Hide();
	// The mail button follows the right edge of the link button, so a longer label moves it
	// instead of being overlapped.
	float mailLeft = fUrlButton->Frame().right + 15;
	fMailButton = new BButton(BRect(mailLeft, 178, mailLeft + w(36) + 16, 178 + 23), "bUrl",
		getLabel(36), new BMessage(FORM_MAIL));
	fMailButton->SetTarget(this);
	fBox->AddChild(fMailButton);
	fMailButton->Hide();

	fCategorieMenu = new BPopUpMenu(getLabel(25), false, false);
	fCategorieField = new BMenuField(BRect(268, 210, R - 10, 228), "categorie", nullptr,
		fCategorieMenu);
	fCategorieField->SetDivider(0);
	float categorieLeft = PickFieldLeft(fCategorieField, 268, w(25) + 289);
	fBox->AddChild(fCategorieField);
	fFields[FORM_CATEGORIE] = new TTextControl(BRect(categorieLeft, 210, R - 10, 228), nullptr,
		256, "", FORM_MODIFIED, FORM_CATEGORIE_ENTER);
	fBox->AddChild(fFields[FORM_CATEGORIE]);

	fStatus = new TStatusView(BRect(10, 238, R - 10, B - 7), "RuleInfo", fRule.String(),
		fWarn.String(), fNextA, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW);
	fBox->AddChild(fStatus);

	// This control is deliberately not added to the box. It keeps the saved description, against
	// which CheckSave and the revert command compare the text view, and the destructor has to
	// delete it because no parent does.
	fFields[FORM_DESCRIPTION] = new TTextControl(BRect(90, 74, 250, 92), getLabel(23), 256, "",
		FORM_MODIFIED, FORM_DESCRIPTION_ENTER);

	// Has to come after the last field is made, since the loop does not test for null. From here
	// on the fields' messages arrive in this view's MessageReceived.
	for (TTextControl* field : fFields)
		field->SetTarget(this);

	// Loading the texts.
	if (fHasFile) {
		// The search goes one entry past the menu: a stored alarm may equal the thirteenth text,
		// which has no item to mark. A null entry ends the search early, and an unknown alarm
		// leaves fAlarm at "None".
		for (int32 i = 0; i < kAlarmItems + 1 && A_times[i] != nullptr; i++) {
			if (record.alarm == A_times[i]) {
				fAlarm = A_times[i];
				if (i < kAlarmItems)
					fAlarmMenu->ItemAt(i)->SetMarked(true);
				break;
			}
		}
		// Text and saved text are set together, so a freshly loaded field does not count as
		// changed.
		fFields[FORM_SUMMARY]->SetTextAndSaved(record.summary.String());
		fFields[FORM_DESCRIPTION]->SetTextAndSaved(record.description.String());
		fDescription->SetText(record.description.String());
		fFields[FORM_LOCATION]->SetTextAndSaved(record.location.String());
		fFields[FORM_GROUP]->SetTextAndSaved(record.group.String());
		fFields[FORM_CATEGORIE]->SetTextAndSaved(record.categorie.String());
		if (record.hasEnd) {
			Datum end(record.end);
			SetField(FORM_END, end.Styled(1), true);
		}
		// Setting the start also computes the alarm state, so fAlarm must have been found before
		// this.
		if (record.hasStart) {
			Datum start(record.start);
			SetField(FORM_START, start.Styled(1), true);
		}
	} else {
		// A new event starts with the first alarm item, the present time as both start and end,
		// and a default summary.
		fAlarmMenu->ItemAt(0)->SetMarked(true);
		SetField(FORM_END, getNow(false, fDateOrder), true);
		SetField(FORM_START, getNow(false, fDateOrder), true);
		SetField(FORM_SUMMARY, getLabel(1), true);
	}
}

void TEventView::_Load()
{
	// The values are read back from the field texts, so form and values start out equal. The start
	// must be set before IsAlarmAktiv uses it, and the links and attendees must be known before
	// the form is shown as loaded.
	_SetStartValue(fFields[FORM_START]->Text());
	_SetEndValue(fFields[FORM_END]->Text());
	CheckLink();
	CheckAttendees();
	_ShowRuleDependent();
	ToggleStartLabel();
	fState = IsAlarmAktiv(fAlarm.String(), *fNow, *fStart);
	_ShowState();
	fModified = false;
	fLoaded = true;
}

// The start value keeps its place: the rule editor points to it.
void TEventView::_SetStartValue(const char* text)
{
	// Destroying the old value and building the new one in the same memory keeps the address valid
	// that ConfigTheRule gave to the editor. The text must not belong to fStart itself, since the
	// old value is gone before the text is read.
	fStart->~Datum();
	new (fStart) Datum(text);
}

void TEventView::_SetEndValue(const char* text)
{
	fEnd->~Datum();
	new (fEnd) Datum(text);
}

void TEventView::_ShowRuleDependent()
{
	// The end field is shown for just one alarm text; ToggleStartLabel tests the same text, so
	// label and field change together.
	SetShown(fFields[FORM_END], fAlarm == eLabel[34]);
}

void TEventView::_ShowState()
{
	if (fStatus != nullptr)
		fStatus->StateToColor(fState);
}

void TEventView::_RefreshStatus()
{
	if (fStatus == nullptr)
		return;
	// The status view only draws a change of state: step its state away
	// and show the old one again.
	int32 state = fStatus->State();
	// With state 4 showing, 5 is stored first, so that the call with 4 counts as a change and
	// draws.
	fStatus->SetStoredState(state + 1);
	fStatus->StateToColor(state);
}

// #pragma mark - fields

void TEventView::SetField(int32 index, const char* text, bool replace)
{
	// With replace, the text becomes the field's whole and saved content. Without it, the text
	// takes the place of the selection, fills an empty field or is added to a list. An unknown
	// index or a null text changes nothing.
	TTextControl* field = Field(index);
	if (field == nullptr || text == nullptr)
		return;
	BWindow* window = Window();
	// The window's lock nests, so this also works when the caller already holds it. Only a lock
	// obtained here is released at the end.
	bool locked = window != nullptr && window->Lock();

	if (replace) {
		field->SetTextAndSaved(text);
		// The text view is what the form shows and saves of the description.
		if (index == FORM_DESCRIPTION && fDescription != nullptr)
			fDescription->SetText(text);
		// A new start can change whether the alarm is due, so time, value and state are renewed at
		// once. A new end changes only its text here; the caller must use RenewEndValue or
		// UpdateAlarmCalc to bring fEnd along.
		if (index == FORM_START) {
			delete fNow;
			fNow = new Datum(int32(real_time_clock()));
			_SetStartValue(text);
			fState = IsAlarmAktiv(fAlarm.String(), *fNow, *fStart);
			_ShowState();
		}
	} else {
		BTextView* view = field->TextView();
		int32 start = 0, end = 0;
		view->GetSelection(&start, &end);
		if (start < end) {
			view->Delete(start, end);
			view->Insert(start, text, int32(strlen(text)));
		} else if (field->TextLength() == 0)
			field->SetText(text);
		else if (index != FORM_START && index != FORM_END) {
			// Groups and categories are lists: "Work" plus "Home" becomes "Work,Home", with the
			// caret behind it. The start and end fields are left as they are, because a date
			// cannot take a second entry.
			BString added(",");
			added << text;
			int32 length = field->TextLength();
			view->Insert(length, added.String(), added.Length());
			int32 caret = field->TextLength();
			view->Select(caret, caret);
		}
	}

	if (locked)
		window->Unlock();
}

const char* TEventView::GetField(int32 index) const
{
	// The description is read from its text view, because typing there does not reach the holder.
	if (index == FORM_DESCRIPTION)
		return fDescription != nullptr ? fDescription->Text() : nullptr;
	if (index < 0 || index > FORM_LOCATION || fFields[index] == nullptr)
		return nullptr;
	return fFields[index]->Text();
}

bool TEventView::CheckSave()
{
	// fModified covers changes that leave no difference in a text field, such as another alarm or
	// rule. The comparisons below find typed text.
	if (fModified)
		return true;
	for (int32 i = FORM_SUMMARY; i <= FORM_LOCATION; i++)
		if (fFields[i] != nullptr && fFields[i]->Changed())
			return true;
	// Edits of the description are made in its text view, not the holder.
	if (fDescription != nullptr && fFields[FORM_DESCRIPTION] != nullptr
		&& strcmp(fDescription->Text(), fFields[FORM_DESCRIPTION]->SavedText()) != 0)
		return true;
	return false;
}

bool TEventView::TextSelected()
{
	bool selected = false;
	for (TTextControl* field : fFields) {
		// Skips the description's holder, which is never in a window. The description is asked
		// separately below.
		if (field == nullptr || field->Window() == nullptr)
			continue;
		int32 start = 0, end = 0;
		field->TextView()->GetSelection(&start, &end);
		if (start < end)
			selected = true;
	}
	if (fDescription != nullptr) {
		int32 start = 0, end = 0;
		fDescription->GetSelection(&start, &end);
		if (start < end) {
			// A selection in the description also brings the link and mail buttons up to date, so
			// this question has a side effect.
			selected = true;
			CheckLink();
			CheckAttendees();
		}
	}
	return selected;
}

// #pragma mark - alarm state

void TEventView::UpdateAlarmCalc()
{
	// Common path for every change of start, end or alarm. It works from the field texts, so
	// callers change the fields first. Time and start must be new before the state is computed,
	// and the state before it is drawn.
	fModified = true;
	delete fNow;
	fNow = new Datum(int32(real_time_clock()));
	// fEnd still holds the value of the previous calculation. If that was 10:00 and the start now
	// says 11:00, the end field takes over the start's text and fEnd is then read from it, so the
	// event does not end before it begins.
	int32 oldEnd = fEnd->fTime;
	_SetStartValue(fFields[FORM_START]->Text());
	if (oldEnd < fStart->fTime)
		fFields[FORM_END]->SetTextAndSaved(fFields[FORM_START]->Text());
	_SetEndValue(fFields[FORM_END]->Text());
	fState = IsAlarmAktiv(fAlarm.String(), *fNow, *fStart);
	if (fStatus != nullptr) {
		fStatus->SetKind(5);
		fStatus->StateToColor(fState);
	}
	ToggleStartLabel();
	_ShowRuleDependent();
}

void TEventView::ToggleStartLabel()
{
	TTextControl* start = fFields[FORM_START];
	if (start == nullptr)
		return;
	start->SetLabel(fAlarm == eLabel[34] ? getLabel(20) : getLabel(168));
	start->Invalidate();
}

void TEventView::ToggleEnd2Start()
{
	// The text goes in first, since UpdateAlarmCalc reads the start from the field.
	fFields[FORM_START]->SetText(fFields[FORM_END]->Text());
	UpdateAlarmCalc();
}

bool TEventView::SetAlarmMenu(const char* text)
{
	// Expects an A_times text, not a menu label. An unknown text returns false and keeps the
	// present alarm. Marking the item sends no message, so the caller has to run UpdateAlarmCalc
	// itself.
	if (text == nullptr)
		return false;
	for (int32 i = 0; i < kAlarmItems; i++) {
		if (strcmp(text, A_times[i]) != 0)
			continue;
		fAlarm = A_times[i];
		if (fAlarmMenu != nullptr)
			fAlarmMenu->ItemAt(i)->SetMarked(true);
		return true;
	}
	return false;
}

void TEventView::AlertCheckFirst(bool verbose)
{
	// This only reports: it uses a time of its own and leaves fNow and the alarm state alone.
	if (fAlarm == "None") {
		if (verbose)
			AnyAlert(" No Alarming!", "Nice");
		return;
	}
	Datum now{int32(real_time_clock())};
	BString text(now.Styled(0));
	const char* start = fFields[FORM_START]->Text();
	if (strlen(start) < 13)
		text << " [----] \n";
	else
		text << "\n <>\n";
	text << start << "\n" << fAlarm;
	AnyAlert(text.String(), "Darn");
}

// #pragma mark - links and attendees

void TEventView::CheckLink()
{
	// While the rule editor is open only the flag is updated and the button stays hidden;
	// ConfigTheRule shows it by this flag when the editor closes.
	fUrl = fDescription != nullptr && WebLink::HasLink(fDescription->Text());
	if (fUrlButton != nullptr && fRuleView == nullptr) {
		SetShown(fUrlButton, fUrl);
		Invalidate();
	}
	UpdateExtendedFlags(&fExtd, fUrl, fAttendee);
}

void TEventView::CheckAttendees()
{
	// Searches for the exact word in capitals anywhere in the description, which is where imports
	// and typing put attendees.
	fAttendee = fDescription != nullptr && strstr(fDescription->Text(), "ATTENDEE") != nullptr;
	if (fMailButton != nullptr && fRuleView == nullptr)
		SetShown(fMailButton, fAttendee);
	UpdateExtendedFlags(&fExtd, fUrl, fAttendee);
}

// #pragma mark - saving

status_t TEventView::Save()
{
	if (!fHasFile) {
		diagnostic("TEventView: no file to save into");
		return B_NO_INIT;
	}
	// The fields are made together in _Layout, so one of them being null means that there is
	// nothing to save yet.
	if (fFields[FORM_SUMMARY] == nullptr)
		return B_NO_INIT;

	EventRecord record;
	record.summary = fFields[FORM_SUMMARY]->Text();
	// Typing in the text view does not change the holder, so Write receives this earlier text next
	// to the new description in the record.
	BString holder(fFields[FORM_DESCRIPTION]->Text());
	record.description = fDescription->Text();
	record.location = fFields[FORM_LOCATION]->Text();
	record.categorie = fFields[FORM_CATEGORIE]->Text();
	record.group = fFields[FORM_GROUP]->Text();
	record.alarm = fAlarm;
	// The description may have changed since the last check, so the flags are renewed before they
	// are copied into the record.
	CheckLink();
	CheckAttendees();
	record.extd = fExtd;
	record.rule = fRule;
	// The times come from the values that UpdateAlarmCalc last computed, not from the texts in the
	// fields.
	record.start = fStart->fTime;
	record.end = fEnd->fTime;
	// Only state 4 has a next alert worked out from the rule; Write is told so by the flag.
	bool ruleEvent = fState == 4;
	if (ruleEvent) {
		// fDFormat is shared by all Datum objects. The rule is evaluated with order 0, and the
		// user's order must be put back or every date shown afterwards would change its form.
		int32 order = Datum::fDFormat;
		Datum::fDFormat = 0;
		record.next = *GetNextRuleAlert(fRule.String());
		Datum::fDFormat = order;
	}

	std::vector<EventRecord::Failure> failures;
	status_t status = record.Write(&fFile, holder.String(), ruleEvent, &failures);

	// Saved texts follow what reached the file.
	auto written = [&failures](const char* attribute) {
		return !EventRecord::Failed(failures, attribute);
	};
	// Update takes the present text as the saved one. A field whose attribute failed is left out
	// and so still counts as changed.
	if (written(EVENT_ATTR_SUMMARY))
		fFields[FORM_SUMMARY]->Update();
	// The holder gets the new text in any case, but its saved text follows only after a successful
	// write. Until then CheckSave still finds a difference.
	fFields[FORM_DESCRIPTION]->SetText(record.description.String());
	if (written(EVENT_ATTR_DESCRIPTION))
		fFields[FORM_DESCRIPTION]->Update();
	if (written(EVENT_ATTR_LOCATION))
		fFields[FORM_LOCATION]->Update();
	if (written(EVENT_ATTR_CATEGORIE))
		fFields[FORM_CATEGORIE]->Update();
	if (written(EVENT_ATTR_GROUP))
		fFields[FORM_GROUP]->Update();
	if (written(EVENT_ATTR_TSTART))
		fFields[FORM_START]->Update();
	if (written(EVENT_ATTR_TEND))
		fFields[FORM_END]->Update();

	if (!failures.empty()) {
		// Keeps CheckSave true, so the user is still asked to save after a partial failure.
		fModified = true;
		BString text;
		text.SetToFormat("The event \"%s\" was not saved completely: the attribute %s could "
			"not be written (%s).", fRef.name != nullptr ? fRef.name : "",
			failures.front().attribute, status_text(failures.front().status));
		// The first failure is named in full and the rest are counted: three failures add "2 more
		// attributes".
		if (failures.size() > 1)
			text << " " << int32(failures.size() - 1) << " more attributes failed as well.";
		diagnostic("TEventView: %s", text.String());
		AnyAlert(text.String(), "OK");
		return status;
	}
	fModified = false;
	// The application hears of a save only when every attribute was written.
	if (be_app != nullptr)
		be_app_messenger.SendMessage(FORM_SAVED);
	return B_OK;
}

status_t TEventView::NewFile(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	// The form moves over to the new file for good: later saves go there too. The old file is
	// closed without being written.
	fFile.Unset();
	fRef = *ref;
	fHasFile = true;
	_OpenFile();
	return Save();
}

// #pragma mark - menus of groups and categories

void TEventView::_FillPieces(BPopUpMenu* menu, const char* text, uint32 what,
	const char* fieldName)
{
	// The same group occurs in many events, so a piece already in the menu is skipped.
	for (const BString& piece : MenuPieces(text)) {
		if (menu->FindItem(piece.String()) != nullptr)
			continue;
		// Finds the place that keeps the menu sorted: with "Home" and "Work" present, "Sport" goes
		// to index 1. The comparison is by bytes, so capitals come before small letters.
		int32 at = 0;
		while (at < menu->CountItems() && strcmp(menu->ItemAt(at)->Label(), piece.String()) <= 0)
			at++;
		BMessage* message = new BMessage(what);
		message->AddString(fieldName, piece);
		menu->AddItem(new BMenuItem(piece.String(), message), at);
	}
}

void TEventView::BuildGroupMenu()
{
	if (fGroupMenu == nullptr || fCategorieMenu == nullptr)
		return;
	// The query below goes over the whole volume, so menus that both have two or more items are
	// kept. A menu holding just the "none" item is built again the next time.
	if (fGroupMenu->CountItems() >= 2 && fCategorieMenu->CountItems() >= 2)
		return;
	// The last argument deletes the old items. Both menus are emptied, because one query fills
	// both.
	fGroupMenu->RemoveItems(0, fGroupMenu->CountItems(), true);
	fCategorieMenu->RemoveItems(0, fCategorieMenu->CountItems(), true);

	BVolume volume;
	BVolumeRoster roster;
	BQuery query;
	char predicate[256];
	snprintf(predicate, sizeof(predicate), "((EVENT:Extd=='*--*')&&(BEOS:TYPE=='%s'))",
		EVENT_MIME_TYPE);
	if (roster.GetBootVolume(&volume) == B_OK) {
		query.SetVolume(&volume);
		query.SetPredicate(predicate);
		if (query.Fetch() == B_OK) {
			BEntry entry;
			while (query.GetNextEntry(&entry, false) == B_OK) {
				if (!IsUserEvent(&entry))
					continue;
				BNode node(&entry);
				if (node.InitCheck() != B_OK)
					continue;
				BString text;
				if (EventRecord::ReadText(&node, EVENT_ATTR_GROUP, &text) && text.Length() > 0)
					_FillPieces(fGroupMenu, text.String(), FORM_ADD_GROUP, "group");
				text = "";
				if (EventRecord::ReadText(&node, EVENT_ATTR_CATEGORIE, &text) && text.Length() > 0)
					_FillPieces(fCategorieMenu, text.String(), FORM_ADD_CATEGORIE, "categorie");
			}
		} else
			diagnostic("TEventView: the group query failed");
	}
	// An empty menu gets an item that cannot be chosen, so that it still opens and shows that
	// there is nothing to pick.
	for (BPopUpMenu* menu : {fGroupMenu, fCategorieMenu}) {
		if (menu->CountItems() > 0)
			continue;
		BMenuItem* none = new BMenuItem("none",
			new BMessage(menu == fGroupMenu ? FORM_ADD_GROUP : FORM_ADD_CATEGORIE));
		none->SetEnabled(false);
		menu->AddItem(none);
	}
}

// #pragma mark - the rule editor

void TEventView::ConfigTheRule(bool open)
{
	// An open editor is closed by any call, whatever the argument says. Thus a second rule command
	// closes the panel again, and the form can close it with false.
	if (fRuleView != nullptr) {
		fRuleView->RemoveSelf();
		delete fRuleView;
		// Must be null before the buttons are used again, because CheckLink and CheckAttendees
		// leave them alone while an editor is set.
		fRuleView = nullptr;
		for (BView* view : {static_cast<BView*>(fStatus), static_cast<BView*>(fCategorieField),
				static_cast<BView*>(fGroupField), static_cast<BView*>(fFields[FORM_GROUP]),
				static_cast<BView*>(fFields[FORM_LOCATION]),
				static_cast<BView*>(fFields[FORM_CATEGORIE])})
			SetShown(view, true);
		// Unlike the other views, the buttons return only if the description has an attendee or a
		// link, which may have changed while the editor was open.
		SetShown(fMailButton, fAttendee);
		SetShown(fUrlButton, fUrl);
		Invalidate();
		return;
	}
	if (!open)
		return;
	for (BView* view : {static_cast<BView*>(fStatus), static_cast<BView*>(fCategorieField),
			static_cast<BView*>(fGroupField), static_cast<BView*>(fFields[FORM_GROUP]),
			static_cast<BView*>(fFields[FORM_LOCATION]),
			static_cast<BView*>(fFields[FORM_CATEGORIE]), static_cast<BView*>(fMailButton),
			static_cast<BView*>(fUrlButton)})
		SetShown(view, false);
	BRect bounds = Bounds();
	// The panel takes the strip freed above: with a bottom edge of 350 it runs from 245 to 343.
	fRuleView = new TEventRuleView(BRect(13, bounds.bottom - 105, bounds.right - 11,
		bounds.bottom - 7), "cfBox", fHasFile ? &fRef : nullptr, fStart, fRule);
	fBox->AddChild(fRuleView);
}

void TEventView::GetNewRuleText(const char* text)
{
	// A null text keeps the present rule and only refreshes what is shown.
	if (text != nullptr) {
		fRule = text;
		fModified = true;
	}
	if (fStatus != nullptr)
		fStatus->SetRuleText(nullptr, fRule.String());
	// A rule beginning with "D1" also affects the start: the field gets the adjusted text first,
	// and UpdateAlarmCalc then derives value and state from it.
	if (fRule.StartsWith("D1")) {
		BString start = DailyRuleStart(fFields[FORM_START]->Text(), fRule.String());
		fFields[FORM_START]->SetTextAndSaved(start.String());
		UpdateAlarmCalc();
	}
	// The new rule may leave the state number as it was, in which case the status view would not
	// draw by itself.
	_RefreshStatus();
	fModified = true;
}

// #pragma mark - date order and language

void TEventView::ChangeDateFormat(int32 order)
{
	fDateOrder = order;
	char path[B_PATH_NAME_LENGTH];
	// The order is kept as an attribute of the settings file. If that file cannot be opened, the
	// change holds for the running program only.
	if (GetSettingsFile(WATCHER_SETTINGS_NAME, path, sizeof(path))) {
		BFile settings(path, B_WRITE_ONLY);
		if (settings.InitCheck() == B_OK)
			settings.WriteAttr("time_format", B_INT32_TYPE, 0, &order, sizeof(order));
	}
	// Must be set before the two texts are made, so that they come out in the new order. The
	// values in fStart and fEnd do not change.
	Datum::fDFormat = order;
	fFields[FORM_START]->SetTextAndSaved(fStart->Styled(1));
	fFields[FORM_END]->SetTextAndSaved(fEnd->Styled(1));
}

void TEventView::LanguageChanged()
{
	fFields[FORM_START]->SetLabel(getLabel(20));
	fFields[FORM_END]->SetLabel(getLabel(21));
	fFields[FORM_SUMMARY]->SetLabel(getLabel(22));
	fFields[FORM_DESCRIPTION]->SetLabel(getLabel(23));
	fFields[FORM_LOCATION]->SetLabel(getLabel(24));
}

// #pragma mark - wheel

void TEventView::WheelSupport(BMessage* message)
{
	float delta = 0;
	if (message->FindFloat("be:wheel_delta_y", &delta) != B_OK)
		return;
	for (int32 index : {FORM_START, FORM_END}) {
		TTextControl* field = fFields[index];
		int32 start = 0, end = 0;
		field->TextView()->GetSelection(&start, &end);
		// Only a field with a selection is stepped, and the selection says which part of the date
		// is meant. A selection from 3 to 5 is passed on as position 3 with length 2.
		if (start >= end)
			continue;
		BString text(field->Text());
		if (!StepDateText(&text, fDateOrder, start, end - start, delta))
			return;
		field->SetTextAndSaved(text.String());
		UpdateAlarmCalc();
		// Replacing the text loses the selection. Restoring it lets the next turn of the wheel
		// step the same part again.
		field->TextView()->Select(start, end);
	}
}

// #pragma mark - calendar exchange, links and mail

void TEventView::CheckDragged(BMessage* message)
{
	if (message == nullptr) {
		diagnostic("TEventView: drop without a message");
		return;
	}
	std::string text = DroppedItems::Apply(fDescription->Text(), message);
	// A drop that leads to the same text does not touch the view, so caret and selection stay.
	if (text != fDescription->Text()) {
		fDescription->SetText(text.c_str());
		SetField(FORM_DESCRIPTION, text.c_str(), true);
	}
	CheckLink();
	CheckAttendees();
}

// The question of the imports; true for "Yes".
static bool AskEndToStart()
{
	// Go waits for the answer and returns the button's index from the left, so 0 is "Yes". The
	// alert deletes itself afterwards.
	BAlert* alert = new BAlert("AgendoAsk", "move DTEND into DTSTART ?", "Yes", "No",
		nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	return alert->Go() == 0;
}

void TEventView::SeparatFromCalendar(entry_ref* calendar)
{
	if (calendar == nullptr) {
		AnyAlert("Ref ist NULL..", "ok");
		return;
	}
	BPath path(calendar);
	CalendarImport import;
	if (path.Path() == nullptr || import.Read(path.Path()) != B_OK) {
		AnyAlert(import.Message().c_str(), " OK ");
		return;
	}
	// One answer for every event of the calendar.
	bool moveEnd = import.CountEvents() > 0 && AskEndToStart();
	import.Run(CalendarImport::EventsFolder().c_str(), moveEnd);
	if (import.Imported() > 0) {
		// The form shows the last event; its file stays the calendar.
		const EventFields& last = import.LastEvent();
		for (int32 index = FORM_SUMMARY; index < FORM_FIELD_COUNT; index++)
			if (index != FORM_DESCRIPTION)
				SetField(index, last.GetField(index).c_str(), true);
		// SetField changed only the end's text. Without this step UpdateAlarmCalc would compare
		// the new start with the end of the previous event and, finding it earlier, overwrite the
		// imported end.
		RenewEndValue();
		fDescription->SetText(last.Description().c_str());
		SetField(FORM_DESCRIPTION, last.Description().c_str(), true);
		// Set before UpdateAlarmCalc, since the state depends on the alarm. An alarm text that is
		// not in the menu leaves the previous one.
		SetAlarmMenu(last.Alarm().c_str());
		fRule = last.Rule().c_str();
		if (fStatus != nullptr)
			fStatus->SetRuleText(nullptr, fRule.String());
		UpdateAlarmCalc();
		CheckLink();
		CheckAttendees();
		if (be_app != nullptr)
			be_app_messenger.SendMessage(FORM_SAVED);
	}
	AnyAlert(import.Report().c_str(), " OK ");
}

void TEventView::ImportFromPlain()
{
	fImported = "";
	if (fHasFile) {
		BFile file(&fRef, B_READ_ONLY);
		off_t size = 0;
		// A file that opens but does not tell its size is read up to 3200 bytes.
		if (file.InitCheck() == B_OK && file.GetSize(&size) != B_OK)
			size = 3200;
		// The size is tested before a buffer of that size is allocated.
		if (size > CalendarImport::kMaxSize)
			AnyAlert("The file is larger than 64 MiB and was not imported.", " OK ");
		else if (file.InitCheck() == B_OK && size > 0) {
			std::string text(size_t(size), '\0');
			// Only the bytes really read are taken over, so a short read leaves no zero bytes at
			// the end of the text.
			ssize_t read = file.ReadAt(0, text.data(), text.size());
			if (read > 0)
				fImported.SetTo(text.data(), int32(read));
		}
	}
	if (fImported.Length() > 0) {
		FormImportSink sink(this);
		PlainImport import(&sink);
		import.Load(std::string_view(fImported.String(), size_t(fImported.Length())));
		import.Run();
	}
	CheckLink();
	CheckAttendees();
	if (AskEndToStart())
		ToggleEnd2Start();
}

// The single steps of the import, on the imported text.
void TEventView::SegmentFromPlain(const char* keyword, int32 index, BString* info)
{
	// Each step loads the imported text into an import of its own, and the sink hands the findings
	// to this form. ImportFromPlain must have filled fImported before, otherwise the text is
	// empty. info may be null; the report is added to what it already holds.
	FormImportSink sink(this);
	PlainImport import(&sink);
	import.Load(std::string_view(fImported.String(), size_t(fImported.Length())));
	import.SegmentFromPlain(keyword, index);
	if (info != nullptr)
		*info << import.Info().c_str();
}

void TEventView::IsoToUtf(BString* text)
{
	std::string value(text->String(), size_t(text->Length()));
	PlainImport::IsoToUtf(&value);
	*text = value.c_str();
}

void TEventView::AddToDescription(const char* keyword, BString* info)
{
	FormImportSink sink(this);
	PlainImport import(&sink);
	import.Load(std::string_view(fImported.String(), size_t(fImported.Length())));
	import.AddToDescription(keyword);
	if (info != nullptr)
		*info << import.Info().c_str();
}

void TEventView::ImportLook4Rule(BString* info)
{
	FormImportSink sink(this);
	PlainImport import(&sink);
	import.Load(std::string_view(fImported.String(), size_t(fImported.Length())));
	import.ImportLook4Rule();
	if (info != nullptr)
		*info << import.Info().c_str();
}

void TEventView::ImportLook4Alarm(BString* info)
{
	FormImportSink sink(this);
	PlainImport import(&sink);
	import.Load(std::string_view(fImported.String(), size_t(fImported.Length())));
	import.ImportLook4Alarm();
	if (info != nullptr)
		*info << import.Info().c_str();
}

void TEventView::SetAlarmState(int32 state)
{
	// Sets the state without computing it; the next UpdateAlarmCalc replaces it. State 4 also
	// makes Save store a next alert.
	fState = state;
	_ShowState();
}

void TEventView::RenewEndValue()
{
	_SetEndValue(fFields[FORM_END]->Text());
}

void TEventView::PrintToFile()
{
	EventFields event;
	// Leaves out the description, which comes from its text view, and start and end, which are
	// handed over as times below.
	for (int32 index = FORM_SUMMARY; index < FORM_FIELD_COUNT; index++)
		if (index != FORM_DESCRIPTION && index != FORM_START && index != FORM_END)
			event.SetField(index, fFields[index]->Text(), true);
	event.SetDescriptionText(fDescription->Text());
	event.SetAlarmMenu(fAlarm.String());
	event.SetRuleText(fRule.String());
	event.SetStart(fStart->fTime);
	event.SetEnd(fEnd->fTime);

	// The panel sends this message back to the form once a name is chosen, and ExportStarten then
	// writes the file. The text is composed now, so edits made while the panel is open do not
	// reach the export.
	BMessage message(FORM_EXPORT_PANEL);
	message.AddString("savetext", IcsExport::Compose(event).c_str());
	BPath home;
	find_directory(B_USER_DIRECTORY, &home);
	BMessenger target(this);
	// Each export has its panel; they live as long as the program.
	static std::vector<std::unique_ptr<BFilePanel>> panels;
	panels.emplace_back(new BFilePanel(B_SAVE_PANEL, &target, nullptr, 0, false, &message,
		nullptr, false, true));
	panels.back()->SetPanelDirectory(home.Path());
	panels.back()->SetSaveText("export.ics");
	panels.back()->Show();
}

void TEventView::ExportStarten(BMessage* message)
{
	std::string text, button;
	if (!IcsExport::Write(message, &text, &button))
		AnyAlert(text.c_str(), button.c_str());
}

// #pragma mark - messages

void TEventView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		// Typing needs no action here, since CheckSave finds changed texts by comparing them.
		case FORM_NEW_EVENT:
		case FORM_MODIFIED:
			break;
		case FORM_SAVE:
			Save();
			break;
		case FORM_REVERT:
			for (TTextControl* field : fFields)
				field->Revert();
			// The description is edited in its text view.
			if (strcmp(fDescription->Text(), fFields[FORM_DESCRIPTION]->SavedText()) != 0)
				fDescription->SetText(fFields[FORM_DESCRIPTION]->SavedText());
			break;
		case FORM_SELECT_ALL:
			// The description's holder has no window and is passed over; of the others only the
			// one with the focus is selected.
			for (TTextControl* field : fFields)
				if (field->Window() != nullptr && field->TextView()->IsFocus())
					field->TextView()->SelectAll();
			break;
		case FORM_ALARM: {
			const char* choice = nullptr;
			// Choosing the same alarm again does nothing, so it does not mark the event as
			// modified.
			if (message->FindString("AlarmMin", &choice) != B_OK || fAlarm == choice)
				break;
			fAlarm = choice;
			fModified = true;
			// The editor belongs to the alarm chosen before, so it is closed without taking over
			// its rule.
			if (fRuleView != nullptr)
				ConfigTheRule(false);
			UpdateAlarmCalc();
			break;
		}
		case FORM_START_ENTER:
		case FORM_END_ENTER:
		case FORM_DATE_SET:
			UpdateAlarmCalc();
			break;
		case FORM_RULE:
			ConfigTheRule(true);
			break;
		case FORM_RULE_NOTE:
			break;
		case FORM_MAIL: {
			// The copy keeps the message code, so the application receives FORM_MAIL with the
			// description and the subject added.
			BMessage mail(*message);
			mail.AddString("fMailing", fDescription->Text());
			mail.AddString("fSubject", fFields[FORM_SUMMARY]->Text());
			if (be_app != nullptr)
				be_app_messenger.SendMessage(&mail);
			break;
		}
		case FORM_URL:
			OpenThisUrl(fDescription->Text(), false);
			break;
		case B_SIMPLE_DATA:
			CheckDragged(message);
			break;
		case FORM_EXPORT_PANEL:
			ExportStarten(message);
			break;
		case FORM_EXPORT:
			PrintToFile();
			break;
		case FORM_IMPORT:
			ImportFromPlain();
			break;
		case FORM_END_TO_START:
			ToggleEnd2Start();
			break;
		case FORM_DATE_ORDER_0:
			ChangeDateFormat(0);
			break;
		case FORM_DATE_ORDER_1:
			ChangeDateFormat(1);
			break;
		case FORM_DATE_ORDER_2:
			ChangeDateFormat(2);
			break;
		case 'EQ_1':
		case 'EQ_2':
		case 'EQ_3':
		case 'EQ_4':
		case 'EQ_5':
		case 'EQ_6':
			// The last letter of the code is its lowest byte, so 'EQ_3' minus 'EQ_0' gives query
			// number 3.
			OpenQuery(int32(message->what - 'EQ_0'), nullptr);
			break;
		case FORM_SCAN:
			AllEventInAlert(&fEventList, false, true);
			break;
		case FORM_SCAN_SUMMARY:
			AllEventInAlert(&fEventList, true, true);
			break;
		case B_MOUSE_WHEEL_CHANGED:
			WheelSupport(message);
			break;
		case B_UNMAPPED_KEY_UP:
			// A key may have completed or removed a link or an attendee in the description.
			CheckLink();
			CheckAttendees();
			break;
		// These arrive in normal use and need no action; listing them keeps them out of the
		// diagnostic below.
		case B_MODIFIERS_CHANGED:
		case B_PULSE:
		case '_PBL':
		case B_UNMAPPED_KEY_DOWN:
		case 'TICK':
			break;
		default:
			diagnostic("TEventView %s", CodeText(message->what).String());
			break;
	}
}

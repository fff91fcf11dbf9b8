/*
 * Edits a recurrence rule held as text, through controls that are rebuilt for each kind of rule.
 * Choosing a kind clears the fields of the previous one and adds a time field plus the day menu or
 * check boxes that kind needs, preset from the old rule or, for a new one, from the start date.
 * Clicks on boxes and days change no rule text; the control states are read back only on Done or
 * when the time is confirmed, and joined into the new rule. Done and Cancel then pass the rule
 * text to the enclosing form and ask for the view to be toggled. Much of this depends on the order
 * of the child views.
 */
#include "TEventRuleView.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "AppDefs.h"
#include "BButton.h"
#include "BCheckBox.h"
#include "BMenuField.h"
#include "BMenuItem.h"
#include "BMessage.h"
#include "BPopUpMenu.h"
#include "BStringView.h"
#include "BTextView.h"
#include "BWindow.h"
#include "Clock.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "EventFile.h"
#include "InterfaceDefs.h"
#include "LabelTable.h"
#include "RecurrenceRules.h"
#include "RuleEditing.h"
#include "TEventView.h"
#include "TTextControl.h"

namespace {

const rgb_color kPanelColor = {200, 200, 254, 255};
const float kCaptionSize = 9;
const float kBoxHeight = 16;

BStringView* Caption(BRect frame, const char* name, const char* text)
{
	BStringView* caption = new BStringView(frame, name, text);
	caption->SetFontSize(kCaptionSize);
	caption->SetViewColor(kPanelColor);
	caption->SetLowColor(kPanelColor);
	return caption;
}

float CaptionWidth(const char* text)
{
	BFont font(be_plain_font);
	font.SetSize(kCaptionSize);
	return font.StringWidth(text);
}

// The box itself has no label; a separate Caption view stands below it. Its message carries the
// field name and index that ListDefinition later reads from the box, so the message is also the
// box's data store.
BCheckBox* Box(BRect frame, const char* name, const char* field, int32 value, bool marked,
	BHandler* target)
{
	BMessage* message = new BMessage(RULE_CHANGED);
	message->AddInt32(field, value);
	BCheckBox* box = new BCheckBox(frame, name, "", message);
	box->SetViewColor(kPanelColor);
	box->SetLowColor(kPanelColor);
	box->SetValue(marked ? B_CONTROL_ON : B_CONTROL_OFF);
	box->SetTarget(target);
	return box;
}

// The left edge of the kind boxes: right of the kind menu.
float BoxesLeft(BView* kindField, float wanted)
{
	// A kind menu ending at 130 gives 138, which wins over a wanted edge of 100; without the menu
	// the wanted edge is used.
	float left = kindField != nullptr ? kindField->Frame().right + 8 : wanted;
	return left > wanted ? left : wanted;
}

// Widths of a row of boxes, each its caption plus 14, narrowed evenly when
// the row would not fit between left and right.
std::vector<float> RowWidths(const std::vector<BString>& captions, float left, float right)
{
	std::vector<float> widths;
	float total = 0;
	for (const BString& caption : captions) {
		// The extra 1 is the gap the callers leave between boxes. Five captions of 46 become 60
		// each and total 305; with room for 280, each loses 25 / 5 = 5, and five boxes of 55 with
		// their gaps fill 280 exactly.
		widths.push_back(CaptionWidth(caption.String()) + 14);
		total += widths.back() + 1;
	}
	float room = right - left;
	if (total > room && !widths.empty()) {
		float cut = (total - room) / widths.size();
		for (float& width : widths)
			width -= cut;
	}
	return widths;
}

} // namespace

TEventRuleView::TEventRuleView(BRect frame, const char* name, entry_ref* ref, Datum* formStart,
	BString& rule)
	:
	BBox(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE_JUMP | B_FRAME_EVENTS, B_FANCY_BORDER),
	fHasRef(ref != nullptr),
	fStoredStart(nullptr),
	fFormStart(formStart),
	fOldRule(rule),
	fNewRule(rule),
	fKind(RULE_EDIT_YEARLY),
	fNewRuleFlag(true),
	fCancelButton(nullptr),
	fDoneButton(nullptr),
	fKindMenu(nullptr),
	fKindField(nullptr),
	fTimeField(nullptr)
{
	SetFontSize(9);
	// Text of up to two characters counts as no rule. The flag then decides throughout whether
	// controls are preset from the start date or from fOldRule.
	if (fOldRule.Length() > 2)
		fNewRuleFlag = false;

	int32 start = 0;
	bool haveStart = false;
	if (ref != nullptr) {
		fRef = *ref;
		// A file that cannot be opened for writing is tried again for reading, since the start
		// time is still wanted from it.
		if (fFile.SetTo(ref, B_READ_WRITE) != B_OK)
			fFile.SetTo(ref, B_READ_ONLY);
		if (fFile.InitCheck() == B_OK
			&& fFile.ReadAttr(EVENT_ATTR_TSTART, B_TIME_TYPE, 0, &start, sizeof(start))
				== ssize_t(sizeof(start)))
			haveStart = true;
	}
	if (!haveStart)
		start = int32(real_time_clock());
	// fStoredStart belongs to this view and presets the boxes and days of a new rule. fFormStart
	// belongs to the caller and is read again on each change of kind, so it has to stay valid as
	// long as the view is in use.
	fStoredStart = new Datum(start);
}

TEventRuleView::~TEventRuleView()
{
	fFile.Unset();
	set_application_cursor(B_HAND_CURSOR);
	// This takes the buttons, boxes, captions, time field and day menu. The kind menu's label does
	// not match, so it is left to the base class, which deletes the remaining children.
	EraseChildsForGroup(getLabel(93), true);
	delete fStoredStart;
}

void TEventRuleView::AttachedToWindow()
{
	BBox::AttachedToWindow();
	SetViewColor(kPanelColor);
	SetLowColor(kPanelColor);
	BRect bounds = Bounds();
	float l = bounds.left, t = bounds.top, b = bounds.bottom;

	fCancelButton = new BButton(BRect(l + 10, b - 55, l + 90, b - 34), "canc", getLabel(54),
		new BMessage(RULE_CANCEL));
	fDoneButton = new BButton(BRect(l + 10, b - 30, l + 90, b - 9), "done", getLabel(28),
		new BMessage(RULE_DONE));
	// The two buttons and then the kind menu must be the first three children: EraseChildsForGroup
	// spares indexes 0 to 2, and ListDefinition starts at 2.
	AddChild(fCancelButton);
	AddChild(fDoneButton);
	for (BButton* button : {fCancelButton, fDoneButton}) {
		button->SetTarget(this);
		button->SetViewColor(kPanelColor);
		button->SetLowColor(kPanelColor);
	}

	fKindMenu = new BPopUpMenu(getLabel(34), true, true);
	// Each marker is both the start of the stored rule text, by which SetDefaultRule recognises
	// the kind, and the prefix handed to ComposeRule. No marker may be the beginning of another,
	// or two kinds would match.
	static const char* kMarkers[] = {"YM1", "MD", "W1", "D1"};
	for (int32 kind = 1; kind <= 4; kind++) {
		BMessage* message = new BMessage(RULE_CHANGED);
		message->AddString("R1St", kMarkers[kind - 1]);
		// RGrp sets a change of kind apart from the other RULE_CHANGED messages, which carry no
		// such field.
		message->AddInt32("RGrp", kind);
		BMenuItem* item = new BMenuItem(getLabel(54 + kind), message);
		item->SetTarget(this);
		fKindMenu->AddItem(item);
	}
	fKindField = new BMenuField(BRect(l + 8, t + 10, l + 130, t + 31), "fRule", "Main",
		fKindMenu);
	// The label only names the field for SetDefaultRule; it is not shown.
	fKindField->SetDivider(0);
	fKindField->SetViewColor(kPanelColor);
	fKindField->SetLowColor(kPanelColor);
	AddChild(fKindField);

	if (fNewRuleFlag) {
		fKindMenu->ItemAt(0)->SetMarked(true);
		// A form start on 5 March gives "YM1 3 D1 5 11:30 #0". The text goes into fOldRule because
		// SetDefaultRule and the time field read from there.
		fOldRule.SetToFormat("YM1 %ld D1 %ld 11:30 #0", long(fFormStart->fMonth),
			long(fFormStart->fDay));
		fNewRule = fOldRule;
	}
	// Needs the kind menu among the children and fOldRule filled in, so it comes last.
	SetDefaultRule();
}

void TEventRuleView::SetDefaultRule()
{
	BMenuField* field = nullptr;
	for (int32 i = 0; i < CountChildren(); i++) {
		BMenuField* candidate = dynamic_cast<BMenuField*>(ChildAt(i));
		if (candidate != nullptr && strcmp(candidate->Label(), "Main") == 0) {
			field = candidate;
			break;
		}
	}
	if (field == nullptr)
		return;
	BMenu* menu = field->Menu();
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		// The rule's opening characters select the item: "YM1 3 D1 5" matches "YM1". The later
		// "D1" does not count, as only the beginning is compared. A rule that starts with none of
		// the markers builds no fields here.
		const char* marker = nullptr;
		if (item->Message() == nullptr
			|| item->Message()->FindString("R1St", &marker) != B_OK
			|| strncmp(fOldRule.String(), marker, strlen(marker)) != 0)
			continue;
		item->SetMarked(true);
		// No menu item has this kind, so _SwitchKind cannot take the rule's kind for the current
		// one and return before building the fields.
		fKind = 99;
		_SwitchKind(item->Message());
	}
}

void TEventRuleView::_SwitchKind(BMessage* message)
{
	int32 kind = 0;
	if (message->FindInt32("RGrp", &kind) != B_OK || kind == fKind)
		return;
	fKind = kind;
	// The kind menu survives this, so a message still owned by one of its items, as SetDefaultRule
	// passes, stays readable below.
	EraseChildsForGroup(getLabel(93), false);
	const char* marker = nullptr;
	// Drops the rest of the rule text; ListDefinition puts it together again from the controls.
	if (message->FindString("R1St", &marker) == B_OK)
		fNewRule = marker;

	BRect bounds = Bounds();
	// The time field is added for each kind; a kind without a case below gets nothing else.
	AddAtTimeMD(bounds, false, nullptr);
	switch (fKind) {
		case RULE_EDIT_YEARLY:
			// The count is one more than the last item: 32 gives the days 1 to 31, and 8 further
			// down gives the seven weekdays.
			AddAtDay(bounds, 32);
			AddMonate(bounds);
			break;
		case RULE_EDIT_MONTHLY:
			AddAtDay(bounds, 8);
			AddWochen(bounds);
			break;
		case RULE_EDIT_WEEKLY:
			AddWoTage(bounds);
			break;
	}
	Invalidate();
}

void TEventRuleView::EraseChildsForGroup(const char* label, bool all)
{
	// Without all, the two buttons and the kind menu at indexes 0 to 2 stay.
	int32 last = all ? 0 : 3;
	// Runs backwards because removing a child moves the later ones down, which would make a
	// forward loop skip some.
	for (int32 i = CountChildren() - 1; i >= last; i--) {
		BView* child = ChildAt(i);
		bool remove = dynamic_cast<BStringView*>(child) != nullptr
			|| dynamic_cast<BCheckBox*>(child) != nullptr
			|| dynamic_cast<BButton*>(child) != nullptr
			|| dynamic_cast<TTextControl*>(child) != nullptr;
		// A menu field goes only when its label matches, which is how the day menu is removed and
		// the kind menu kept.
		if (BMenuField* field = dynamic_cast<BMenuField*>(child))
			remove = label != nullptr && strcmp(field->Label(), label) == 0;
		if (!remove)
			continue;
		// The members are cleared before the views are deleted, so that the null checks in
		// WheelSupport and MessageReceived hold.
		if (child == fTimeField)
			fTimeField = nullptr;
		if (child == fCancelButton)
			fCancelButton = nullptr;
		if (child == fDoneButton)
			fDoneButton = nullptr;
		RemoveChild(child);
		delete child;
	}
}

void TEventRuleView::AddMonate(BRect bounds)
{
	float left = BoxesLeft(fKindField, 100);
	// Twelve equal columns, at most 35 wide. With a right edge of 500 and left at 138 each gets
	// 354 / 12 = 29.5; with 700 the result of about 46 is cut to 35.
	float step = (bounds.right - 8 - left) / 12;
	if (step > 35)
		step = 35;
	for (int32 month = 0; month < 12; month++) {
		float x = left + step * month;
		// Boxes count months from 0, while dates and rule text count from 1. A new rule has just
		// the month of the stored start marked.
		bool marked = fNewRuleFlag ? fStoredStart->fMonth == month + 1
			: RuleListsMonth(fOldRule.String(), month + 1);
		AddChild(Box(BRect(x, bounds.top + 11, x + step - 2, bounds.top + 11 + kBoxHeight),
			"monb", "RMon", month, marked, this));
		AddChild(Caption(BRect(x, bounds.top + 28, x + step - 2, bounds.top + 40), "monT",
			getLabel(75 + month)));
	}
}

void TEventRuleView::AddWochen(BRect bounds)
{
	std::vector<BString> captions;
	for (int32 week = 0; week < 5; week++) {
		BString text(getLabel(60 + week));
		text << getLabel(73);
		captions.push_back(text);
	}
	float x = BoxesLeft(fKindField, 100);
	// Measured before any box is added, because one long caption can narrow the whole row.
	std::vector<float> widths = RowWidths(captions, x, bounds.right - 8);
	for (int32 week = 0; week < 5; week++) {
		const BString& text = captions[week];
		float width = widths[week];
		// A new rule starts with index 1 marked. The index goes into the rule text unchanged,
		// unlike a month, which is raised by one.
		bool marked = fNewRuleFlag ? week == 1 : RuleListsOccurrence(fOldRule.String(), week);
		AddChild(Box(BRect(x, bounds.top + 11, x + width, bounds.top + 11 + kBoxHeight), "wekb",
			"RWeek", week, marked, this));
		AddChild(Caption(BRect(x, bounds.top + 28, x + width, bounds.top + 40), "weekT",
			text.String()));
		x += width + 1;
	}
}

void TEventRuleView::AddWoTage(BRect bounds)
{
	std::vector<BString> captions;
	for (int32 day = 0; day < 7; day++)
		captions.push_back(BString(getLabel(65 + day)));
	float x = BoxesLeft(fKindField, 107);
	std::vector<float> widths = RowWidths(captions, x, bounds.right - 8);
	for (int32 day = 0; day < 7; day++) {
		const char* text = captions[day].String();
		float width = widths[day];
		// Indexes run from 0 to 6 as in fWDay, and ListDefinition uses the same index to look up
		// the name in S_DAYS.
		bool marked = fNewRuleFlag ? fStoredStart->fWDay == day
			: RuleListsWeekday(fOldRule.String(), day);
		AddChild(Box(BRect(x, bounds.top + 11, x + width, bounds.top + 11 + kBoxHeight), "monb",
			"RwDay", day, marked, this));
		AddChild(Caption(BRect(x, bounds.top + 28, x + width, bounds.top + 40), "monT", text));
		x += width + 1;
	}
}

void TEventRuleView::AddAtDay(BRect bounds, long count)
{
	// A count of 8 switches the menu from numbers to weekday names; any other count lists numbers.
	bool weekdays = count == 8;
	BPopUpMenu* menu = new BPopUpMenu("select..", true, true);
	int32 marked;
	// Menu items start at 1 but fWDay at 0, hence the added one; the day of the month already
	// starts at 1.
	if (fNewRuleFlag)
		marked = weekdays ? fStoredStart->fWDay + 1 : fStoredStart->fDay;
	else
		marked = RuleDayItem(fOldRule.String(), weekdays);
	// A day outside the menu, such as 20 among weekdays, becomes item 5. One item has to be
	// marked, since ListDefinition stops at a menu without a marked item.
	if (marked < 1 || marked > count - 1)
		marked = 5;
	for (int32 item = 1; item < count; item++) {
		BMessage* message = new BMessage(RULE_CHANGED);
		message->AddInt32("RDay", item);
		BString text;
		if (weekdays)
			text = getLabel(64 + item);
		else
			text.SetToFormat("%02d", int(item));
		BMenuItem* menuItem = new BMenuItem(text.String(), message);
		menuItem->SetTarget(this);
		menu->AddItem(menuItem);
		if (item == marked)
			menuItem->SetMarked(true);
	}
	// EraseChildsForGroup finds this menu by the same label, so both places must use the same
	// number.
	const char* label = getLabel(93);
	BMenuField* field = new BMenuField(BRect(bounds.right - 420, bounds.bottom - 37,
		bounds.right - 300, bounds.bottom - 16), "fDay", label, menu);
	field->SetViewColor(kPanelColor);
	field->SetLowColor(kPanelColor);
	AddChild(field);
	field->SetDivider(StringWidth(label) + 6);
}

void TEventRuleView::AddAtTime(BRect bounds, bool flag, char* text)
{
}

void TEventRuleView::AddAtTimeMD(BRect bounds, bool flag, char* text)
{
	// The preset comes from fOldRule, with the form's start passed along, so a change of kind
	// builds the field from the old rule again.
	BString time = RuleTimeText(fOldRule.String(), *fFormStart);
	const char* label = getLabel(96);
	fTimeField = new TTextControl(BRect(bounds.right - 200, bounds.bottom - 37,
		bounds.right - 110, bounds.bottom - 16), label, 10, time.String(), RULE_TIME_MODIFIED,
		RULE_TIME_CONFIRMED, true, true);
	BFont font(be_plain_font);
	font.SetSize(11);
	font.SetFace(B_BOLD_FACE | B_OUTLINED_FACE);
	// The font has to be set before the widths below are measured, as StringWidth uses the field's
	// own type.
	fTimeField->SetFont(&font);
	fTimeField->SetViewColor(kPanelColor);
	fTimeField->SetLowColor(kPanelColor);
	fTimeField->SetHighColor(60, 60, 220);
	fTimeField->SetTarget(this);
	AddChild(fTimeField);
	float divider = fTimeField->StringWidth(label) + 24;
	fTimeField->SetDivider(divider);
	// Room for "HH:MM" in the field's bold type, whatever the label's length.
	float width = divider + fTimeField->StringWidth("00:00 ") + 12;
	// The field only grows. At 90 wide, with a label of 40 and a time of 35, the divider is 64 and
	// the width 64 + 35 + 12 = 111, so it is enlarged.
	if (width > fTimeField->Bounds().Width())
		fTimeField->ResizeTo(width, fTimeField->Bounds().Height());
}

void TEventRuleView::AddDuration(BRect bounds)
{
}

void TEventRuleView::ListDefinition()
{
	BString marker(fNewRule);
	BString list;
	BString day;
	BString time;
	// Starts at the kind menu, whose marked item supplies the marker; the buttons before it hold
	// no rule data.
	for (int32 i = 2; i < CountChildren(); i++) {
		BView* child = ChildAt(i);
		if (BMenuField* field = dynamic_cast<BMenuField*>(child)) {
			BMenuItem* item = field->Menu()->FindMarked();
			if (item == nullptr || item->Message() == nullptr)
				break;
			const char* text = nullptr;
			int32 value = 0;
			if (item->Message()->FindString("R1St", &text) == B_OK)
				marker = text;
			if (item->Message()->FindInt32("RDay", &value) == B_OK) {
				// The parts are gathered with a leading blank. Monthly rules write the weekday's
				// name, so item 3 gives S_DAYS[2]; otherwise the number itself is written, such as
				// " 15".
				day << " ";
				if (fKind == RULE_EDIT_MONTHLY && value >= 1 && value <= 7)
					day << S_DAYS[value - 1];
				else
					day << value;
			}
		} else if (BCheckBox* box = dynamic_cast<BCheckBox*>(child)) {
			if (box->Value() != B_CONTROL_ON || box->Message() == nullptr)
				continue;
			int32 value = 0;
			// A box carries just one of the three fields, and that field tells what it means.
			// January and March, stored as 0 and 2, yield " 1 3".
			if (box->Message()->FindInt32("RMon", &value) == B_OK)
				list << " " << value + 1;
			else if (box->Message()->FindInt32("RWeek", &value) == B_OK)
				list << " " << value;
			else if (box->Message()->FindInt32("RwDay", &value) == B_OK && value >= 0
				&& value <= 6)
				list << " " << S_DAYS[value];
		} else if (child == fTimeField) {
			// The normalised time is written back, so the field shows the same text that enters
			// the rule.
			BString normalised = NormaliseRuleTime(fTimeField->Text());
			fTimeField->SetText(normalised.String());
			time = " ";
			time << normalised;
		}
	}
	// The parts are collected separately, so the order in which the controls were added does not
	// settle their order in the rule.
	fNewRule = ComposeRule(fKind, marker.String(), list.String(), day.String(), time.String());
	CalcNextAlert();
}

void TEventRuleView::CalcNextAlert()
{
	if (!diagnostics_enabled())
		return;
	// The date format is shared by the whole program. It is set to 0 for this one line of output
	// and must be put back before the method is left.
	int32 order = Datum::fDFormat;
	Datum::fDFormat = 0;
	Datum next(*GetNextRuleAlert(fNewRule.String()));
	diagnostic("TEventRuleView: '%s' next %s", fNewRule.String(), next.Styled(30));
	Datum::fDFormat = order;
}

void TEventRuleView::WriteNewRule()
{
	TEventView* form = nullptr;
	// The form is expected two levels up, with one view in between. With a different nesting it is
	// not found, and the toggle goes to the window alone.
	if (Parent() != nullptr)
		form = dynamic_cast<TEventView*>(Parent()->Parent());
	// The text is handed over by a direct call, while the toggle is posted, so the form has the
	// new rule before the toggle is handled.
	if (form != nullptr)
		form->GetNewRuleText(fNewRule.String());
	if (Window() == nullptr)
		return;
	if (form != nullptr)
		Window()->PostMessage(RULE_TOGGLE, form);
	else
		Window()->PostMessage(RULE_TOGGLE);
}

void TEventRuleView::WheelSupport(BMessage* message)
{
	float delta = 0;
	if (fTimeField == nullptr || message->FindFloat("be:wheel_delta_y", &delta) != B_OK) {
		diagnostic("TEventRuleView: wheel without a time field");
		return;
	}
	int32 start = 0, end = 0;
	// The selection tells StepRuleTime which part of the time to change; if it returns false, the
	// field is left as it was.
	fTimeField->TextView()->GetSelection(&start, &end);
	BString text(fTimeField->Text());
	if (!StepRuleTime(&text, start, end, delta)) {
		diagnostic("TEventRuleView: wheel on selection %d-%d ignored", int(start), int(end));
		return;
	}
	fTimeField->SetText(text.String());
	fTimeField->Update();
	// Setting the text loses the selection; restoring it lets the next turn of the wheel act on
	// the same part.
	fTimeField->TextView()->Select(start, end);
}

void TEventRuleView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case RULE_CHANGED:
			// Day menu and check boxes send this code too, without RGrp. Nothing is done for them,
			// because ListDefinition reads their state later.
			if (message->HasInt32("RGrp"))
				_SwitchKind(message);
			break;
		case RULE_DONE:
			ListDefinition();
			WriteNewRule();
			break;
		case RULE_CANCEL:
			// Leaves by the same way as Done but without ListDefinition, so whatever the controls
			// show is disregarded.
			fNewRule = fOldRule;
			WriteNewRule();
			break;
		case RULE_TIME_CONFIRMED:
			// Confirming the time rebuilds the rule and tidies the field without closing the view,
			// and the focus stays there for further typing.
			ListDefinition();
			if (fTimeField != nullptr)
				fTimeField->MakeFocus(true);
			break;
		case RULE_TIME_MODIFIED:
			break;
		case B_MOUSE_WHEEL_CHANGED:
			WheelSupport(message);
			break;
		case 'TICK':
		case B_MODIFIERS_CHANGED:
		case B_UNMAPPED_KEY_DOWN:
		case B_UNMAPPED_KEY_UP:
		case B_PULSE:
			break;
		default: {
			// The code is split by shifts, highest byte first, so it reads the right way round
			// whatever the machine's byte order.
			char code[5] = {char(message->what >> 24), char(message->what >> 16),
				char(message->what >> 8), char(message->what), 0};
			diagnostic("TEventRuleView %s", code);
			break;
		}
	}
}

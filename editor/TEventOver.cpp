/*
 * Shows alarm events as rows in a grid, beside buttons that pick a date and a month, week or day
 * mode. The page's state is one shown date, one mode and one event list; buttons and the date
 * picker send messages that change the date or mode and then run two stages. The first replaces
 * the date and collects, marks and sorts the list again; the second builds grid rows from that
 * list and fits the scroll bar to them. The stages must run in that order, because the rows depend
 * on the list's entries and the scroll range on the row count.
 */
#include "TEventOver.h"

#include <algorithm>
#include <cstring>

#include "AlarmScan.h"
#include "AppDefs.h"
#include "EBox.h"
#include "BEntry.h"
#include "BButton.h"
#include "BFile.h"
#include "BList.h"
#include "BMessage.h"
#include "BRadioButton.h"
#include "BScrollBar.h"
#include "BWindow.h"
#include "Clock.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "EvCLink.h"
#include "EventFile.h"
#include "LabelTable.h"
#include "OverviewDays.h"
#include "SharedSettings.h"
#include "TDWindow.h"
#include "TMTitleView.h"
#include "TMonatView.h"
#include "entry_ref.h"

namespace {

// FixupScrollbar multiplies these by the row count, so they have to agree with the rows the grid
// lays out. A day row counts as one and a half month or week rows: 19 * 1.5 = 28.5.
const float kRowHeight = 19.0f;
const float kBigRowHeight = 28.5f;

// Guards fMode against a saved value outside the range from OVER_MODE_MONTH to OVER_MODE_DAY; such
// a value falls back to the day mode. The test relies on the week mode lying between the two.
int32 ValidMode(int32 mode)
{
	return mode >= OVER_MODE_MONTH && mode <= OVER_MODE_DAY ? mode : OVER_MODE_DAY;
}

} // namespace

TEventOver::TEventOver(BRect frame, const char* name, entry_ref* ref)
	:
	BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	fShown(nullptr),
	fMode(ValidMode(PageViewValue(0, false))),
	fList(new BList(20)),
	fBox(nullptr),
	fGoTo(nullptr),
	fMonthRadio(nullptr),
	fWeekRadio(nullptr),
	fDayRadio(nullptr),
	fDec(nullptr),
	fAdd(nullptr),
	fToday(nullptr),
	fScrollBar(nullptr),
	fTitle(nullptr),
	fGrid(nullptr)
{
	// The current time stands unless the event file opens and its start attribute is read in full.
	// A null ref, an unreadable file or a short read therefore shows today.
	int32 start = int32(real_time_clock());
	if (ref != nullptr) {
		BFile file(ref, B_READ_ONLY);
		int32 t = 0;
		if (file.InitCheck() == B_OK
			&& file.ReadAttr(EVENT_ATTR_TSTART, B_TIME_TYPE, 0, &t, sizeof(t))
				== ssize_t(sizeof(t)))
			start = t;
	}
	fShown = new Datum(start);
	// fGrid is still null here, so this only fills the list; marking and sorting wait for
	// OVER_INIT.
	GetAllEvents(fList);
}

TEventOver::~TEventOver()
{
	// Stores the mode through the same PageViewValue that the constructor and OVER_INIT read it
	// from.
	PageViewValue(fMode, true);
	// The rows point into the list: they go first.
	if (fGrid != nullptr)
		fGrid->ClearAllChilds();
	EmptyEventList(fList);
	delete fList;
	delete fShown;
}

void TEventOver::AttachedToWindow()
{
	SetViewColor(232, 232, 232);
	const BRect b = Bounds();
	const float l = b.left, t = b.top, r = b.right, bt = b.bottom;

	BRect boxFrame = b;
	boxFrame.InsetBy(-1, -1);
	fBox = new EBox(boxFrame, "overBox", B_FOLLOW_ALL_SIDES, B_WILL_DRAW, B_PLAIN_BORDER);
	AddChild(fBox);

	fGoTo = new BButton(BRect(l + 10, t + 95, l + 90, t + 115), "ose", getLabel(119),
		new BMessage(OVER_SELECT));
	fBox->AddChild(fGoTo);
	float y = t + 120;
	fMonthRadio = new BRadioButton(BRect(l + 10, y, l + 90, y + 18), "omo", getLabel(95),
		new BMessage(OVER_MONTH));
	y += 21;
	fWeekRadio = new BRadioButton(BRect(l + 10, y, l + 90, y + 18), "owe", getLabel(73),
		new BMessage(OVER_WEEK));
	y += 21;
	fDayRadio = new BRadioButton(BRect(l + 10, y, l + 90, y + 18), "oda", getLabel(93),
		new BMessage(OVER_DAY));
	y += 24;
	fBox->AddChild(fMonthRadio);
	fBox->AddChild(fWeekRadio);
	fBox->AddChild(fDayRadio);
	fDec = new BButton(BRect(l + 10, y, l + 35, y + 20), "dec", " - ", new BMessage(OVER_DEC));
	fAdd = new BButton(BRect(l + 45, y, l + 90, y + 20), "add", " + ", new BMessage(OVER_ADD));
	fBox->AddChild(fDec);
	fBox->AddChild(fAdd);
	fToday = new BButton(BRect(l + 10, bt - 56, l + 90, bt - 35), "today", getLabel(98),
		new BMessage(OVER_TODAY));
	fBox->AddChild(fToday);
	switch (fMode) {
		case OVER_MODE_MONTH: fMonthRadio->SetValue(B_CONTROL_ON); break;
		case OVER_MODE_WEEK: fWeekRadio->SetValue(B_CONTROL_ON); break;
		default: fDayRadio->SetValue(B_CONTROL_ON); break;
	}
	BControl* controls[] = {fGoTo, fMonthRadio, fWeekRadio, fDayRadio, fDec, fAdd, fToday};
	// A control without a target reports to its window, so each one is pointed at this view, where
	// MessageReceived handles the OVER_ codes.
	for (BControl* control : controls)
		control->SetTarget(this);

	// Title and grid get the same left and right edges, so that the title lines up with the
	// columns below it.
	fTitle = new TMTitleView(BRect(l + 100, t + 10, r - 22, t + 25), "chartA", fShown);
	fBox->AddChild(fTitle);
	fGrid = new TMonatView(BRect(l + 100, t + 25, r - 22, bt - 31), "chartA", fShown);
	fBox->AddChild(fGrid);
	// The range starts empty; FixupScrollbar sets the real range and steps once there are rows to
	// count.
	fScrollBar = new BScrollBar(BRect(r - 20, t + 25, r - 6, bt - 31), "scroll_Bar", fGrid, 0,
		0, B_VERTICAL);
	fScrollBar->SetViewColor(250, 100, 100);
	fScrollBar->SetSteps(19, 38);
	fBox->AddChild(fScrollBar);

	// Posted rather than called directly, so the first fill runs after attaching has finished.
	BMessenger(this).SendMessage(OVER_INIT);
}

void TEventOver::Draw(BRect updateRect)
{
	(void)updateRect;
	if (fGrid != nullptr) {
		fGrid->SetHighColor(10, 10, 10);
		fGrid->SetLowColor(fGrid->ViewColor());
	}
	if (fGoTo != nullptr && fShown != nullptr) {
		// The label is set only when the text differs, since setting it redraws the button and
		// would do so again on each draw.
		const char* label = fShown->Styled(15);
		if (fGoTo->Label() == nullptr || strcmp(fGoTo->Label(), label) != 0)
			fGoTo->SetLabel(label);
	}
}

void TEventOver::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case OVER_INIT:
			fMode = ValidMode(PageViewValue(0, false));
			ModifyShowDatum(0, true);
			EventsInStyle();
			break;
		case OVER_ADD:
			ModifyShowDatum(1, false);
			EventsInStyle();
			break;
		case OVER_DEC:
			ModifyShowDatum(-1, false);
			EventsInStyle();
			break;
		case OVER_MONTH:
			_SetMode(OVER_MODE_MONTH);
			break;
		case OVER_WEEK:
			_SetMode(OVER_MODE_WEEK);
			break;
		case OVER_DAY:
			_SetMode(OVER_MODE_DAY);
			break;
		case OVER_TODAY:
			// Today also means the day mode. fMode is set here directly instead of through
			// _SetMode, which would refill the list once for the mode and leave a second refill
			// for the date.
			if (fMode != OVER_MODE_DAY) {
				fMode = OVER_MODE_DAY;
				if (fDayRadio != nullptr)
					fDayRadio->SetValue(B_CONTROL_ON);
			}
			ModifyShowDatum(0, true);
			EventsInStyle();
			break;
		case OVER_SELECT:
			_OpenDatePicker();
			break;
		// The date picker's answer carries an absolute time, so it bypasses ModifyShowDatum and
		// its steps but needs the same refill and rebuild.
		case 'TDNT': {
			int32 time = 0;
			if (message->FindInt32("_newTime", &time) != B_OK) {
				diagnostic("overview: date picker without a time\n");
				break;
			}
			_SetShowDatum(time);
			_Refill();
			EventsInStyle();
			break;
		}
		case B_MOUSE_WHEEL_CHANGED:
			Wheel4Scrollbars(message);
			break;
		case 'TICK':
		case B_MODIFIERS_CHANGED:
		case B_UNMAPPED_KEY_DOWN:
		case B_UNMAPPED_KEY_UP:
		case '_PBL':
			break;
		default:
			diagnostic("overview: message '%.4s' dropped\n", (const char*)&message->what);
			break;
	}
}

void TEventOver::_SetMode(int32 mode)
{
	if (fMode == mode)
		return;
	fMode = mode;
	// The radio button of the mode, also when the message came from elsewhere.
	BRadioButton* radio = mode == OVER_MODE_MONTH ? fMonthRadio
		: mode == OVER_MODE_WEEK ? fWeekRadio : fDayRadio;
	if (radio != nullptr && radio->Value() != B_CONTROL_ON)
		radio->SetValue(B_CONTROL_ON);
	// A step of 0 serves to run _Refill again: the sort order depends on fMode, which must already
	// hold the new mode here.
	ModifyShowDatum(0, false);
	EventsInStyle();
}

void TEventOver::_OpenDatePicker()
{
	if (fGoTo == nullptr)
		return;
	// The picker opens at the button's top left corner, so the point is converted from the
	// button's own coordinates to the screen's.
	const BPoint corner = fGoTo->ConvertToScreen(fGoTo->Bounds().LeftTop());
	TDWindow* picker = new TDWindow(BRect(corner.x, corner.y, corner.x + 1, corner.y + 1),
		"Select", nullptr, true, false, fShown->Styled(1));
	picker->SetTarget(this);
	picker->Show();
}

void TEventOver::_SetShowDatum(int32 time)
{
	// The old date is deleted only after title and grid have received the new one, so that a
	// pointer they keep does not refer to freed memory.
	Datum* old = fShown;
	fShown = new Datum(time);
	if (fTitle != nullptr)
		fTitle->SetShowDatum(fShown);
	if (fGrid != nullptr)
		fGrid->SetShowDatum(fShown);
	delete old;
	Invalidate();
}

// The entries again from the file system, marked and sorted for the shown
// month.
void TEventOver::_Refill()
{
	if (fGrid != nullptr)
		fGrid->ClearAllChilds();
	GetAllEvents(fList);
	EventsImMonat(fList, fShown);
	// The month mode has its own order, while week and day share the other; changing the mode
	// without sorting again would show rows in the wrong order.
	if (fMode == OVER_MODE_MONTH)
		SortAttValue(fList);
	else
		SortSecValue(fList);
}

void TEventOver::ModifyShowDatum(int step, bool today)
{
	// With today set, the step is ignored. Otherwise fMode decides how far one step goes, so
	// OVER_ADD moves differently in each mode.
	const int32 time
		= today ? int32(real_time_clock()) : MovedShowDate(fShown->fTime, fMode, step);
	_SetShowDatum(time);
	_Refill();
}

void TEventOver::GetAllEvents(BList* list)
{
	// Only fList feeds the grid, so a caller's separate list can be filled without disturbing the
	// rows.
	if (fGrid != nullptr && list == fList)
		fGrid->ClearAllChilds();
	CollectAlarmEvents(list);
}

void TEventOver::ListEventsDetail(BList* list)
{
	if (list == nullptr)
		return;
	for (int32 i = 0; i < list->CountItems(); i++) {
		const EvCLink* link = static_cast<const EvCLink*>(list->ItemAt(i));
		diagnostic("%ld %s kind %ld view %ld att %lu %s\n", long(i), link->fEntry->EntryPath(),
			long(link->fKind), long(link->fInView), (unsigned long)link->fAttention,
			link->fDayMap);
	}
}

void TEventOver::EventsImMonat(BList* list, Datum* shown)
{
	if (list == nullptr || list->IsEmpty()) {
		diagnostic("overview: no events\n");
		return;
	}
	if (fGrid != nullptr && list == fList)
		fGrid->ClearAllChilds();
	MarkEventDays(list, shown);
}

int32 TEventOver::IsValidRuleDay(EvCLink* link, Datum* day)
{
	return ::IsValidRuleDay(link, day);
}

void TEventOver::SortAttValue(BList* list)
{
	::SortAttValue(list);
}

void TEventOver::SortSecValue(BList* list)
{
	::SortSecValue(list);
}

void TEventOver::EventsInStyle()
{
	if (fTitle == nullptr || fGrid == nullptr)
		return;
	fTitle->SetViewMode(fMode);
	fGrid->SetViewMode(fMode);
	fTitle->Invalidate();
	// The previous rows go before the new ones are built, or they would add up with each change of
	// date or mode.
	fGrid->ClearAllChilds();
	fGrid->Invalidate();
	switch (fMode) {
		case OVER_MODE_MONTH: fGrid->ViewEvl_Month(fList, fShown); break;
		case OVER_MODE_WEEK: fGrid->ViewEvl_Week(fList, fShown); break;
		default: fGrid->ViewEvl_Day(fList, fShown); break;
	}
	// Has to follow the building of the rows, because it counts the grid's children.
	FixupScrollbar();
	Invalidate();
}

void TEventOver::FixupScrollbar()
{
	if (fScrollBar == nullptr || fGrid == nullptr)
		return;
	// One row is added as spare room. In month mode 30 rows give 31 * 19 = 589; with 400 visible,
	// the range becomes 0 to 189 and the steps 50 and 200.
	const float rowHeight = fMode == OVER_MODE_DAY ? kBigRowHeight : kRowHeight;
	const float content = (fGrid->CountChildren() + 1) * rowHeight;
	const float visible = fGrid->Bounds().Height();
	if (content < visible) {
		// Hide calls nest and each needs its own Show, hence the check of the present state first.
		if (!fScrollBar->IsHidden())
			fScrollBar->Hide();
	} else if (fScrollBar->IsHidden())
		fScrollBar->Show();
	fScrollBar->SetProportion(content > 0 ? visible / content : 1);
	fScrollBar->SetRange(0, std::max(0.0f, content - visible));
	fScrollBar->SetSteps(visible * 0.125f, visible * 0.5f);
}

void TEventOver::Wheel4Scrollbars(BMessage* message)
{
	float delta = 0;
	if (fScrollBar == nullptr || message->FindFloat("be:wheel_delta_y", &delta) != B_OK
		|| delta == 0)
		return;
	float min = 0, max = 0;
	fScrollBar->GetRange(&min, &max);
	const float value = fScrollBar->Value();
	// At either end, a turn further outward is dropped. With a range of 0 to 189 and the value at
	// 0, a delta of -1 returns here, while 1 asks for 80.
	if ((value <= min && delta < 0) || (value >= max && delta > 0))
		return;
	fScrollBar->SetValue(value + 80 * delta);
}

// The overview calendar page: every event with an alarm as one row against
// the days of a month, a week or one day, with buttons to move through time.
#pragma once

#include "BView.h"

class BBox;
class BButton;
class BList;
class BRadioButton;
class BScrollBar;
class Datum;
class EvCLink;
class TMonatView;
class TMTitleView;
struct entry_ref;

// Messages of the page.
enum {
	OVER_INIT = 'Oini',
	OVER_ADD = 'OAdd',
	OVER_DEC = 'ODec',
	OVER_MONTH = 'OMon',
	OVER_WEEK = 'OWee',
	OVER_DAY = 'ODay',
	OVER_TODAY = 'OTDy',
	OVER_SELECT = 'OSel'
};

class TEventOver : public BView {
public:
	TEventOver(BRect frame, const char* name, entry_ref* ref);
	~TEventOver() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MessageReceived(BMessage* message) override;

	virtual void Wheel4Scrollbars(BMessage* message);
	virtual void FixupScrollbar();
	virtual void EventsInStyle();
	virtual void ModifyShowDatum(int step, bool today);
	virtual void GetAllEvents(BList* list);
	virtual void ListEventsDetail(BList* list);
	virtual void EventsImMonat(BList* list, Datum* shown);

	int32 IsValidRuleDay(EvCLink* link, Datum* day);
	void SortAttValue(BList* list);
	void SortSecValue(BList* list);

	// For the window and the tests.
	const Datum* ShowDatum() const { return fShown; }
	int32 ViewMode() const { return fMode; }
	BList* EntryList() const { return fList; }
	TMonatView* Grid() const { return fGrid; }
	TMTitleView* Title() const { return fTitle; }
	BScrollBar* ScrollBar() const { return fScrollBar; }

private:
	void _SetShowDatum(int32 time);
	void _Refill();
	void _SetMode(int32 mode);
	void _OpenDatePicker();

	Datum* fShown;	// owned
	int32 fMode;
	BList* fList;	// owns its entries
	BBox* fBox;
	BButton* fGoTo;
	BRadioButton* fMonthRadio;
	BRadioButton* fWeekRadio;
	BRadioButton* fDayRadio;
	BButton* fDec;
	BButton* fAdd;
	BButton* fToday;
	BScrollBar* fScrollBar;
	TMTitleView* fTitle;
	TMonatView* fGrid;
};

// The overview page in a window, driven through its buttons as a user
// would: the three modes with rule events on their days, moving through
// time, the date picker's answer, the wheel, and renderings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BApplication.h"
#include "BBitmap.h"
#include "BButton.h"
#include "BMessage.h"
#include "BRadioButton.h"
#include "BScrollBar.h"
#include "BWindow.h"
#include "Datum.h"
#include "EvCLink.h"
#include "EventFixture.h"
#include "InterfaceTesting.h"
#include "LabelTable.h"
#include "OverviewDays.h"
#include "OverviewFixture.h"
#include "SharedSettings.h"
#include "TDWindow.h"
#include "TEventOver.h"
#include "TMTitleView.h"
#include "TMonatView.h"
#include "TerminView.h"
#include "TestEnvironment.h"
#include "entry_ref.h"

namespace {

// Gives the middle of a named view in window coordinates, ready for the input functions. A name
// that is not found gives (-1, -1), which Click recognises by its negative x.
BPoint CentreOf(BWindow* window, const char* name)
{
	BView* view = window->FindView(name);
	if (view == nullptr)
		return BPoint(-1, -1);
	// A view's frame is in its parent's coordinates, and the parent may itself be nested. Going by
	// way of the screen gives the right place at any depth.
	BRect frame = view->Parent()->ConvertToScreen(view->Frame());
	BPoint centre((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
	return window->ConvertFromScreen(centre);
}

// The clock is fixed in the constructor, before SetUp writes the events and before any page opens,
// so "today" is the same day throughout a test.
class OverviewViewTest : public testing::Test {
protected:
	// Wednesday 15 December 2027, 10:00.
	OverviewViewTest() : fClock(LocalTime(2027, 12, 15, 10)) {}

	// Christmas, Gym and Board carry one rule of each sort: yearly, weekly and monthly. Dentist is
	// a single event on the fixed day, and Silent has no alarm and must not appear in any expected
	// list.
	void SetUp() override
	{
		ResetFixtureFolders();
		PrepareIndexes();
		PrepareEditorSettings();
		MakeRuleEvent("Christmas", "YM1 12 D1 24 18:00  #", LocalTime(2020, 12, 24, 18));
		MakeRuleEvent("Gym", "W1 MO WE FR 08:15  #", LocalTime(2027, 1, 4, 8, 15), 0, "Hall");
		MakeRuleEvent("Board", "MD 0 D1 WE 09:00  #", LocalTime(2027, 1, 6, 9));
		MakeEvent({.name = "Dentist", .alarm = "PT15M", .start = LocalTime(2027, 12, 15, 14)});
		MakeEvent({.name = "Silent", .alarm = "None", .start = LocalTime(2027, 12, 15, 11)});
	}
	void TearDown() override
	{
		// A test that has closed its window itself leaves fWindow null, which CloseWindow accepts.
		CloseWindow(fWindow);
		fWindow = nullptr;
	}

	void Open()
	{
		fWindow = ShowOverviewWindow(&fPage);
		ASSERT_NE(fWindow, nullptr);
	}
	// Holds the lock only while it works out the position. The window's own thread needs that lock
	// to handle the click, so it is released first, and the events are processed before the test
	// looks at the result.
	void Click(const char* name)
	{
		ASSERT_TRUE(fWindow->Lock());
		const BPoint where = CentreOf(fWindow, name);
		fWindow->Unlock();
		ASSERT_GE(where.x, 0) << name;
		ASSERT_EQ(test_click(fWindow, where), B_OK);
		test_process_events();
	}
	// Gives the event names in the order of the grid's children. Children that are not event rows
	// are passed over by the cast.
	std::vector<std::string> Rows()
	{
		std::vector<std::string> names;
		if (!fWindow->Lock())
			return names;
		TMonatView* grid = fPage->Grid();
		for (int32 i = 0; i < grid->CountChildren(); i++)
			if (TerminView* row = dynamic_cast<TerminView*>(grid->ChildAt(i)))
				names.push_back(row->fLink->fRef->name);
		fWindow->Unlock();
		return names;
	}
	// Year, month and day of the shown date.
	std::vector<int> Shown()
	{
		const Datum* d = fPage->ShowDatum();
		return {int(d->fYear), int(d->fMonth), int(d->fDay)};
	}
	// Checks only that the picture can be written. Its content is not compared with anything.
	void Render(const char* name)
	{
		ASSERT_TRUE(fWindow->Lock());
		EXPECT_EQ(render_window_to_png(fWindow, OutputPath(name).c_str()), B_OK);
		fWindow->Unlock();
	}

	ClockGuard fClock;
	BWindow* fWindow = nullptr;
	// The page belongs to the window it was added to and goes with it, so this pointer must not be
	// used after the window is closed.
	TEventOver* fPage = nullptr;
};

// The 15th is a Wednesday, so Gym is due, and Dentist falls on that day. Board is missing because
// this is the third Wednesday and its rule names the first.
TEST_F(OverviewViewTest, OpensOnTodayInDayModeWhenNothingIsStored)
{
	Open();
	EXPECT_EQ(fPage->ViewMode(), OVER_MODE_DAY);
	EXPECT_EQ(Shown(), (std::vector<int>{2027, 12, 15}));
	ASSERT_TRUE(fWindow->Lock());
	BRadioButton* day = dynamic_cast<BRadioButton*>(fWindow->FindView("oda"));
	ASSERT_NE(day, nullptr);
	EXPECT_EQ(day->Value(), B_CONTROL_ON);
	EXPECT_STREQ(dynamic_cast<BButton*>(fWindow->FindView("today"))->Label(), "Today");
	fWindow->Unlock();
	// Day rows by alarm time: Gym at 08:15, Dentist at 14:00; the large rows.
	EXPECT_EQ(Rows(), (std::vector<std::string>{"Gym", "Dentist"}));
	Render("overview-day.png");
}

TEST_F(OverviewViewTest, TheMonthShowsEveryRuleEventOnItsDays)
{
	Open();
	Click("omo");
	EXPECT_EQ(fPage->ViewMode(), OVER_MODE_MONTH);
	EXPECT_EQ(Shown(), (std::vector<int>{2027, 12, 15}));
	// December has 31 days, and one more column makes 32.
	EXPECT_EQ(fPage->Grid()->Columns(), 32);
	// Earliest first: Board on the 1st, Gym from the 1st too (a Wednesday)
	// but after Board in the query order tie-break only when equal weight.
	std::vector<std::string> rows = Rows();
	ASSERT_EQ(rows.size(), 4u);
	EXPECT_EQ(rows.back(), "Christmas");
	// These three are checked for presence only. Board and Gym both begin on the 1st, so their
	// order is not fixed here, while Christmas on the 24th must come last.
	for (const char* name : {"Board", "Gym", "Dentist"})
		EXPECT_NE(std::find(rows.begin(), rows.end(), name), rows.end()) << name;
	Render("overview-month.png");

	// " + " on to January: only the weekly and monthly rules remain.
	Click("add");
	EXPECT_EQ(Shown(), (std::vector<int>{2028, 1, 15}));
	rows = Rows();
	EXPECT_EQ(std::find(rows.begin(), rows.end(), "Christmas"), rows.end());
	EXPECT_EQ(std::find(rows.begin(), rows.end(), "Dentist"), rows.end());
	EXPECT_NE(std::find(rows.begin(), rows.end(), "Gym"), rows.end());
	Click("dec");
	Click("dec");
	// Two steps back from January pass December and reach November, with the day still the 15th.
	EXPECT_EQ(Shown(), (std::vector<int>{2027, 11, 15}));
	rows = Rows();
	EXPECT_EQ(std::find(rows.begin(), rows.end(), "Christmas"), rows.end());
}

// The week from Sunday the 12th holds Gym on three days and Dentist on the 15th. One step adds
// seven days, and the week from the 19th to the 25th takes in Christmas on the 24th and loses
// Dentist.
TEST_F(OverviewViewTest, TheWeekStartsOnSundayAndMovesByWeeks)
{
	Open();
	Click("owe");
	EXPECT_EQ(fPage->ViewMode(), OVER_MODE_WEEK);
	EXPECT_EQ(Shown(), (std::vector<int>{2027, 12, 12}));
	EXPECT_EQ(fPage->Grid()->Columns(), 8);
	std::vector<std::string> rows = Rows();
	EXPECT_EQ(rows.size(), 2u);
	EXPECT_NE(std::find(rows.begin(), rows.end(), "Gym"), rows.end());
	EXPECT_NE(std::find(rows.begin(), rows.end(), "Dentist"), rows.end());
	Render("overview-week.png");
	Click("add");
	EXPECT_EQ(Shown(), (std::vector<int>{2027, 12, 19}));
	rows = Rows();
	EXPECT_NE(std::find(rows.begin(), rows.end(), "Christmas"), rows.end());
	EXPECT_EQ(std::find(rows.begin(), rows.end(), "Dentist"), rows.end());
	// "Today" goes back to today in day mode.
	Click("today");
	EXPECT_EQ(fPage->ViewMode(), OVER_MODE_DAY);
	EXPECT_EQ(Shown(), (std::vector<int>{2027, 12, 15}));
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(dynamic_cast<BRadioButton*>(fWindow->FindView("oda"))->Value(), B_CONTROL_ON);
	fWindow->Unlock();
}

// Closing the window is what stores the mode, so the stored value is read only after that.
// PageViewValue reads when its second argument is false and stores when it is true.
TEST_F(OverviewViewTest, TheModeIsStoredWhenThePageGoesAndUsedNextTime)
{
	Open();
	Click("owe");
	CloseWindow(fWindow);
	// Cleared so that TearDown cannot close the same window a second time if a check fails before
	// the next Open.
	fWindow = nullptr;
	EXPECT_EQ(PageViewValue(0, false), OVER_MODE_WEEK);
	Open();
	EXPECT_EQ(fPage->ViewMode(), OVER_MODE_WEEK);
	// Opening always shows today itself, from where the week runs.
	EXPECT_EQ(Shown(), (std::vector<int>{2027, 12, 15}));
	PageViewValue(OVER_MODE_DAY, true);
}

// Sends the page the message a date picker would send. February 2027 has 28 days, so both the grid
// and the title must change to 29 columns; they are checked separately because the title is a view
// of its own.
TEST_F(OverviewViewTest, TheDatePickersAnswerShowsItsMonth)
{
	Open();
	Click("omo");
	BMessage answer('TDNT');
	answer.AddInt32("_newTime", int32(LocalTime(2027, 2, 15, 12)));
	answer.AddString("_newDate", "2027/02/15 12:00");
	ASSERT_EQ(BMessenger(fPage).SendMessage(&answer), B_OK);
	// SendMessage only queues the message, so it has to be processed before the shown date is
	// read.
	test_process_events();
	EXPECT_EQ(Shown(), (std::vector<int>{2027, 2, 15}));
	EXPECT_EQ(fPage->Grid()->Columns(), 29);
	EXPECT_EQ(fPage->Title()->Columns(), 29);
	// Without a time nothing changes.
	BMessage empty('TDNT');
	ASSERT_EQ(BMessenger(fPage).SendMessage(&empty), B_OK);
	test_process_events();
	EXPECT_EQ(Shown(), (std::vector<int>{2027, 2, 15}));
	PageViewValue(OVER_MODE_DAY, true);
}

TEST_F(OverviewViewTest, GoToOpensThePickerOnTheShownDateAndItsDoneMovesThePage)
{
	Open();
	Click("omo");
	Click("ose");
	// The picker is a window of its own, so it is looked for among the application's windows. The
	// pointer is null again after each window of another type, and stays null if there is no
	// picker.
	TDWindow* picker = nullptr;
	for (int32 i = 0; i < be_app->CountWindows(); i++)
		if ((picker = dynamic_cast<TDWindow*>(be_app->WindowAt(i))) != nullptr)
			break;
	ASSERT_NE(picker, nullptr);
	ASSERT_TRUE(picker->Lock());
	EXPECT_STREQ(picker->Title(), "Select");
	// The picker starts on the shown date, including the 10:00 of the fixed clock.
	EXPECT_STREQ(picker->StartText(), "2027.12.15 10:00");
	picker->Unlock();
	// Stands for pressing Done in the picker. The date there was not changed, so the page must
	// stay on the 15th and in month mode.
	BMessage done(TD_QUIT);
	done.AddInt32("_QuitMod", 1);
	ASSERT_EQ(BMessenger(picker).SendMessage(&done), B_OK);
	test_process_events();
	EXPECT_EQ(Shown(), (std::vector<int>{2027, 12, 15}));
	EXPECT_EQ(fPage->ViewMode(), OVER_MODE_MONTH);
	PageViewValue(OVER_MODE_DAY, true);
}

TEST_F(OverviewViewTest, TheWheelScrollsALongMonth)
{
	// Thirty events on 1 to 30 December, one row each, are added to those from SetUp. They are
	// written before the page opens, so that it finds them when it reads the events.
	for (int i = 0; i < 30; i++)
		MakeEvent({.name = "Call " + std::to_string(i), .alarm = "PT5M",
			.start = LocalTime(2027, 12, 1 + i, 9)});
	Open();
	Click("omo");
	ASSERT_TRUE(fWindow->Lock());
	BScrollBar* bar = fPage->ScrollBar();
	EXPECT_FALSE(bar->IsHidden());
	float min = 0, max = 0;
	bar->GetRange(&min, &max);
	EXPECT_GT(max, 0);
	fWindow->Unlock();
	ASSERT_EQ(test_wheel(fWindow, CentreOf(fWindow, "chartA"), 0, 1), B_OK);
	test_process_events();
	ASSERT_TRUE(fWindow->Lock());
	// One wheel step moves the bar by 80, or to the end if the range is shorter than that.
	EXPECT_FLOAT_EQ(bar->Value(), std::min(80.0f, max));
	fWindow->Unlock();
	// Upwards at the top does nothing more than reach it.
	ASSERT_EQ(test_wheel(fWindow, CentreOf(fWindow, "chartA"), 0, -1), B_OK);
	test_process_events();
	ASSERT_TRUE(fWindow->Lock());
	// One step up covers the whole way back, and the value stops at 0 instead of going below it.
	EXPECT_FLOAT_EQ(bar->Value(), 0);
	fWindow->Unlock();
	Render("overview-month-long.png");
	PageViewValue(OVER_MODE_DAY, true);
}

} // namespace

// The date and time picker opened from a date field: start values in the
// three date orders, ranges and wrapping, keys, mouse and wheel, and what
// it writes and sends when it closes.
#include <gtest/gtest.h>

#include <string>

#include "BApplication.h"
#include "BButton.h"
#include "BTextView.h"
#include "ControlsTestSupport.h"
#include "Datum.h"
#include "InterfaceDefs.h"
#include "InterfaceTesting.h"
#include "LabelTable.h"
#include "TDStringView.h"
#include "TDView.h"
#include "TDWindow.h"
#include "TTextControl.h"
#include "TestEnvironment.h"

using namespace controls_test;

namespace {

// Frame() is in the parent's coordinates, so the point suits a click on the window as long as the
// parent view starts at the window's origin.
BPoint Centre(BView* view)
{
	BRect frame = view->Frame();
	return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
}

// Records the picker's result when it has no field.
class ResultHandler : public BHandler {
public:
	ResultHandler() : BHandler("result") {}
	// Stores a copy, since the delivered message does not outlive this call.
	void MessageReceived(BMessage* message) override { results.push_back(*message); }
	std::vector<BMessage> results;
};

// A test builds a window with Host(), opens the picker with ClickField() and drives it with
// Focus(), Key() or the mouse. Host() overwrites fHost and fField, so a test that loops closes the
// old window first and sets fHost to null once it is done, or TearDown() would close a deleted
// window.
class DatePickerTest : public testing::Test {
protected:
	void SetUp() override
	{
		// The application has to exist before any window is made.
		EnsureApplication();
		UseLanguage("en");
		// This member is static and keeps its value from test to test, so each test starts from 0.
		Datum::fDFormat = 0;
	}

	void TearDown() override
	{
		// A null fHost is fine here: CloseWindow() returns at once.
		CloseWindow(fHost);
		// The order lives in a file and would reach the next test; 0 is year-month-day, the order
		// most start texts are written in.
		SetStoredDateOrder(0);
	}

	// A window with one date field holding text; returns the field.
	TTextControl* Host(const char* text, bool timeOnly = false, const char* label = "Start")
	{
		fHost = new RecordingWindow(BRect(300, 300, 560, 340));
		fField = new TTextControl(BRect(10, 10, 250, 28), label, 20, text, 'mod ', 'inv ', true,
			timeOnly);
		// From here the window owns the field, so closing fHost also deletes what fField points
		// to.
		fHost->AddChild(fField);
		ShowAndSettle(fHost);
		return fField;
	}

	// A primary click in the field's text; the picker it opened, if any.
	TDWindow* ClickField(uint32 buttons = B_PRIMARY_MOUSE_BUTTON)
	{
		// The field spans 10 to 28 in height, so 19 is its middle. The same click on a field whose
		// picker is open closes that picker, and the result is then null.
		test_click(fHost, BPoint(150, 19), buttons);
		test_process_events();
		return fField->OpenPicker();
	}

	TDStringView* FieldOf(TDWindow* picker, int32 number)
	{
		return picker->View()->Field(number);
	}

	int32 ValueOf(TDWindow* picker, int32 number) { return FieldOf(picker, number)->Value(); }

	// Focuses a field with a click and then changes it by keys.
	void Focus(TDWindow* picker, int32 number)
	{
		// The day has the focus from the start, so for it this is a second click. The centre lies
		// in the band of the height that steps nothing, so the value is still unchanged when the
		// key follows.
		test_click(picker, Centre(FieldOf(picker, number)));
		test_process_events();
		ASSERT_EQ(picker->View()->FocusNumber(), number);
	}

	void Key(TDWindow* picker, uint32 key)
	{
		// Both halves are sent because the picker acts on the release, not on the press.
		test_key_down(picker, key);
		test_key_up(picker, key);
		test_process_events();
	}

	// Null means that there is no window left for TearDown() to close.
	RecordingWindow* fHost = nullptr;
	// Owned by fHost once added; valid only as long as that window lives.
	TTextControl* fField = nullptr;
};

TEST_F(DatePickerTest, APrimaryClickOpensThePickerWithTheFieldsTextAndLabel)
{
	Host("2008/01/31 14:30");
	TDWindow* picker = ClickField();
	ASSERT_NE(picker, nullptr);
	EXPECT_STREQ(picker->Name(), "TD_DATUM");
	EXPECT_STREQ(picker->Title(), "Start");
	EXPECT_EQ(picker->Look(), B_MODAL_WINDOW_LOOK);
	// The mask leaves just these two flags, so others the window may carry do not matter.
	EXPECT_EQ(picker->Flags() & (B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
		uint32(B_NOT_RESIZABLE | B_NOT_ZOOMABLE));
	// A BRect's width is right minus left, one less than the pixels it covers; adding 1 gives the
	// size in pixels.
	EXPECT_FLOAT_EQ(picker->Bounds().Width() + 1, 270);
	EXPECT_FLOAT_EQ(picker->Bounds().Height() + 1, 70);
	EXPECT_STREQ(picker->StartText(), "2008/01/31 14:30");
	EXPECT_EQ(ValueOf(picker, TD_YEAR), 2008);
	EXPECT_EQ(ValueOf(picker, TD_MONTH), 1);
	EXPECT_EQ(ValueOf(picker, TD_DAY), 31);
	EXPECT_EQ(ValueOf(picker, TD_HOUR), 14);
	EXPECT_EQ(ValueOf(picker, TD_MINUTE), 30);
	// The month shows a name from the label table while its value stays a number, here 1.
	EXPECT_STREQ(FieldOf(picker, TD_MONTH)->Text(), "Jan.");
	EXPECT_STREQ(FieldOf(picker, TD_YEAR)->Text(), "2008");
	EXPECT_EQ(picker->View()->FocusNumber(), TD_DAY);
	EXPECT_TRUE(FieldOf(picker, TD_DAY)->HasFocus());
	EXPECT_TRUE(FieldOf(picker, TD_DAY)->IsFocus());
	BButton* done = dynamic_cast<BButton*>(picker->FindView("done"));
	BButton* cancel = dynamic_cast<BButton*>(picker->FindView("cancel"));
	ASSERT_NE(done, nullptr);
	ASSERT_NE(cancel, nullptr);
	BRect bounds = picker->View()->Bounds();
	// The buttons hang on the bottom right corner. With bounds.right at 269, Done runs from 179 to
	// 261 and Cancel from 69 to 159, which leaves 20 between them.
	EXPECT_EQ(done->Frame(), BRect(bounds.right - 90, bounds.bottom - 25, bounds.right - 8,
		bounds.bottom - 5));
	EXPECT_EQ(cancel->Frame(), BRect(bounds.right - 200, bounds.bottom - 25,
		bounds.right - 110, bounds.bottom - 5));
	EXPECT_STREQ(done->Label(), "Done");
	EXPECT_STREQ(cancel->Label(), "Cancel");
}

// The start text is cut at the offsets of each order, and the fields stand
// left to right in that order.
TEST_F(DatePickerTest, StartValuesAndFieldOrderFollowTheDateOrder)
{
	struct Case {
		const char* name;
		int32 order;
		const char* text;
		int32 leftToRight[3];
	};
	// All three texts mean 7 March 2009, 09:05. Day and month differ, so a picker that mixed up
	// their offsets would read 3 for the day and fail.
	const Case cases[] = {
		{"year-month-day", 0, "2009/03/07 09:05", {TD_YEAR, TD_MONTH, TD_DAY}},
		{"month-day-year", 1, "03/07/2009 09:05", {TD_MONTH, TD_DAY, TD_YEAR}},
		{"day-month-year", 2, "07/03/2009 09:05", {TD_DAY, TD_MONTH, TD_YEAR}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// Stored before the picker opens, so that the picker starts with this order.
		SetStoredDateOrder(c.order);
		Host(c.text);
		TDWindow* picker = ClickField();
		ASSERT_NE(picker, nullptr);
		EXPECT_EQ(picker->DateOrder(), c.order);
		EXPECT_EQ(ValueOf(picker, TD_YEAR), 2009);
		EXPECT_EQ(ValueOf(picker, TD_MONTH), 3);
		EXPECT_EQ(ValueOf(picker, TD_DAY), 7);
		EXPECT_EQ(ValueOf(picker, TD_HOUR), 9);
		EXPECT_EQ(ValueOf(picker, TD_MINUTE), 5);
		// Compares left edges only: the three date fields must stand in the order of the case,
		// with the hour to the right of them all.
		float left0 = FieldOf(picker, c.leftToRight[0])->Frame().left;
		float left1 = FieldOf(picker, c.leftToRight[1])->Frame().left;
		float left2 = FieldOf(picker, c.leftToRight[2])->Frame().left;
		EXPECT_LT(left0, left1);
		EXPECT_LT(left1, left2);
		EXPECT_LT(left2, FieldOf(picker, TD_HOUR)->Frame().left);
		// Done writes the text back in the same order.
		test_click(picker, Centre(picker->FindView("done")));
		test_process_events();
		EXPECT_STREQ(fField->Text(), c.text);
		EXPECT_STREQ(fField->SavedText(), c.text);
		CloseWindow(fHost);
		fHost = nullptr;
	}
}

TEST_F(DatePickerTest, RangesWrapAtBothEnds)
{
	struct Case {
		const char* name;
		const char* text;
		int32 number;
		uint32 key;
		int32 expected;
	};
	// "One" in the names is one step: for the minute that is five, so 55 goes to 0 and 0 back to
	// 55. The day's upper end depends on month and year: 28 wraps to 1 in February 2010 but goes
	// on to 29 in 2012.
	const Case cases[] = {
		{"year 2037 plus one", "2037/06/15 10:20", TD_YEAR, B_UP_ARROW, 1970},
		{"year 1970 minus one", "1970/06/15 10:20", TD_YEAR, B_DOWN_ARROW, 2037},
		{"month 12 plus one", "2010/12/15 10:20", TD_MONTH, '+', 1},
		{"month 1 minus one", "2010/01/15 10:20", TD_MONTH, '-', 12},
		{"day 1 minus one in April", "2010/04/01 10:20", TD_DAY, B_DOWN_ARROW, 30},
		{"day 30 plus one in April", "2010/04/30 10:20", TD_DAY, B_UP_ARROW, 1},
		{"day 28 plus one in February", "2010/02/28 10:20", TD_DAY, B_UP_ARROW, 1},
		{"day 28 plus one in a leap February", "2012/02/28 10:20", TD_DAY, B_UP_ARROW, 29},
		{"hour 23 plus one", "2010/06/15 23:20", TD_HOUR, B_UP_ARROW, 0},
		{"hour 0 minus one", "2010/06/15 00:20", TD_HOUR, B_DOWN_ARROW, 23},
		{"minute 55 plus one", "2010/06/15 10:55", TD_MINUTE, B_UP_ARROW, 0},
		{"minute 0 minus one", "2010/06/15 10:00", TD_MINUTE, B_DOWN_ARROW, 55},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Host(c.text);
		TDWindow* picker = ClickField();
		ASSERT_NE(picker, nullptr);
		Focus(picker, c.number);
		Key(picker, c.key);
		EXPECT_EQ(ValueOf(picker, c.number), c.expected);
		// Each case needs a fresh field and picker; the null keeps TearDown() from closing this
		// window again.
		CloseWindow(fHost);
		fHost = nullptr;
	}
}

TEST_F(DatePickerTest, TheLastDayOfAMonthBecomesTheLastDayOfTheNextShorterMonth)
{
	struct Case {
		const char* text;
		const char* expected;
	};
	// Stepping January 31 to February gives no valid date, so the day drops to 28 in 2007 and to
	// 29 in the leap year 2008; March 31 becomes April 30.
	const Case cases[] = {
		{"2007/01/31 14:30", "2007/02/28 14:30"},
		{"2008/01/31 14:30", "2008/02/29 14:30"},
		{"2008/03/31 08:00", "2008/04/30 08:00"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		Host(c.text);
		TDWindow* picker = ClickField();
		ASSERT_NE(picker, nullptr);
		Focus(picker, TD_MONTH);
		Key(picker, B_UP_ARROW);
		// Enter works like Done: it writes the text, sends the notice and closes the picker.
		Key(picker, B_ENTER);
		EXPECT_EQ(fField->OpenPicker(), nullptr);
		EXPECT_STREQ(fField->Text(), c.expected);
		ASSERT_EQ(fHost->Received(TD_DATE_SET).size(), 1u);
		// The notice carries no data, so a receiver has to read the new date from the field
		// itself.
		EXPECT_TRUE(fHost->Received(TD_DATE_SET)[0].IsEmpty());
		CloseWindow(fHost);
		fHost = nullptr;
	}
}

TEST_F(DatePickerTest, KeysMoveTheFocusAndWrapFromLastToFirst)
{
	Host("2010/06/15 10:20");
	TDWindow* picker = ClickField();
	ASSERT_NE(picker, nullptr);
	ASSERT_EQ(picker->View()->FocusNumber(), TD_DAY);
	struct Step {
		uint32 key;
		int32 focus;
	};
	// With date order 0 the ring is year, month, day, hour, minute. From the day, Tab reaches the
	// hour, Right the minute, and the next Tab wraps to the year; Left from there wraps back to
	// the minute.
	const Step steps[] = {
		{B_TAB, TD_HOUR},
		{B_RIGHT_ARROW, TD_MINUTE},
		{B_TAB, TD_YEAR},
		{B_LEFT_ARROW, TD_MINUTE},
		{B_LEFT_ARROW, TD_HOUR},
		{B_RIGHT_ARROW, TD_MINUTE},
		{B_RIGHT_ARROW, TD_YEAR},
		{B_RIGHT_ARROW, TD_MONTH},
	};
	for (const Step& step : steps) {
		Key(picker, step.key);
		EXPECT_EQ(picker->View()->FocusNumber(), step.focus);
		// Checks every field, so that an old one that kept its mark is noticed too. The loop
		// relies on the numbers from TD_YEAR to TD_MINUTE running in that same order.
		for (int32 number = TD_YEAR; number <= TD_MINUTE; number++)
			EXPECT_EQ(FieldOf(picker, number)->HasFocus(), number == step.focus);
		// HasFocus() is the picker field's own state, IsFocus() the view's keyboard focus; the two
		// must agree.
		EXPECT_TRUE(FieldOf(picker, step.focus)->IsFocus());
	}
	// Up, "+", down and "-" in the focused field; a key press alone does
	// nothing until its release.
	Key(picker, B_UP_ARROW);
	// The month started at 6: Up makes it 7 and "+" makes it 8.
	Key(picker, '+');
	EXPECT_EQ(ValueOf(picker, TD_MONTH), 8);
	test_key_down(picker, B_DOWN_ARROW);
	test_process_events();
	EXPECT_EQ(ValueOf(picker, TD_MONTH), 8);
	test_key_up(picker, B_DOWN_ARROW);
	test_process_events();
	// The release above took the month from 8 to 7, and "-" brings it back to 6.
	Key(picker, '-');
	EXPECT_EQ(ValueOf(picker, TD_MONTH), 6);
}

TEST_F(DatePickerTest, ClicksFocusAFieldThenStepItByTheirHeight)
{
	Host("2010/06/15 10:20");
	TDWindow* picker = ClickField();
	ASSERT_NE(picker, nullptr);
	TDStringView* hour = FieldOf(picker, TD_HOUR);
	BRect frame = hour->Frame();
	const float x = (frame.left + frame.right) / 2;
	// The first click only gives the focus.
	test_click(picker, BPoint(x, frame.top + 5));
	test_process_events();
	EXPECT_EQ(picker->View()->FocusNumber(), TD_HOUR);
	EXPECT_EQ(hour->Value(), 10);
	// Now that the hour has the focus, clicks at 5 and 12 below its top each add one: 10 becomes
	// 12.
	test_click(picker, BPoint(x, frame.top + 5));
	test_click(picker, BPoint(x, frame.top + 12));
	test_process_events();
	EXPECT_EQ(hour->Value(), 12);
	// At 20 below the top lies the band between the two halves, which steps nothing.
	test_click(picker, BPoint(x, frame.top + 20));
	test_process_events();
	EXPECT_EQ(hour->Value(), 12);
	// Clicks at 30 and 40 each take one off, so 12 returns to 10.
	test_click(picker, BPoint(x, frame.top + 30));
	test_click(picker, BPoint(x, frame.top + 40));
	test_process_events();
	EXPECT_EQ(hour->Value(), 10);
	// Separators take no input.
	BView* view = picker->View();
	// The picker's children also include the buttons; the cast drops those, and the number and
	// IsHidden() leave just the visible separators. The focus must stay on the hour, where the
	// clicks above put it.
	for (int32 i = 0; i < view->CountChildren(); i++) {
		TDStringView* piece = dynamic_cast<TDStringView*>(view->ChildAt(i));
		if (piece != nullptr && piece->Number() >= TD_PIECE && !piece->IsHidden()) {
			test_click(picker, Centre(piece));
			test_process_events();
			EXPECT_EQ(picker->View()->FocusNumber(), TD_HOUR);
		}
	}
}

TEST_F(DatePickerTest, TheWheelStepsByOneAndTheMinuteByFive)
{
	Host("2010/06/15 10:50");
	TDWindow* picker = ClickField();
	ASSERT_NE(picker, nullptr);
	BPoint day = Centre(FieldOf(picker, TD_DAY));
	// A negative vertical delta steps up, from 15 to 16; the two positive ones that follow step
	// down to 14.
	test_wheel(picker, day, 0, -1);
	test_process_events();
	EXPECT_EQ(ValueOf(picker, TD_DAY), 16);
	test_wheel(picker, day, 0, 1);
	test_wheel(picker, day, 0, 1);
	test_process_events();
	EXPECT_EQ(ValueOf(picker, TD_DAY), 14);

	Focus(picker, TD_MINUTE);
	BPoint minute = Centre(FieldOf(picker, TD_MINUTE));
	test_wheel(picker, minute, 0, -1);
	test_process_events();
	EXPECT_EQ(ValueOf(picker, TD_MINUTE), 55);
	// The wheel wraps as the keys do: from 50 the first step gave 55, this one gives 0, and the
	// step back gives 55 again.
	test_wheel(picker, minute, 0, -1);
	test_process_events();
	EXPECT_EQ(ValueOf(picker, TD_MINUTE), 0);
	test_wheel(picker, minute, 0, 1);
	test_process_events();
	EXPECT_EQ(ValueOf(picker, TD_MINUTE), 55);
	// A sideways wheel changes nothing.
	test_wheel(picker, minute, 1, 0);
	test_process_events();
	EXPECT_EQ(ValueOf(picker, TD_MINUTE), 55);
}

TEST_F(DatePickerTest, CancelEscapeAndClosingLeaveTheFieldAlone)
{
	enum Way { kCancelButton, kEscape, kCloseButton };
	const struct {
		const char* name;
		Way way;
	} cases[] = {{"Cancel", kCancelButton}, {"Escape", kEscape}, {"close button", kCloseButton}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Host("2010/06/15 10:20");
		TDWindow* picker = ClickField();
		ASSERT_NE(picker, nullptr);
		// The day is changed first, without a focus click since it has the focus already. If
		// closing wrote the picker's value, the field would show the 16th instead of the 15th.
		Key(picker, B_UP_ARROW);
		ASSERT_EQ(ValueOf(picker, TD_DAY), 16);
		if (c.way == kCancelButton)
			test_click(picker, Centre(picker->FindView("cancel")));
		else if (c.way == kEscape)
			Key(picker, B_ESCAPE);
		else
			test_close_window(picker);
		test_process_events();
		EXPECT_EQ(fField->OpenPicker(), nullptr);
		EXPECT_STREQ(fField->Text(), "2010/06/15 10:20");
		// The owner must hear nothing either, neither the date notice nor the rule time.
		EXPECT_TRUE(fHost->Received(TD_DATE_SET).empty());
		EXPECT_TRUE(fHost->Received(TD_RULE_TIME).empty());
		CloseWindow(fHost);
		fHost = nullptr;
	}
}

TEST_F(DatePickerTest, ATimeOnlyPickerWritesHoursAndMinutesAndSendsTheRuleTime)
{
	Host("08:00 ", true, "Time");
	TDWindow* picker = ClickField();
	ASSERT_NE(picker, nullptr);
	EXPECT_FLOAT_EQ(picker->Bounds().Width() + 1, 210);
	// A filler date of ten characters and a blank stand before the time, so the hour begins at
	// offset 11, just as in a full text such as "2010/06/15 10:20".
	EXPECT_STREQ(picker->StartText(), "99/99/9999 08:00 ");
	// The day cannot take the first focus here, because the date fields are hidden.
	EXPECT_EQ(picker->View()->FocusNumber(), TD_HOUR);
	for (int32 number = TD_YEAR; number <= TD_DAY; number++)
		EXPECT_TRUE(FieldOf(picker, number)->IsHidden());
	EXPECT_FALSE(FieldOf(picker, TD_HOUR)->IsHidden());
	// 120 left and 60 up of the click.
	BPoint click = fField->ConvertToScreen(BPoint(140, 9));
	EXPECT_FLOAT_EQ(picker->Frame().left, click.x - 120);
	EXPECT_FLOAT_EQ(picker->Frame().top, click.y - 60);
	// Up turns 08 into 09, Tab goes to the minute, and Down wraps 00 to 55. The wrap does not
	// carry into the hour, hence 09:55 and not 08:55.
	Key(picker, B_UP_ARROW);
	Key(picker, B_TAB);
	Key(picker, B_DOWN_ARROW);
	test_click(picker, Centre(picker->FindView("done")));
	test_process_events();
	// The blank that ended the start text is not written back.
	EXPECT_STREQ(fField->Text(), "09:55");
	EXPECT_STREQ(fField->SavedText(), "09:55");
	// A time-only field sends TD_RULE_TIME with the text in "RTim" in place of the plain date
	// notice.
	EXPECT_TRUE(fHost->Received(TD_DATE_SET).empty());
	std::vector<BMessage> rule = fHost->Received(TD_RULE_TIME);
	ASSERT_EQ(rule.size(), 1u);
	const char* time = nullptr;
	ASSERT_EQ(rule[0].FindString("RTim", &time), B_OK);
	EXPECT_STREQ(time, "09:55");
}

TEST_F(DatePickerTest, ASecondClickClosesThePickerAndAThirdOpensANewOne)
{
	Host("2010/06/15 10:20");
	TDWindow* first = ClickField();
	ASSERT_NE(first, nullptr);
	// Counted while the first picker is open, so closing it must give one less, and the third
	// click must bring the number back.
	const int32 windows = be_app->CountWindows();
	EXPECT_EQ(ClickField(), nullptr);
	EXPECT_EQ(be_app->CountWindows(), windows - 1);
	TDWindow* third = ClickField();
	ASSERT_NE(third, nullptr);
	EXPECT_EQ(be_app->CountWindows(), windows);
	EXPECT_STREQ(fField->Text(), "2010/06/15 10:20");
}

TEST_F(DatePickerTest, OtherButtonsAndNonDateFieldsOpenNoPicker)
{
	Host("2010/06/15 10:20");
	// Counted with no picker open; the number must not change through the whole test.
	const int32 windows = be_app->CountWindows();
	EXPECT_EQ(ClickField(B_SECONDARY_MOUSE_BUTTON), nullptr);
	// The primary button counts only when pressed alone.
	EXPECT_EQ(ClickField(B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON), nullptr);
	EXPECT_EQ(be_app->CountWindows(), windows);
	// The refused clicks still reach the text view, which takes the focus as usual.
	EXPECT_TRUE(fField->TextView()->IsFocus());

	TTextControl* plain = new TTextControl(BRect(10, 10, 250, 28), "Summary", 256, "x", 'mod ',
		'inv ');
	// Changing a window's views needs its lock. RemoveChild() hands the field back to the caller,
	// who then has to delete it.
	ASSERT_TRUE(fHost->Lock());
	fHost->RemoveChild(fField);
	delete fField;
	// ClickField() asks fField for its picker, so it has to point to the new control before the
	// next click.
	fField = plain;
	fHost->AddChild(plain);
	fHost->Unlock();
	EXPECT_EQ(ClickField(), nullptr);
	EXPECT_EQ(be_app->CountWindows(), windows);
}

TEST_F(DatePickerTest, ADestroyedFieldClosesItsPicker)
{
	Host("2010/06/15 10:20");
	const int32 windows = be_app->CountWindows();
	ASSERT_NE(ClickField(), nullptr);
	EXPECT_EQ(be_app->CountWindows(), windows + 1);
	ASSERT_TRUE(fHost->Lock());
	fHost->RemoveChild(fField);
	delete fField;
	// The field was taken out and deleted by hand, so the pointer is cleared before anything can
	// use it.
	fField = nullptr;
	fHost->Unlock();
	// The windows are counted only after the events have run, so that the picker's closing is
	// complete.
	test_process_events();
	EXPECT_EQ(be_app->CountWindows(), windows);
}

TEST_F(DatePickerTest, WithoutAFieldTheResultGoesToTheTarget)
{
	// The clock stands at 13:25:40, so "the current moment" has a fixed answer. The 40 seconds are
	// dropped: the expected time is that of 13:25:00.
	ClockGuard clock(LocalTime(2011, 5, 4, 13, 25, 40));
	struct Case {
		const char* name;
		const char* alternative;
		const char* date;
		int64 time;
	};
	const Case cases[] = {
		{"the current moment", nullptr, "2011/05/04 13:25", LocalTime(2011, 5, 4, 13, 25)},
		{"an alternative text", "2012/11/09 07:45", "2012/11/09 07:45",
			LocalTime(2012, 11, 9, 7, 45)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		RecordingWindow* owner = new RecordingWindow(BRect(100, 100, 200, 150));
		ResultHandler* handler = new ResultHandler;
		owner->AddHandler(handler);
		ShowAndSettle(owner);
		// The null in place of a field makes the picker send its result as a TD_NEW_DATE message.
		// Without an alternative text it starts from the clock.
		TDWindow* picker = new TDWindow(BRect(50, 50, 51, 51), "Select", nullptr, true, false,
			c.alternative);
		picker->SetTarget(handler);
		ShowAndSettle(picker);
		Key(picker, B_ENTER);
		ASSERT_EQ(handler->results.size(), 1u);
		const BMessage& result = handler->results[0];
		EXPECT_EQ(result.what, uint32(TD_NEW_DATE));
		const char* date = nullptr;
		ASSERT_EQ(result.FindString("_newDate", &date), B_OK);
		EXPECT_STREQ(date, c.date);
		// The message holds the time in 32 bits; the comparison below widens it to the int64 of
		// the case.
		int32 time = 0;
		ASSERT_EQ(result.FindInt32("_newTime", &time), B_OK);
		EXPECT_EQ(time, c.time);
		owner->Lock();
		// The handler leaves its window, under the lock, before it is deleted, so the window keeps
		// no pointer to it. The checks had to come first, because result and date point into the
		// handler's own list.
		owner->RemoveHandler(handler);
		delete handler;
		owner->Unlock();
		CloseWindow(owner);
	}
}

TEST_F(DatePickerTest, ADateOnlyPickerHidesTheTimeAndItsKeysPassItOver)
{
	ResultHandler handler;
	ASSERT_TRUE(be_app->Lock());
	// A handler receives messages only through a looper; with no host window in this test, the
	// application serves as one.
	be_app->AddHandler(&handler);
	be_app->Unlock();
	TDWindow* picker = new TDWindow(BRect(50, 50, 51, 51), "Select", nullptr, false, false,
		"2012/11/09 07:45");
	picker->SetTarget(&handler);
	ShowAndSettle(picker);
	// Narrower than the 270 of a full picker, as the time fields are left out.
	EXPECT_FLOAT_EQ(picker->Bounds().Width() + 1, 230);
	EXPECT_TRUE(FieldOf(picker, TD_HOUR)->IsHidden());
	EXPECT_TRUE(FieldOf(picker, TD_MINUTE)->IsHidden());
	EXPECT_FALSE(FieldOf(picker, TD_DAY)->IsHidden());
	// From the day, Tab goes on to the year, not to the hidden hour.
	Key(picker, B_TAB);
	EXPECT_EQ(picker->View()->FocusNumber(), TD_YEAR);
	// Left from the year wraps to the day, the last visible field.
	Key(picker, B_LEFT_ARROW);
	EXPECT_EQ(picker->View()->FocusNumber(), TD_DAY);
	Key(picker, B_UP_ARROW);
	EXPECT_EQ(ValueOf(picker, TD_DAY), 10);
	// Hidden fields still hold their values: the hour is 7, read from the start text.
	EXPECT_EQ(ValueOf(picker, TD_HOUR), 7);
	// No host window owns this picker, so TearDown() would not close it.
	CloseWindow(picker);
	ASSERT_TRUE(be_app->Lock());
	// The handler lives on the stack and has to leave the application's list before the test
	// returns.
	be_app->RemoveHandler(&handler);
	be_app->Unlock();
}

TEST_F(DatePickerTest, ATimeOnlyPickersKeysStayOnTheTime)
{
	Host("08:00 ", true, "Time");
	TDWindow* picker = ClickField();
	ASSERT_NE(picker, nullptr);
	// The focus starts on the hour. Tab goes to the minute, Right wraps to the hour, and Left
	// wraps to the minute, never stopping on a hidden date field.
	const int32 expected[] = {TD_MINUTE, TD_HOUR, TD_MINUTE};
	const uint32 keys[] = {B_TAB, B_RIGHT_ARROW, B_LEFT_ARROW};
	for (int i = 0; i < 3; i++) {
		Key(picker, keys[i]);
		EXPECT_EQ(picker->View()->FocusNumber(), expected[i]) << i;
	}
}

// Renderings of the picker for a look with one's own eyes: a full date
// field (labelled as the form's Start field) and the rule editor's time
// field, in each language.
TEST_F(DatePickerTest, RenderingsInEachLanguage)
{
	for (const char* language : {"en", "de", "fr"}) {
		SCOPED_TRACE(language);
		// The language is set before Host(), because the labels are fetched while the windows are
		// built.
		UseLanguage(language);
		Host("2008/12/30 14:30", false, getLabel(20));
		TDWindow* picker = ClickField();
		ASSERT_NE(picker, nullptr);
		// The start date lies in December, so this label has to be that month's name in the
		// current language.
		EXPECT_STREQ(FieldOf(picker, TD_MONTH)->Text(), getLabel(86));
		RenderToFile(picker, std::string("picker-") + language + ".png");
		// Host() below overwrites fHost, so the first window has to be closed before it.
		CloseWindow(fHost);
		Host("08:15 ", true, getLabel(96));
		picker = ClickField();
		ASSERT_NE(picker, nullptr);
		RenderToFile(picker, std::string("picker-time-") + language + ".png");
		CloseWindow(fHost);
		fHost = nullptr;
	}
	// The label table is shared by the whole process and would otherwise stay French.
	UseLanguage("en");
}

} // namespace

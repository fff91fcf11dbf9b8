// The rule editor in the event form, driven through the window's input: the
// panel opens from "Change", pre-marks its controls from the old rule or the
// event's start, and each kind gives the rule text whose occurrences
// GetNextRuleAlert then finds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BAlert.h"
#include "BButton.h"
#include "BCheckBox.h"
#include "BMenuField.h"
#include "BMenuItem.h"
#include "BPopUpMenu.h"
#include "BTextView.h"
#include "ControlsTestSupport.h"
#include "Datum.h"
#include "FormTestSupport.h"
#include "InterfaceDefs.h"
#include "InterfaceTesting.h"
#include "RecurrenceRules.h"
#include "TEventRuleView.h"
#include "TEventView.h"
#include "TStatusView.h"
#include "TTextControl.h"
#include "TestEnvironment.h"

using namespace form_test;

namespace {

// Gives the time of the next occurrence the rule text leads to. The date order is a static member
// shared by all dates, so it is set to 0 only for this call and put back afterwards; otherwise the
// form's own dates would be read in another order.
int64 NextOccurrence(const char* rule)
{
	int32 order = Datum::fDFormat;
	Datum::fDFormat = 0;
	int64 next = *GetNextRuleAlert(rule);
	Datum::fDFormat = order;
	return next;
}

// Collects the check boxes among the panel's direct children, in child order. The position carries
// the meaning: months run from 0 for January, weeks from 0 for the first, and weekdays from 0 for
// Sunday. Changing the kind changes the set of boxes, so the list has to be fetched again after
// that.
std::vector<BCheckBox*> Boxes(BView* panel)
{
	std::vector<BCheckBox*> boxes;
	for (int32 i = 0; i < panel->CountChildren(); i++)
		if (BCheckBox* box = dynamic_cast<BCheckBox*>(panel->ChildAt(i)))
			boxes.push_back(box);
	return boxes;
}

// Gives positions instead of pointers, so an expected value can be written as a plain list: {11}
// is December in a yearly rule.
std::vector<int32> MarkedBoxes(BView* panel)
{
	std::vector<int32> marked;
	std::vector<BCheckBox*> boxes = Boxes(panel);
	for (size_t i = 0; i < boxes.size(); i++)
		if (boxes[i]->Value() == B_CONTROL_ON)
			marked.push_back(int32(i));
	return marked;
}

// A missing menu and a menu without a marked item give different texts in brackets, so a failed
// comparison shows which of the two happened.
std::string MarkedItem(BView* panel, const char* fieldName)
{
	BMenuField* field = dynamic_cast<BMenuField*>(panel->FindView(fieldName));
	if (field == nullptr)
		return "(no field)";
	BMenuItem* item = field->Menu()->FindMarked();
	return item != nullptr ? item->Label() : "(none)";
}

// The helpers are public because the case functions below call them through a RuleEditorTest
// pointer. With protected members the compiler would refuse that, as the code sits in a class
// derived from this one.
class RuleEditorTest : public testing::Test {
public:
	void SetUp() override
	{
		PrepareFormCase("en");
	}

	void TearDown() override
	{
		EndFormCase(fWindow);
	}

	// Opens the form on a rule event and the rule editor with "Change".
	TEventRuleView* OpenPanel(const char* rule = nullptr, int64 start = At(2026, 12, 24, 18))
	{
		// The event always has the alarm "Rule" and lasts one hour. Without a rule text the editor
		// treats the rule as a new one.
		EventSample event{.name = "Rule event", .summary = "Christmas", .alarm = "Rule",
			.start = start, .end = start + 3600};
		if (rule != nullptr)
			event.rule = rule;
		fWindow = OpenForm(WriteEvent(event));
		fForm = fWindow->Form();
		BView* change = fForm->FindView("door");
		// The helper returns a value, and GoogleTest's fatal checks work only in functions that
		// return nothing. So it notes the failure, returns null and leaves it to the caller to
		// stop the test.
		EXPECT_NE(change, nullptr);
		if (change == nullptr)
			return nullptr;
		EXPECT_FALSE(change->IsHidden());
		test_click(fWindow, CenterOf(change));
		test_process_events();
		// This is null when the click did not open the panel, which is why each test checks the
		// pointer first.
		return fForm->RuleView();
	}

	// The position is relative to the view. The default lies near the left edge, where a check box
	// has its mark, while buttons and text fields are clicked at their centre.
	void Click(BView* view, BPoint where = BPoint(6, 8), uint32 buttons = B_PRIMARY_MOUSE_BUTTON)
	{
		test_click(fWindow, PointIn(view, where), buttons);
		test_process_events();
	}

	// The index counts menu items from 0, whereas Kind() counts from 1: item 3, daily, gives kind
	// 4.
	void PickKind(TEventRuleView* panel, int32 index)
	{
		PickFromMenuField(fWindow, dynamic_cast<BMenuField*>(panel->FindView("fRule")), index);
	}

	// Pressing Done closes the panel, so the caller's panel pointer must not be used afterwards.
	// The result is read from the form.
	void Done(TEventRuleView* panel)
	{
		Click(panel->FindView("done"), CenterIn(panel->FindView("done")));
	}

	static BPoint CenterIn(BView* view)
	{
		BRect bounds = view->Bounds();
		return BPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
	}

	// Keeps the clock fixed for the whole test, since the expected next occurrences depend on the
	// current time.
	ClockGuard fClock{Now()};
	FormWindow* fWindow = nullptr;
	TEventView* fForm = nullptr;
};

} // namespace

// With no old rule the panel proposes a yearly one from the event's start: December is box 11 and
// the day is 24. The time is 11:30 and not the start's 18:00.
TEST_F(RuleEditorTest, NewRuleOpensOnTheEventsDay)
{
	TEventRuleView* panel = OpenPanel();
	ASSERT_NE(panel, nullptr);
	EXPECT_TRUE(panel->IsNewRule());
	EXPECT_EQ(panel->Kind(), 1);
	EXPECT_STREQ(panel->OldRule(), "YM1 12 D1 24 11:30 #0");
	EXPECT_EQ(MarkedItem(panel, "fRule"), "Yearly");
	EXPECT_EQ(MarkedBoxes(panel), std::vector<int32>{11});
	EXPECT_EQ(Boxes(panel).size(), 12u);
	EXPECT_EQ(MarkedItem(panel, "fDay"), "24");
	ASSERT_NE(panel->TimeField(), nullptr);
	EXPECT_STREQ(panel->TimeField()->Text(), "11:30");
	// The lower half of the form gives way to the panel.
	for (BView* view : {static_cast<BView*>(fForm->StatusView()),
			static_cast<BView*>(fForm->Field(FORM_LOCATION)),
			static_cast<BView*>(fForm->Field(FORM_GROUP)),
			static_cast<BView*>(fForm->Field(FORM_CATEGORIE)), fForm->FindView("group"),
			fForm->FindView("categorie")})
		EXPECT_TRUE(view->IsHidden());

	// Done hands the rule to the form and to its status strip, marks the form as modified and
	// brings the hidden fields back.
	Done(panel);
	EXPECT_EQ(fForm->RuleView(), nullptr);
	EXPECT_STREQ(fForm->RuleText(), "YM1 12 D1 24 11:30  #");
	EXPECT_STREQ(fForm->StatusView()->RuleText(), "YM1 12 D1 24 11:30  #");
	EXPECT_TRUE(fForm->IsModified());
	EXPECT_FALSE(fForm->StatusView()->IsHidden());
	EXPECT_FALSE(fForm->Field(FORM_LOCATION)->IsHidden());
	EXPECT_EQ(NextOccurrence(fForm->RuleText()), At(2026, 12, 24, 11, 30));
	// The strip shows the new rule's next occurrence.
	ASSERT_NE(fForm->StatusView()->NextOccurrence(), nullptr);
	EXPECT_EQ(fForm->StatusView()->NextOccurrence()->fTime, int32(At(2026, 12, 24, 11, 30)));
	EXPECT_EQ(fForm->StatusView()->State(), 4);
	EXPECT_EQ(fForm->StatusView()->Kind(), 0);
	// A recalculation leaves the strip without a rule kind.
	fWindow->PostMessage(FORM_START_ENTER, fForm);
	test_process_events();
	EXPECT_EQ(fForm->StatusView()->Kind(), 5);
}

// Opens a fresh form for each case, picks the kind, lets the case change the controls and compares
// both the rule text and the occurrence found from it. Checking the occurrence shows that the text
// can be read back, not only that it looks right.
TEST_F(RuleEditorTest, EachKindGivesItsRuleAndItsOccurrences)
{
	const struct {
		const char* name;
		int32 kind;	// item of the kind menu
		// Runs after the kind is picked and before Done; null means the proposed values are kept.
		// It receives the test object as an argument because the functions capture nothing.
		std::function<void(RuleEditorTest*, TEventRuleView*)> act;
		const char* rule;
		int64 next;
	} cases[] = {
		{"yearly", 0, nullptr, "YM1 12 D1 24 11:30  #", At(2026, 12, 24, 11, 30)},
		{"monthly", 1,
			[](RuleEditorTest*, TEventRuleView* panel) {
				// The 2nd week and the start's weekday (24 December 2026 is a Thursday).
				EXPECT_EQ(MarkedBoxes(panel), std::vector<int32>{1});
				EXPECT_EQ(Boxes(panel).size(), 5u);
				EXPECT_EQ(MarkedItem(panel, "fDay"), "Thursday");
			},
			"MD 1 D1 TH 11:30  #", At(2026, 3, 12, 11, 30)},
		{"weekly", 2,
			[](RuleEditorTest* test, TEventRuleView* panel) {
				std::vector<BCheckBox*> boxes = Boxes(panel);
				ASSERT_EQ(boxes.size(), 7u);
				// Thursday, box 4, is marked from the event's start. The first click clears it and
				// the next two mark Monday and Friday. The occurrence is then Friday 13 March
				// 2026, which comes before Monday the 16th.
				EXPECT_EQ(MarkedBoxes(panel), std::vector<int32>{4});
				EXPECT_EQ(panel->FindView("fDay"), nullptr);
				test->Click(boxes[4]);
				test->Click(boxes[1]);
				test->Click(boxes[5]);
			},
			"W1 MO FR 11:30  #", At(2026, 3, 13, 11, 30)},
		{"daily", 3,
			[](RuleEditorTest*, TEventRuleView* panel) {
				// A daily rule has neither boxes nor a day menu; only the time is left to set.
				EXPECT_TRUE(Boxes(panel).empty());
				EXPECT_EQ(panel->FindView("fDay"), nullptr);
			},
			"D1 11:30  #", At(2026, 3, 10, 11, 30)},
		{"yearly without a month", 0,
			[](RuleEditorTest* test, TEventRuleView* panel) {
				// Clears December, the only marked month. The rule then gets month 1, so its next
				// occurrence is 24 January 2027.
				test->Click(Boxes(panel)[11]);
				EXPECT_TRUE(MarkedBoxes(panel).empty());
			},
			"YM1 1  D1 24 11:30  #", At(2027, 1, 24, 11, 30)},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		TEventRuleView* panel = OpenPanel();
		ASSERT_NE(panel, nullptr);
		// The panel already opens on the yearly kind, so item 0 needs no picking.
		if (c.kind != 0) {
			PickKind(panel, c.kind);
			EXPECT_EQ(panel->Kind(), c.kind + 1);
		}
		EXPECT_STREQ(panel->TimeField()->Text(), "11:30");
		if (c.act)
			c.act(this, panel);
		Done(panel);
		EXPECT_EQ(fForm->RuleView(), nullptr);
		EXPECT_STREQ(fForm->RuleText(), c.rule);
		EXPECT_EQ(NextOccurrence(fForm->RuleText()), c.next);
		CloseForm(fWindow);
		// The form is closed already, and TearDown would otherwise be given the old pointer.
		fWindow = nullptr;
	}
}

// The event starts at 18:00 and the daily rule is for 11:30. Done moves the start to 11:30 on the
// same day, and the shown text, the saved text and the stored value must all agree.
TEST_F(RuleEditorTest, DailyRuleMovesTheStartToItsTime)
{
	TEventRuleView* panel = OpenPanel();
	ASSERT_NE(panel, nullptr);
	PickKind(panel, 3);
	Done(panel);
	EXPECT_STREQ(fForm->RuleText(), "D1 11:30  #");
	EXPECT_STREQ(fForm->GetField(FORM_START), "2026.12.24 11:30");
	EXPECT_STREQ(fForm->Field(FORM_START)->SavedText(), "2026.12.24 11:30");
	EXPECT_EQ(fForm->StartValue()->fTime, int32(At(2026, 12, 24, 11, 30)));
}

TEST_F(RuleEditorTest, TypedTimeIsNormalisedOnEnter)
{
	TEventRuleView* panel = OpenPanel();
	ASSERT_NE(panel, nullptr);
	TTextControl* time = panel->TimeField();
	// A secondary click focuses the field without the picker.
	Click(time, CenterIn(time), B_SECONDARY_MOUSE_BUTTON);
	// Selects the whole text so that typing replaces the old time instead of adding to it.
	time->TextView()->SelectAll();
	test_type(fWindow, "7:5");
	test_key_down(fWindow, B_ENTER);
	test_process_events();
	// Enter fills both numbers up to two digits, so "7:5" becomes "07:05" followed by a space. The
	// panel's rule changes at once, while the panel itself stays open until Done.
	EXPECT_STREQ(time->Text(), "07:05 ");
	EXPECT_STREQ(panel->NewRule(), "YM1 12 D1 24 07:05  #");
	EXPECT_EQ(fForm->RuleView(), panel);
	Done(panel);
	EXPECT_STREQ(fForm->RuleText(), "YM1 12 D1 24 07:05  #");
}

// The selection decides what the wheel changes: characters 0 to 2 are the hours and 3 to 5 the
// minutes. A step of 1 lowers the number and a step of -1 raises it.
TEST_F(RuleEditorTest, WheelOnTheTimeField)
{
	TEventRuleView* panel = OpenPanel("D1 07:00  #");
	ASSERT_NE(panel, nullptr);
	TTextControl* time = panel->TimeField();
	ASSERT_STREQ(time->Text(), "07:00");
	time->TextView()->MakeFocus(true);
	time->TextView()->Select(0, 2);
	test_wheel(fWindow, CenterOf(time), 0, 1);
	test_process_events();
	EXPECT_STREQ(time->Text(), "06:00");
	int32 start = 0, end = 0;
	// The selection must outlast the change of text, so that the next wheel step acts on the same
	// part.
	time->TextView()->GetSelection(&start, &end);
	EXPECT_EQ(start, 0);
	EXPECT_EQ(end, 2);

	time->SetText("00:00");
	time->TextView()->Select(0, 2);
	test_wheel(fWindow, CenterOf(time), 0, 1);
	test_process_events();
	// The hours wrap round from 00 to 23.
	EXPECT_STREQ(time->Text(), "23:00");

	time->TextView()->Select(3, 5);
	test_wheel(fWindow, CenterOf(time), 0, -1);
	test_process_events();
	EXPECT_STREQ(time->Text(), "23:01");

	// Any other selection does nothing.
	time->TextView()->Select(1, 4);
	test_wheel(fWindow, CenterOf(time), 0, 1);
	test_process_events();
	EXPECT_STREQ(time->Text(), "23:01");
}

// Opens the editor on stored rules and checks what it reads from them. Weekday names are accepted
// in small letters too, and the unreadable "xx" gives Thursday, the weekday of the event's start
// on 24 December 2026.
TEST_F(RuleEditorTest, ExistingRulesPreMarkTheControls)
{
	const struct {
		const char* rule;
		// Counted as Kind() counts, from 1 for yearly to 4 for daily, and not as the menu's items.
		int32 kind;
		// Box positions from 0. Months are written from 1 in a rule, so 6 and 12 are boxes 5 and
		// 11, while weeks are written from 0 and keep their number.
		std::vector<int32> boxes;
		const char* day;	// null: no day menu
		// The text expected in the time field. An hour of one digit keeps the space before it, as
		// in " 9:30".
		const char* time;
	} cases[] = {
		{"YM1 6 12 D1 5 18:00  #", 1, {5, 11}, "05", "18:00"},
		{"YM1 3 D1 11:00  #", 1, {2}, "05", "11:00"},
		{"MD 0 2 D1 MO 09:30  #", 2, {0, 2}, "Monday", "09:30"},
		{"MD 4 D1 xx 09:30  #", 2, {4}, "Thursday", "09:30"},
		{"W1 mo WE fr 08:15  #", 3, {1, 3, 5}, nullptr, "08:15"},
		{"D1 9:30  #", 4, {}, nullptr, " 9:30"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.rule);
		TEventRuleView* panel = OpenPanel(c.rule);
		ASSERT_NE(panel, nullptr);
		EXPECT_FALSE(panel->IsNewRule());
		EXPECT_EQ(panel->Kind(), c.kind);
		EXPECT_EQ(MarkedBoxes(panel), c.boxes);
		if (c.day != nullptr)
			EXPECT_EQ(MarkedItem(panel, "fDay"), c.day);
		else
			EXPECT_EQ(panel->FindView("fDay"), nullptr);
		EXPECT_STREQ(panel->TimeField()->Text(), c.time);
		CloseForm(fWindow);
		fWindow = nullptr;
	}
}

// Marks the fourth week and then switches to weekly before cancelling, so there are changes of
// both sorts to drop. The form must still hold the rule it was opened with.
TEST_F(RuleEditorTest, CancelReportsTheOldRule)
{
	TEventRuleView* panel = OpenPanel("MD 0 2 D1 MO 09:30  #");
	ASSERT_NE(panel, nullptr);
	Click(Boxes(panel)[3]);
	PickKind(panel, 2);
	Click(panel->FindView("canc"), CenterIn(panel->FindView("canc")));
	EXPECT_EQ(fForm->RuleView(), nullptr);
	EXPECT_STREQ(fForm->RuleText(), "MD 0 2 D1 MO 09:30  #");
	EXPECT_FALSE(fForm->StatusView()->IsHidden());
}

TEST_F(RuleEditorTest, AnotherAlarmChoiceClosesThePanel)
{
	TEventRuleView* panel = OpenPanel("W1 MO 08:00  #");
	ASSERT_NE(panel, nullptr);
	// Item 5 of the alarm menu is one hour before the event. Choosing it closes the rule panel
	// without Done and brings the location back, while the end field is hidden.
	PickFromMenuField(fWindow, dynamic_cast<BMenuField*>(fForm->FindView("alarm")), 5);
	EXPECT_EQ(fForm->RuleView(), nullptr);
	EXPECT_STREQ(fForm->AlarmChoice(), "PT1H");
	EXPECT_FALSE(fForm->Field(FORM_LOCATION)->IsHidden());
	EXPECT_TRUE(fForm->Field(FORM_END)->IsHidden());
	// The rule command opens and closes it again.
	fWindow->PostMessage(FORM_RULE);
	test_process_events();
	EXPECT_NE(fForm->RuleView(), nullptr);
	fWindow->PostMessage(FORM_RULE);
	test_process_events();
	EXPECT_EQ(fForm->RuleView(), nullptr);
}

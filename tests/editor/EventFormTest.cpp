// The event form in a window, driven through the window's real input: a new
// event, loading every attribute, the alarm choices with their state and
// strip colour, SetField, CheckSave and revert, the wheel on Start and End,
// Save checked on the file with the attribute tools, failed saves, and the
// Group and Categorie menus built from the events on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AlarmTiming.h"
#include "AttrStore.h"
#include "BButton.h"
#include "BMenuField.h"
#include "BMenuItem.h"
#include "BPopUpMenu.h"
#include "BAlert.h"
#include "BStringView.h"
#include "BTextView.h"
#include "ControlsTestSupport.h"
#include "Datum.h"
#include "EventFile.h"
#include "EventRecord.h"
#include "EventType.h"
#include "FormTestSupport.h"
#include "InterfaceDefs.h"
#include "InterfaceTesting.h"
#include "RecurrenceRules.h"
#include "TDWindow.h"
#include "TEventView.h"
#include "TStatusView.h"
#include "TTextControl.h"
#include "TestEnvironment.h"

using namespace form_test;

namespace {

// Expected raw bytes of a CSTR attribute. The length takes in the terminating null, so "wait"
// gives 5 bytes and an empty text gives 1. The text must not be null, since strlen reads it.
std::string Bytes(const char* text)
{
	return std::string(text, strlen(text) + 1);
}

// Expected raw bytes of a TIME attribute: the time is narrowed to 32 bits and its four bytes are
// copied in the machine's own byte order. The dates used here must therefore stay below January
// 2038, where a signed 32-bit time overflows.
std::string TimeBytes(int64 time)
{
	int32 value = int32(time);
	return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Attribute names in the order RecordWrite receives them. The list outlives a single test and the
// fixture does not empty it, so a test clears it before it registers the observer.
std::vector<std::string> sWrites;

// Puts writes and removals into one list, a removal marked with a leading "-", so a single
// comparison checks both the order and the kind of each step.
void RecordWrite(const char* attribute, bool removal)
{
	sWrites.push_back(std::string(removal ? "-" : "") + attribute);
}

// Holds one form window at a time. Post, StripColor and StripText go through fWindow without a
// null check, so a test calls Open before it uses them.
class EventFormTest : public testing::Test {
protected:
	void SetUp() override
	{
		PrepareFormCase("en");
		CreateEventIndexes();
	}

	// A test that closes its window itself sets fWindow to null first, so the window is not ended
	// a second time here. The observer is taken off again for tests that leave early, so that the
	// saves of a later test are not recorded.
	void TearDown() override
	{
		EndFormCase(fWindow);
		EventRecord::SetWriteObserver(nullptr);
	}

	// With an empty path the form starts as a new event without a file. The previous window is not
	// closed here: a test that opens several must call CloseForm between them, or the earlier
	// window is lost to TearDown.
	TEventView* Open(const std::string& path = std::string())
	{
		fWindow = OpenForm(path);
		return fWindow->Form();
	}

	// Sends a command to the window as a menu would. PostMessage only queues it, so the events are
	// processed before returning and the caller can check the result at once.
	void Post(uint32 what)
	{
		fWindow->PostMessage(what);
		test_process_events();
	}

	rgb_color StripColor() { return fWindow->Form()->StatusView()->ViewColor(); }

	// Finds a label of the strip by its view name. A missing view yields an empty text, so a
	// comparison with an expected text fails with a message instead of reading through null.
	const char* StripText(const char* name)
	{
		BStringView* view = dynamic_cast<BStringView*>(fWindow->Form()->FindView(name));
		return view != nullptr ? view->Text() : "";
	}

	// A null view counts as not shown. EXPECT_FALSE on this therefore also passes when the view
	// does not exist, while EXPECT_TRUE proves that it is there and visible.
	bool Shown(BView* view) { return view != nullptr && !view->IsHidden(); }

	// Constructed with the fixture, before SetUp, and destroyed after TearDown, so it covers the
	// whole test. The expected states and dates below are worked out from 10 March 2026, 10:00.
	ClockGuard fClock{Now()};
	FormWindow* fWindow = nullptr;
};

} // namespace

TEST_F(EventFormTest, NewEventShowsTheCurrentMoment)
{
	TEventView* form = Open();
	// A new event starts and ends at the same moment, so one text serves for both fields.
	std::string now = getNow(false, 0);
	EXPECT_STREQ(form->GetField(FORM_SUMMARY), "New Event");
	EXPECT_STREQ(form->GetField(FORM_START), now.c_str());
	EXPECT_STREQ(form->GetField(FORM_END), now.c_str());
	EXPECT_STREQ(form->AlarmChoice(), "None");
	EXPECT_EQ(form->AlarmMenu()->FindMarkedIndex(), 0);
	EXPECT_FALSE(form->HasFile());
	EXPECT_EQ(form->AlarmState(), 0);
	EXPECT_FALSE(Shown(form->Field(FORM_END)));
	EXPECT_STREQ(form->Field(FORM_START)->Label(), "on: ");
	EXPECT_TRUE(controls_test::ColorsMatchExactly(make_color(234, 234, 180), StripColor()));
	EXPECT_STREQ(StripText("fSV"), "nothing to do..");
	EXPECT_FALSE(Shown(form->UrlButton()));
	EXPECT_FALSE(Shown(form->MailButton()));
	// Closing it untouched asks nothing.
	EXPECT_FALSE(form->CheckSave());
	// Saving without a file writes nothing.
	EXPECT_EQ(form->Save(), B_NO_INIT);

	// Typing in the Summary field makes closing ask.
	test_click(fWindow, CenterOf(form->Field(FORM_SUMMARY)));
	// The click goes to the middle of the field, but the character has to land behind the existing
	// text, as the next check shows.
	test_type(fWindow, "!");
	test_process_events();
	EXPECT_STREQ(form->GetField(FORM_SUMMARY), "New Event!");
	EXPECT_TRUE(form->CheckSave());
}

TEST_F(EventFormTest, LoadsEveryAttribute)
{
	// Holds both a link and the word ATTENDEE, so both buttons have to appear and both letters in
	// the flags become capitals: "-U-M--" rather than "-u-m--".
	const char* description = "Agenda on http://example.org/x\nATTENDEE;\nann@example.org\n";
	std::string path = WriteEvent({.name = "Meeting", .summary = "Board meeting",
		.description = description, .location = "Room 4", .categorie = "Office",
		.group = "Work, Team", .alarm = "PT15M", .rule = "W1 MO 08:00  #", .warn = "next",
		.start = At(2026, 3, 12, 9, 30), .end = At(2026, 3, 12, 11), .next = At(2026, 3, 12, 9, 15)});
	TEventView* form = Open(path);

	EXPECT_TRUE(form->HasFile());
	EXPECT_STREQ(form->GetField(FORM_SUMMARY), "Board meeting");
	EXPECT_STREQ(form->GetField(FORM_DESCRIPTION), description);
	EXPECT_STREQ(form->Field(FORM_DESCRIPTION)->Text(), description);
	EXPECT_STREQ(form->GetField(FORM_LOCATION), "Room 4");
	EXPECT_STREQ(form->GetField(FORM_GROUP), "Work, Team");
	EXPECT_STREQ(form->Field(FORM_CATEGORIE)->Text(), "Office");
	// GetField does not serve the Categorie field and returns null for it, so its text is read
	// from the control. Passing this result on as a string would fail.
	EXPECT_EQ(form->GetField(FORM_CATEGORIE), nullptr);
	EXPECT_STREQ(form->GetField(FORM_START), "2026.03.12 09:30");
	EXPECT_STREQ(form->GetField(FORM_END), "2026.03.12 11:00");
	EXPECT_EQ(form->StartValue()->fTime, int32(At(2026, 3, 12, 9, 30)));
	EXPECT_EQ(form->EndValue()->fTime, int32(At(2026, 3, 12, 11)));
	EXPECT_STREQ(form->AlarmChoice(), "PT15M");
	EXPECT_EQ(form->AlarmMenu()->FindMarkedIndex(), 3);
	EXPECT_STREQ(form->RuleText(), "W1 MO 08:00  #");
	ASSERT_NE(form->NextAlarm(), nullptr);
	EXPECT_EQ(form->NextAlarm()->fTime, int32(At(2026, 3, 12, 9, 15)));
	EXPECT_TRUE(form->HasUrl());
	EXPECT_TRUE(form->HasAttendees());
	EXPECT_TRUE(Shown(form->UrlButton()));
	EXPECT_TRUE(Shown(form->MailButton()));
	EXPECT_STREQ(form->ExtendedFlags(), "-U-M--");
	EXPECT_FALSE(Shown(form->Field(FORM_END)));
	EXPECT_STREQ(form->Field(FORM_START)->Label(), "on: ");
	// The alarm falls at 09:15 on 12 March, 15 minutes before the start and more than a day ahead
	// of the clock, which gives state 2.
	EXPECT_EQ(form->AlarmState(), 2);
	EXPECT_EQ(form->StatusView()->State(), 2);
	EXPECT_TRUE(controls_test::ColorsMatchExactly(make_color(150, 244, 110), StripColor()));
	EXPECT_STREQ(StripText("fTs"), "next");
	EXPECT_FALSE(form->IsModified());
	EXPECT_FALSE(form->CheckSave());
}

TEST_F(EventFormTest, LoadingOddAndMissingAttributes)
{
	// Files the form has to open without a complete set of valid attributes, and a rule event for
	// contrast. An alarm with no menu item, such as PT4H, falls back to the choice "None" but
	// leaves no item marked (-1), whereas a new event marks item 0.
	const struct {
		const char* name;
		EventSample event;
		const char* choice;
		int32 marked;
		int32 state;
	} cases[] = {
		{"unknown alarm", {.name = "odd", .alarm = "PT4H", .start = At(2026, 3, 11, 10)},
			"None", -1, 0},
		{"no attributes", {.name = "bare", .extd = std::nullopt}, "None", -1, 0},
		{"rule", {.name = "rule", .alarm = "Rule", .rule = "D1 07:00  #",
			.start = At(2026, 3, 1, 7), .end = At(2026, 3, 1, 8)}, "Rule", 11, 4},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		TEventView* form = Open(WriteEvent(c.event));
		EXPECT_STREQ(form->AlarmChoice(), c.choice);
		EXPECT_EQ(form->AlarmMenu()->FindMarkedIndex(), c.marked);
		EXPECT_EQ(form->AlarmState(), c.state);
		// State 4 belongs to a rule event. The End field is shown for it and the start label reads
		// "Start"; in the other states End stays hidden and the label is "on: ".
		bool rule = c.state == 4;
		EXPECT_EQ(Shown(form->Field(FORM_END)), rule);
		EXPECT_STREQ(form->Field(FORM_START)->Label(), rule ? "Start" : "on: ");
		// Applies to the "bare" case, which has no start. The missing attributes have to come out
		// as empty texts, not as null.
		if (!c.event.start) {
			EXPECT_STREQ(form->GetField(FORM_START), "");
			EXPECT_STREQ(form->GetField(FORM_SUMMARY), "");
			EXPECT_STREQ(form->GetField(FORM_DESCRIPTION), "");
		}
		// Falling back to "None" while loading is not an edit, so closing must not ask.
		EXPECT_FALSE(form->CheckSave());
		// Closed before the next round, because Open overwrites fWindow. Setting it to null keeps
		// TearDown from ending the last window again.
		CloseForm(fWindow);
		fWindow = nullptr;
	}
}

TEST_F(EventFormTest, EveryAlarmChoiceWithItsStateAndStripColour)
{
	// Tomorrow at 10:30, seen today at 10:00.
	std::string path = WriteEvent({.name = "Tomorrow", .summary = "Dentist",
		.alarm = "None", .start = At(2026, 3, 11, 10, 30), .end = At(2026, 3, 11, 11)});
	TEventView* form = Open(path);
	const rgb_color kIdle = make_color(234, 234, 180);
	const rgb_color kPending = make_color(150, 244, 110);
	const rgb_color kGone = make_color(250, 140, 140, 100);
	const rgb_color kRule = make_color(200, 200, 254);
	// The expected state follows from the distance between the alarm and the clock. PT30M gives
	// 10:00 tomorrow, 24 hours ahead, so state 2; PT1H gives 09:30 tomorrow, 23.5 hours ahead, so
	// state 1; PT1D gives 10:30 today, still state 1. PT2D gives 10:30 yesterday, which has
	// passed, so state 3. States 1 and 2 share a strip colour and a text.
	const struct {
		int32 item;
		const char* choice;
		int32 state;
		rgb_color strip;
		const char* text;	// the rule label, null for the rule's next occurrence
	} cases[] = {
		{1, "PT5M", 2, kPending, "Event standby.."},
		{2, "PT10M", 2, kPending, "Event standby.."},
		{3, "PT15M", 2, kPending, "Event standby.."},
		{4, "PT30M", 2, kPending, "Event standby.."},
		{5, "PT1H", 1, kPending, "Event standby.."},
		{6, "PT2H", 1, kPending, "Event standby.."},
		{7, "PT3H", 1, kPending, "Event standby.."},
		{8, "PT6H", 1, kPending, "Event standby.."},
		{9, "PT1D", 1, kPending, "Event standby.."},
		{10, "PT2D", 3, kGone, "..Event is gone"},
		{11, "Rule", 4, kRule, nullptr},
		{0, "None", 0, kIdle, "nothing to do.."},
	};
	BMenuField* field = dynamic_cast<BMenuField*>(form->FindView("alarm"));
	ASSERT_NE(field, nullptr);
	// The rows build on each other in one form. The file starts with "None" and that row comes
	// last, so each pick differs from the one before it and counts as a change.
	for (const auto& c : cases) {
		SCOPED_TRACE(c.choice);
		PickFromMenuField(fWindow, field, c.item);
		EXPECT_STREQ(form->AlarmChoice(), c.choice);
		EXPECT_EQ(form->AlarmMenu()->FindMarkedIndex(), c.item);
		EXPECT_EQ(form->AlarmState(), c.state);
		EXPECT_TRUE(controls_test::ColorsMatchExactly(c.strip, StripColor()));
		// For a rule the strip shows a computed date, so just the beginning is checked: rfind with
		// position 0 finds the text only at the very start and then returns 0.
		if (c.text != nullptr)
			EXPECT_STREQ(StripText("fSV"), c.text);
		else
			EXPECT_EQ(std::string(StripText("fSV")).rfind("Next: ", 0), 0u) << StripText("fSV");
		EXPECT_EQ(Shown(form->Field(FORM_END)), c.state == 4);
		EXPECT_STREQ(form->Field(FORM_START)->Label(), c.state == 4 ? "Start" : "on: ");
		// Holds even for the last row, where the choice is back at the "None" stored in the file:
		// the flag records that something was picked and does not compare with the file.
		EXPECT_TRUE(form->IsModified());
	}
	// The labels of the twelve items.
	const char* labels[] = {"nothing to do..", " 5 Minutes", "10 Minutes", "15 Minutes",
		"30 Minutes", " 1 Hour", " 2 Hours", " 3 Hours", " 6 Hours", " 1 Day", " 2 Days",
		"look Rules"};
	// Stops the test on a wrong count, because the loop below reads twelve items through ItemAt
	// without checking for null.
	ASSERT_EQ(form->AlarmMenu()->CountItems(), 12);
	for (int32 i = 0; i < 12; i++)
		EXPECT_STREQ(form->AlarmMenu()->ItemAt(i)->Label(), labels[i]);
}

TEST_F(EventFormTest, ChoosingTheSameAlarmChangesNothing)
{
	std::string path = WriteEvent({.name = "Same", .alarm = "PT1H",
		.start = At(2026, 3, 11, 10, 30)});
	TEventView* form = Open(path);
	BMenuField* field = dynamic_cast<BMenuField*>(form->FindView("alarm"));
	// Item 5 is PT1H, the choice already loaded from the file. Picking it again must not mark the
	// event as modified.
	PickFromMenuField(fWindow, field, 5);
	EXPECT_STREQ(form->AlarmChoice(), "PT1H");
	EXPECT_FALSE(form->IsModified());
	EXPECT_FALSE(form->CheckSave());
}

TEST_F(EventFormTest, SetFieldAddsAndReplaces)
{
	std::string path = WriteEvent({.name = "Fields", .group = "Work", .start = At(2026, 3, 11, 9),
		.end = At(2026, 3, 11, 10)});
	TEventView* form = Open(path);
	TTextControl* group = form->Field(FORM_GROUP);

	// False as the last argument adds instead of replacing. In the Group field the new name
	// follows a comma without a space, and the saved text stays "Work", so the addition counts as
	// an unsaved change. The caret moves to the end.
	form->SetField(FORM_GROUP, "Team", false);
	EXPECT_STREQ(group->Text(), "Work,Team");
	EXPECT_STREQ(group->SavedText(), "Work");
	int32 start = 0, end = 0;
	group->TextView()->GetSelection(&start, &end);
	EXPECT_EQ(start, group->TextLength());
	EXPECT_EQ(end, group->TextLength());

	form->SetField(FORM_GROUP, "Work", true);
	// Selects the whole of "Work". Adding then overwrites the selection, so no comma is put in and
	// "Team" stands alone.
	group->TextView()->Select(0, 4);
	form->SetField(FORM_GROUP, "Team", false);
	EXPECT_STREQ(group->Text(), "Team");

	form->SetField(FORM_LOCATION, "Hall", false);
	EXPECT_STREQ(form->GetField(FORM_LOCATION), "Hall");

	// Copied into a string, because the pointer from GetField need not stay valid once the form's
	// fields are set. A date cannot be extended by appended text, so the start has to read the
	// same afterwards.
	std::string startText = form->GetField(FORM_START);
	form->SetField(FORM_START, "2020", false);
	form->SetField(FORM_END, "2020", false);
	EXPECT_EQ(form->GetField(FORM_START), startText);

	// Replacing sets the saved text too: nothing counts as changed.
	form->SetField(FORM_GROUP, "Home", true);
	form->SetField(FORM_LOCATION, "Garden", true);
	form->SetField(FORM_SUMMARY, "Picnic", true);
	EXPECT_STREQ(group->SavedText(), "Home");
	EXPECT_FALSE(form->CheckSave());

	// The description holder fills the text view as well.
	form->SetField(FORM_DESCRIPTION, "see http://example.org", true);
	EXPECT_STREQ(form->GetField(FORM_DESCRIPTION), "see http://example.org");
	EXPECT_FALSE(form->CheckSave());

	// Replacing the start recomputes the state.
	form->SetField(FORM_START, "2026.03.09 10:00", true);
	// The start is now a day in the past, but this sample names no alarm, so the state is 0 and
	// not 3, the state of a missed alarm.
	EXPECT_EQ(form->AlarmState(), 0);
	EXPECT_GT(form->StartValue()->fTime, 0);
	EXPECT_EQ(form->StartValue()->fTime, int32(At(2026, 3, 9, 10)));
}

TEST_F(EventFormTest, GroupAndCategorieMenus)
{
	// Together these samples cover the menu rules: lists are split at commas, blanks around a name
	// are dropped, repeats are merged and the names are sorted. "B, C,A", "B", "Team" and "Work"
	// thus give A, B, C, Team, Work. "Hidden" has a four-character flags text and "Away" lies in
	// another folder, and neither may turn up.
	WriteEvent({.name = "one", .categorie = "Office", .group = "B, C,A"});
	WriteEvent({.name = "two", .categorie = "Home, Office", .group = "B"});
	WriteEvent({.name = "three", .group = "Team"});
	WriteEvent({.name = "no-flags", .group = "Hidden", .extd = std::string("-u-m")});
	WriteEvent({.name = "away", .group = "Away", .folder = testenv::Root() + "/elsewhere"});
	std::string path = WriteEvent({.name = "mine", .group = "Work"});
	TEventView* form = Open(path);
	form->BuildGroupMenu();

	auto labels = [](BPopUpMenu* menu) {
		std::vector<std::string> found;
		for (int32 i = 0; i < menu->CountItems(); i++)
			found.push_back(menu->ItemAt(i)->Label());
		return found;
	};
	EXPECT_EQ(labels(form->GroupMenu()),
		(std::vector<std::string>{"A", "B", "C", "Team", "Work"}));
	EXPECT_EQ(labels(form->CategorieMenu()), (std::vector<std::string>{"Home", "Office"}));
	const char* text = nullptr;
	// The item's message carries the name under a key that differs between the two menus, "group"
	// or "categorie". Index 3 is Team in the sorted list.
	ASSERT_EQ(form->GroupMenu()->ItemAt(3)->Message()->FindString("group", &text), B_OK);
	EXPECT_STREQ(text, "Team");
	EXPECT_EQ(form->GroupMenu()->ItemAt(3)->Message()->what, uint32(FORM_ADD_GROUP));
	ASSERT_EQ(form->CategorieMenu()->ItemAt(0)->Message()->FindString("categorie", &text),
		B_OK);
	EXPECT_EQ(form->CategorieMenu()->ItemAt(0)->Message()->what, uint32(FORM_ADD_CATEGORIE));

	// Team from the Group menu goes after Work in the Group field.
	PickFromMenuField(fWindow, dynamic_cast<BMenuField*>(form->FindView("group")), 3);
	EXPECT_STREQ(form->GetField(FORM_GROUP), "Work,Team");
	// With Work selected it takes its place.
	form->Field(FORM_GROUP)->SetText("Work");
	// The selection must be in place before the pick: the same menu item is appended without one
	// and replaces the selected text with one.
	form->Field(FORM_GROUP)->TextView()->Select(0, 4);
	PickFromMenuField(fWindow, dynamic_cast<BMenuField*>(form->FindView("group")), 3);
	EXPECT_STREQ(form->GetField(FORM_GROUP), "Team");
	PickFromMenuField(fWindow, dynamic_cast<BMenuField*>(form->FindView("categorie")), 0);
	EXPECT_STREQ(form->Field(FORM_CATEGORIE)->Text(), "Home");

	// Full menus are kept as they are.
	WriteEvent({.name = "four", .group = "Zoo"});
	form->BuildGroupMenu();
	// Zoo would have made six items, so a count of five shows that the second call did not read
	// the events again.
	EXPECT_EQ(form->GroupMenu()->CountItems(), 5);
}

TEST_F(EventFormTest, MenusWithoutGroupsHoldNone)
{
	std::string path = WriteEvent({.name = "alone", .start = At(2026, 3, 11, 9)});
	TEventView* form = Open(path);
	form->BuildGroupMenu();
	// With no names found, each menu gets one disabled item. It keeps the command of its menu but
	// carries no name, so there is nothing in it that could be added to a field.
	for (BPopUpMenu* menu : {form->GroupMenu(), form->CategorieMenu()}) {
		ASSERT_EQ(menu->CountItems(), 1);
		EXPECT_STREQ(menu->ItemAt(0)->Label(), "none");
		EXPECT_FALSE(menu->ItemAt(0)->IsEnabled());
		EXPECT_FALSE(menu->ItemAt(0)->Message()->HasString("group"));
	}
	EXPECT_EQ(form->GroupMenu()->ItemAt(0)->Message()->what, uint32(FORM_ADD_GROUP));
	EXPECT_EQ(form->CategorieMenu()->ItemAt(0)->Message()->what, uint32(FORM_ADD_CATEGORIE));
}

TEST_F(EventFormTest, CheckSaveAndRevert)
{
	std::string path = WriteEvent({.name = "Revert", .summary = "Lunch", .description = "Soup",
		.location = "Cafe", .start = At(2026, 3, 11, 12)});
	TEventView* form = Open(path);
	EXPECT_FALSE(form->CheckSave());

	test_click(fWindow, CenterOf(form->Field(FORM_LOCATION)));
	test_type(fWindow, "X");
	test_click(fWindow, CenterOf(form->Field(FORM_SUMMARY)));
	test_type(fWindow, "Y");
	test_process_events();
	// Where the click puts the caret is not fixed here, so the test asks for a text other than
	// "Lunch" and not for a particular one.
	EXPECT_STRNE(form->GetField(FORM_SUMMARY), "Lunch");
	EXPECT_TRUE(form->CheckSave());
	Post(FORM_REVERT);
	EXPECT_STREQ(form->GetField(FORM_SUMMARY), "Lunch");
	EXPECT_STREQ(form->GetField(FORM_LOCATION), "Cafe");
	EXPECT_FALSE(form->CheckSave());

	// An edit of the description alone counts, and revert takes it back.
	test_click(fWindow, CenterOf(form->DescriptionView()));
	test_type(fWindow, "Z");
	test_process_events();
	EXPECT_STRNE(form->GetField(FORM_DESCRIPTION), "Soup");
	EXPECT_TRUE(form->CheckSave());
	Post(FORM_REVERT);
	EXPECT_STREQ(form->GetField(FORM_DESCRIPTION), "Soup");
	EXPECT_FALSE(form->CheckSave());

	// A field edited back to its text is unchanged.
	form->Field(FORM_SUMMARY)->SetText("Lunch!");
	// CheckSave compares the present text with the saved one, so passing through "Lunch!" leaves
	// no trace.
	form->Field(FORM_SUMMARY)->SetText("Lunch");
	EXPECT_FALSE(form->CheckSave());
}

TEST_F(EventFormTest, WheelOnStartAndEnd)
{
	// A rule event, because the End field is hidden for the other alarm choices and the wheel has
	// to reach it further down.
	std::string path = WriteEvent({.name = "Wheel", .alarm = "Rule", .rule = "D1 07:00  #",
		.start = At(2037, 5, 6, 10, 20), .end = At(2037, 5, 6, 12)});
	TEventView* form = Open(path);
	TTextControl* start = form->Field(FORM_START);
	TTextControl* end = form->Field(FORM_END);
	ASSERT_STREQ(start->Text(), "2037.05.06 10:20");

	start->TextView()->MakeFocus(true);
	// The selection decides which part the wheel changes: characters 0 to 4 are the year. A delta
	// of -1 counts up, and 2037 wraps round to 1970, which keeps the time within 32 bits.
	start->TextView()->Select(0, 4);
	test_wheel(fWindow, CenterOf(start), 0, -1);
	test_process_events();
	EXPECT_STREQ(start->Text(), "1970.05.06 10:20");
	// The wheel sets the saved text along with the shown one. Comparing the two would miss the
	// change, so the form's own modified flag has to be set, as checked below.
	EXPECT_STREQ(start->SavedText(), "1970.05.06 10:20");
	int32 from = 0, to = 0;
	start->TextView()->GetSelection(&from, &to);
	// The selection has to survive the step, so that further turns of the wheel keep changing the
	// same part.
	EXPECT_EQ(from, 0);
	EXPECT_EQ(to, 4);
	EXPECT_TRUE(form->IsModified());
	EXPECT_EQ(form->StartValue()->fTime, int32(At(1970, 5, 6, 10, 20)));

	// The minutes go down by one with a wheel step towards the user.
	start->TextView()->Select(14, 16);
	test_wheel(fWindow, CenterOf(start), 0, 1);
	test_process_events();
	EXPECT_STREQ(start->Text(), "1970.05.06 10:19");

	// Three characters change nothing.
	start->TextView()->Select(0, 3);
	// A selection of three characters matches no whole part of the date, so the wheel has nothing
	// to change.
	test_wheel(fWindow, CenterOf(start), 0, -1);
	test_process_events();
	EXPECT_STREQ(start->Text(), "1970.05.06 10:19");
	start->TextView()->Select(0, 0);

	// The End field's day.
	end->TextView()->MakeFocus(true);
	// Characters 8 to 10 are the day in year-first order, so 6 May becomes 7 May and the time of
	// day stays at 12:00.
	end->TextView()->Select(8, 10);
	test_wheel(fWindow, CenterOf(end), 0, -1);
	test_process_events();
	EXPECT_STREQ(end->Text(), "2037.05.07 12:00");
}

TEST_F(EventFormTest, StartAfterEndMovesEnd)
{
	std::string path = WriteEvent({.name = "Move", .alarm = "Rule", .rule = "D1 07:00  #",
		.start = At(2026, 3, 11, 10), .end = At(2026, 3, 11, 11)});
	TEventView* form = Open(path);
	TTextControl* start = form->Field(FORM_START);
	start->TextView()->MakeFocus(true);
	start->TextView()->SelectAll();
	test_type(fWindow, "2026.03.12 09:00");
	// Enter makes the typed text take effect. The new start, 12 March 09:00, is later than the old
	// end, 11 March 11:00, so the end is pulled up to the start and the event has no length.
	test_key_down(fWindow, B_ENTER);
	test_process_events();
	EXPECT_STREQ(form->GetField(FORM_END), "2026.03.12 09:00");
	EXPECT_EQ(form->EndValue()->fTime, int32(At(2026, 3, 12, 9)));
	EXPECT_TRUE(form->CheckSave());

	// End to Start.
	form->Field(FORM_END)->SetText("2026.04.01 08:00");
	Post(FORM_END_TO_START);
	EXPECT_STREQ(form->GetField(FORM_START), "2026.04.01 08:00");
}

TEST_F(EventFormTest, SaveWritesTheAttributesInOrder)
{
	std::string path = WriteEvent({.name = "Plain", .summary = "Old", .description = "old",
		.location = "L", .categorie = "C", .group = "G", .alarm = "Rule",
		.rule = "W1 MO 08:00  #", .warn = "OOPS", .start = At(2026, 3, 11, 10),
		.end = At(2026, 3, 11, 11), .next = At(2026, 3, 16, 8)});
	TEventView* form = Open(path);
	BMenuField* alarm = dynamic_cast<BMenuField*>(form->FindView("alarm"));
	// Changing from a rule to PT1H makes the stored rule and the stored next alarm obsolete. This
	// is why the save below has to remove two attributes and not just write the others.
	PickFromMenuField(fWindow, alarm, 5);
	form->Field(FORM_SUMMARY)->SetText("New summary");
	form->Field(FORM_LOCATION)->SetText("Hall 2");
	form->Field(FORM_GROUP)->SetText("Team");
	form->Field(FORM_CATEGORIE)->SetText("Office");
	form->DescriptionView()->SetText("see http://example.org");

	// Recording starts right before the save, so nothing done while opening or editing gets into
	// the list.
	sWrites.clear();
	EventRecord::SetWriteObserver(RecordWrite);
	Post(FORM_SAVE);
	EventRecord::SetWriteObserver(nullptr);
	// The comparison fixes the order and the repeats: the description is listed twice, and the two
	// removals carry a "-". The warn attribute is not in the list, so its "OOPS" stays in the
	// file, as the byte table below expects.
	EXPECT_EQ(sWrites, (std::vector<std::string>{EVENT_ATTR_SUMMARY, EVENT_ATTR_DESCRIPTION,
		EVENT_ATTR_DESCRIPTION, EVENT_ATTR_LOCATION, EVENT_ATTR_CATEGORIE, EVENT_ATTR_GROUP,
		EVENT_ATTR_ALARM, EVENT_ATTR_EXTD, std::string("-") + EVENT_ATTR_EXRULE,
		EVENT_ATTR_TSTART, EVENT_ATTR_TEND, std::string("-") + EVENT_ATTR_NEXTA}));
	EXPECT_TRUE(TakeAlerts().empty());
	EXPECT_FALSE(form->IsModified());
	EXPECT_FALSE(form->CheckSave());

	std::map<std::string, ToolAttr> file = ReadWithTools(path);
	std::set<std::string> names;
	for (const auto& [name, attribute] : file)
		names.insert(name);
	// Comparing the whole set of names also catches what should not be there: the rule and the
	// next alarm must be gone and no other attribute may have been added.
	EXPECT_EQ(names, (std::set<std::string>{"BEOS:TYPE", EVENT_ATTR_SUMMARY,
		EVENT_ATTR_DESCRIPTION, EVENT_ATTR_LOCATION, EVENT_ATTR_CATEGORIE, EVENT_ATTR_GROUP,
		EVENT_ATTR_ALARM, EVENT_ATTR_EXTD, EVENT_ATTR_WARN, EVENT_ATTR_TSTART,
		EVENT_ATTR_TEND}));
	const struct {
		const char* name;
		const char* type;
		std::string bytes;
	} expected[] = {
		{EVENT_ATTR_SUMMARY, "CSTR", Bytes("New summary")},
		{EVENT_ATTR_DESCRIPTION, "CSTR", Bytes("see http://example.org")},
		{EVENT_ATTR_LOCATION, "CSTR", Bytes("Hall 2")},
		{EVENT_ATTR_CATEGORIE, "CSTR", Bytes("Office")},
		{EVENT_ATTR_GROUP, "CSTR", Bytes("Team")},
		{EVENT_ATTR_ALARM, "CSTR", Bytes("PT1H")},
		{EVENT_ATTR_EXTD, "CSTR", Bytes("-U-m--")},
		{EVENT_ATTR_WARN, "CSTR", Bytes("OOPS")},
		{EVENT_ATTR_TSTART, "TIME", TimeBytes(At(2026, 3, 11, 10))},
		{EVENT_ATTR_TEND, "TIME", TimeBytes(At(2026, 3, 11, 11))},
	};
	for (const auto& e : expected) {
		SCOPED_TRACE(e.name);
		// Looked up with count first, because the index operator of a map would insert an empty
		// entry for a missing name and the checks below would then report misleading differences.
		ASSERT_TRUE(file.count(e.name));
		EXPECT_EQ(file[e.name].type, e.type);
		EXPECT_EQ(file[e.name].size, int64(e.bytes.size()));
		EXPECT_EQ(file[e.name].bytes, e.bytes);
	}
}

TEST_F(EventFormTest, SavingARuleEvent)
{
	std::string path = WriteEvent({.name = "Weekly", .summary = "Swim", .alarm = "None",
		.warn = "idle", .start = At(2026, 3, 11, 18), .end = At(2026, 3, 11, 19)});
	TEventView* form = Open(path);
	// The choice "Rule" comes first and the rule text is handed over after it. The save then
	// writes the rule, the warn text and the next alarm, where an event with another choice has
	// the rule and the next alarm removed.
	PickFromMenuField(fWindow, dynamic_cast<BMenuField*>(form->FindView("alarm")), 11);
	form->GetNewRuleText("W1 MO 08:00  #");

	sWrites.clear();
	EventRecord::SetWriteObserver(RecordWrite);
	EXPECT_EQ(form->Save(), B_OK);
	EventRecord::SetWriteObserver(nullptr);
	EXPECT_EQ(sWrites, (std::vector<std::string>{EVENT_ATTR_SUMMARY, EVENT_ATTR_DESCRIPTION,
		EVENT_ATTR_DESCRIPTION, EVENT_ATTR_LOCATION, EVENT_ATTR_CATEGORIE, EVENT_ATTR_GROUP,
		EVENT_ATTR_ALARM, EVENT_ATTR_EXTD, EVENT_ATTR_EXRULE, EVENT_ATTR_WARN,
		EVENT_ATTR_TSTART, EVENT_ATTR_TEND, EVENT_ATTR_NEXTA}));

	std::map<std::string, ToolAttr> file = ReadWithTools(path);
	EXPECT_EQ(file[EVENT_ATTR_ALARM].bytes, Bytes("Rule"));
	EXPECT_EQ(file[EVENT_ATTR_EXRULE].bytes, Bytes("W1 MO 08:00  #"));
	EXPECT_EQ(file[EVENT_ATTR_WARN].bytes, Bytes("wait"));
	EXPECT_EQ(file[EVENT_ATTR_WARN].size, 5);
	// The next Monday after Tuesday, 10 March 2026.
	EXPECT_EQ(file[EVENT_ATTR_NEXTA].bytes, TimeBytes(At(2026, 3, 16, 8)));
	EXPECT_EQ(file[EVENT_ATTR_NEXTA].type, "TIME");
	EXPECT_EQ(file[EVENT_ATTR_EXTD].bytes, Bytes("-u-m--"));
	// An empty description is still written, as a single null byte, and is not left out.
	EXPECT_EQ(file[EVENT_ATTR_DESCRIPTION].size, 1);
	EXPECT_FALSE(form->CheckSave());
}

TEST_F(EventFormTest, ReadOnlyEventFileKeepsItsValues)
{
	std::string path = WriteEvent({.name = "Locked", .summary = "Kept", .alarm = "PT5M",
		.start = At(2026, 3, 11, 10), .end = At(2026, 3, 11, 11)});
	std::map<std::string, ToolAttr> before = ReadWithTools(path);
	// Stays in scope until the end of the test, past the final read. The reference values are
	// taken before it, while the file is still as WriteEvent left it.
	Unchangeable locked(path);
	if (!locked.Active())
		GTEST_SKIP() << "no way to make a file unchangeable here (chattr)";
	TEventView* form = Open(path);
	EXPECT_STREQ(form->GetField(FORM_SUMMARY), "Kept");
	form->Field(FORM_SUMMARY)->SetText("Changed");
	form->Field(FORM_LOCATION)->SetText("Elsewhere");
	// Discards alerts that are already waiting, so that the count below belongs to the save alone.
	TakeAlerts();
	Post(FORM_SAVE);

	std::vector<Alert> alerts = TakeAlerts();
	// One alert is expected although two fields were changed. It has to name the file and the
	// summary, the first attribute a save writes. The assertion also guards the access to the
	// first element.
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_NE(alerts[0].text.find("\"Locked\""), std::string::npos) << alerts[0].text;
	EXPECT_NE(alerts[0].text.find(EVENT_ATTR_SUMMARY), std::string::npos) << alerts[0].text;
	EXPECT_TRUE(form->IsModified());
	EXPECT_TRUE(form->CheckSave());
	// A failed write must not move the saved text on. Otherwise CheckSave would find no difference
	// and the edit could be lost on closing without a question.
	EXPECT_STREQ(form->Field(FORM_SUMMARY)->SavedText(), "Kept");
	std::map<std::string, ToolAttr> after = ReadWithTools(path);
	EXPECT_EQ(after.size(), before.size());
	for (const auto& [name, attribute] : before)
		EXPECT_EQ(after[name].bytes, attribute.bytes) << name;
}

TEST_F(EventFormTest, RefusedAttributeIsReported)
{
	std::string path = WriteEvent({.name = "Big", .summary = "Before", .description = "short",
		.alarm = "PT5M", .start = At(2026, 3, 11, 10), .end = At(2026, 3, 11, 11)});
	// A description larger than any file system takes as an attribute value
	// (64 KiB) goes to the value store, which cannot take it either.
	std::string store = AttrStore::Folder();
	// The folder has to exist before it can be locked. Locking it keeps new values from being
	// stored there, so the oversized description has nowhere to go.
	std::filesystem::create_directories(store);
	Unchangeable lockedStore(store);
	if (!lockedStore.Active())
		GTEST_SKIP() << "no way to make a folder unchangeable here (chattr)";
	TEventView* form = Open(path);
	form->Field(FORM_SUMMARY)->SetText("After");
	// 70000 characters exceed the 65536 bytes of the limit named above.
	form->DescriptionView()->SetText(std::string(70000, 'x').c_str());
	TakeAlerts();
	EXPECT_NE(form->Save(), B_OK);

	std::vector<Alert> alerts = TakeAlerts();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_NE(alerts[0].text.find("\"Big\""), std::string::npos) << alerts[0].text;
	EXPECT_NE(alerts[0].text.find(EVENT_ATTR_DESCRIPTION), std::string::npos)
		<< alerts[0].text;
	EXPECT_EQ(alerts[0].title, "AgendoInfo");
	EXPECT_TRUE(form->IsModified());
	EXPECT_TRUE(form->CheckSave());
	std::map<std::string, ToolAttr> file = ReadWithTools(path);
	// The refused value must leave the old one whole, not empty or cut off.
	EXPECT_EQ(file[EVENT_ATTR_DESCRIPTION].bytes, Bytes("short"));
	// The other writes went through.
	EXPECT_EQ(file[EVENT_ATTR_SUMMARY].bytes, Bytes("After"));
}

TEST_F(EventFormTest, NewFileSavesIntoIt)
{
	TEventView* form = Open();
	// With true the saved text is set as well, so there is no pending edit. The text must reach
	// the file even so.
	form->SetField(FORM_SUMMARY, "Fresh", true);
	std::string path = WriteEvent({.name = "Fresh", .extd = std::nullopt});
	entry_ref ref = RefOf(path);
	// Attaches the form to the file and saves in the same call. The file has no flags attribute
	// yet, and the start written is the moment the new event took from the clock.
	EXPECT_EQ(form->NewFile(&ref), B_OK);
	EXPECT_TRUE(form->HasFile());
	std::map<std::string, ToolAttr> file = ReadWithTools(path);
	EXPECT_EQ(file[EVENT_ATTR_SUMMARY].bytes, Bytes("Fresh"));
	EXPECT_EQ(file[EVENT_ATTR_ALARM].bytes, Bytes("None"));
	EXPECT_EQ(file[EVENT_ATTR_TSTART].bytes, TimeBytes(Now()));
}

TEST_F(EventFormTest, ClosingRecordsTheAlarmState)
{
	std::string path = WriteEvent({.name = "Gone", .alarm = "PT5M", .warn = "wait",
		.start = At(2026, 3, 9, 10), .end = At(2026, 3, 9, 11)});
	Open(path);
	// The alarm was due on 9 March at 09:55 and has passed. Closing alone has to replace the
	// stored "wait" with "OOPS", although nothing was edited or saved.
	CloseForm(fWindow);
	fWindow = nullptr;
	EXPECT_EQ(ReadWithTools(path)[EVENT_ATTR_WARN].bytes, Bytes("OOPS"));
}

TEST_F(EventFormTest, LinksAndAttendeesFollowTheDescription)
{
	std::string path = WriteEvent({.name = "Links", .description = "plain",
		.start = At(2026, 3, 11, 9)});
	TEventView* form = Open(path);
	EXPECT_FALSE(Shown(form->UrlButton()));
	test_click(fWindow, CenterOf(form->DescriptionView()));
	test_type(fWindow, " http://example.org ATTENDEE");
	// The release of a key without a character runs the checks.
	test_key_down(fWindow, 0xFD);
	// Press and release are both sent: the checks hang on the release, so typing the text is not
	// relied on to update the buttons.
	test_key_up(fWindow, 0xFD);
	test_process_events();
	EXPECT_TRUE(form->HasUrl());
	EXPECT_TRUE(form->HasAttendees());
	EXPECT_TRUE(Shown(form->UrlButton()));
	EXPECT_TRUE(Shown(form->MailButton()));
	EXPECT_STREQ(form->ExtendedFlags(), "-U-M--");
	EXPECT_FALSE(form->TextSelected());

	// A selection in the description runs them as well.
	form->DescriptionView()->SetText("no link left");
	// Both buttons are still visible from the earlier text. Selecting makes the form look at the
	// description again, which hides them and turns the flags back to small letters.
	form->DescriptionView()->Select(0, 2);
	EXPECT_TRUE(form->TextSelected());
	EXPECT_FALSE(Shown(form->UrlButton()));
	EXPECT_FALSE(Shown(form->MailButton()));
	EXPECT_STREQ(form->ExtendedFlags(), "-u-m--");
	form->DescriptionView()->Select(0, 0);
	form->Field(FORM_LOCATION)->TextView()->SetText("Hall");
	form->Field(FORM_LOCATION)->TextView()->Select(0, 2);
	EXPECT_TRUE(form->TextSelected());

	// Select-all selects the focused field's text.
	form->Field(FORM_LOCATION)->TextView()->Select(0, 0);
	form->Field(FORM_LOCATION)->TextView()->MakeFocus(true);
	Post(FORM_SELECT_ALL);
	int32 start = 0, end = 0;
	form->Field(FORM_LOCATION)->TextView()->GetSelection(&start, &end);
	EXPECT_EQ(start, 0);
	EXPECT_EQ(end, 4);
}

TEST_F(EventFormTest, DateOrderChangesTheTextsAndTheSetting)
{
	// Begins with order 0 in the stored setting, so that the later value 1 can only come from the
	// command.
	controls_test::SetStoredDateOrder(0);
	std::string path = WriteEvent({.name = "Order", .alarm = "Rule", .rule = "D1 07:00  #",
		.start = At(2026, 3, 12, 9, 30), .end = At(2026, 3, 12, 11)});
	TEventView* form = Open(path);
	Post(FORM_DATE_ORDER_1);
	EXPECT_EQ(form->DateOrder(), 1);
	EXPECT_EQ(Datum::fDFormat, 1);
	EXPECT_EQ(GetGlobalDateFormat(), 1);
	EXPECT_STREQ(form->GetField(FORM_START), "03/12/2026 09:30");
	EXPECT_STREQ(form->GetField(FORM_END), "03/12/2026 11:00");
	// The texts are rewritten in another order, but the moments are the same, so this does not
	// count as an edit.
	EXPECT_FALSE(form->CheckSave());
	// The wheel follows the order: the day sits at offset 3.
	TTextControl* start = form->Field(FORM_START);
	start->TextView()->MakeFocus(true);
	start->TextView()->Select(3, 5);
	test_wheel(fWindow, CenterOf(start), 0, -1);
	test_process_events();
	EXPECT_STREQ(start->Text(), "03/13/2026 09:30");
	EXPECT_EQ(form->StartValue()->fTime, int32(At(2026, 3, 13, 9, 30)));
	Post(FORM_DATE_ORDER_2);
	EXPECT_STREQ(form->GetField(FORM_START), "13.03.2026 09:30");
	Post(FORM_DATE_ORDER_0);
	// Going through all three orders keeps the day set with the wheel, 13 March.
	EXPECT_STREQ(form->GetField(FORM_START), "2026.03.13 09:30");
	EXPECT_EQ(GetGlobalDateFormat(), 0);
}

TEST_F(EventFormTest, LabelsFollowTheLanguage)
{
	TEventView* form = Open();
	controls_test::UseLanguage("de");
	// The form is already open when the language changes, so its labels have to be replaced in
	// place.
	form->LanguageChanged();
	EXPECT_STREQ(form->Field(FORM_START)->Label(), "Beginn");
	EXPECT_STREQ(form->Field(FORM_END)->Label(), "Ende");
	EXPECT_STREQ(form->Field(FORM_SUMMARY)->Label(), "Titel");
	EXPECT_STREQ(form->Field(FORM_DESCRIPTION)->Label(), "Beschreibung");
	controls_test::UseLanguage("en");
}

TEST_F(EventFormTest, AlarmCheckAlert)
{
	TEventView* form = Open();
	TakeAlerts();
	// With no alarm chosen, false keeps silent and true reports that there is none. Once an alarm
	// is chosen, false brings up an alert too, with the times and the choice in its text.
	form->AlertCheckFirst(false);
	EXPECT_TRUE(TakeAlerts().empty());
	form->AlertCheckFirst(true);
	std::vector<Alert> alerts = TakeAlerts();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].text, " No Alarming!");
	EXPECT_EQ(alerts[0].button, "Nice");
	PickFromMenuField(fWindow, dynamic_cast<BMenuField*>(form->FindView("alarm")), 3);
	form->AlertCheckFirst(false);
	alerts = TakeAlerts();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].text, "20260310T100000\n <>\n2026/03/10 10:00\nPT15M");
	EXPECT_EQ(alerts[0].button, "Darn");
}

TEST_F(EventFormTest, SkipSavesAMissedEvent)
{
	std::string path = WriteEvent({.name = "Missed", .summary = "Call", .alarm = "PT15M",
		.warn = "OOPS", .start = At(2026, 3, 9, 14), .end = At(2026, 3, 9, 15),
		.next = At(2026, 3, 9, 13, 45)});
	TEventView* form = Open(path);
	EXPECT_TRUE(controls_test::ColorsMatchExactly(make_color(250, 140, 140, 100), StripColor()));
	EXPECT_STREQ(StripText("fSV"), "..Event is gone");
	// Just the beginning is compared. The time shown is the stored next alarm, 13:45, which is 15
	// minutes before the start at 14:00.
	EXPECT_EQ(std::string(StripText("fTs")).rfind("OOPS : Mon.  09.Mar.2026  13:45", 0), 0u)
		<< StripText("fTs");
	BView* skip = form->FindView("clLo");
	// Must be visible before it is clicked, since the click goes to its position in the window.
	ASSERT_TRUE(Shown(skip));
	form->Field(FORM_SUMMARY)->SetText("Call back");
	test_click(fWindow, CenterOf(skip));
	test_process_events();
	// The click saves the pending edit as well, without a separate save command. Afterwards the
	// strip reads "wait" and the view that was clicked hides itself.
	EXPECT_EQ(ReadWithTools(path)[EVENT_ATTR_SUMMARY].bytes, Bytes("Call back"));
	EXPECT_FALSE(form->CheckSave());
	EXPECT_STREQ(StripText("fTs"), "wait");
	EXPECT_FALSE(Shown(skip));
}

TEST_F(EventFormTest, DatePickedInTheStartFieldRecalculates)
{
	std::string path = WriteEvent({.name = "Picked", .alarm = "PT1H",
		.start = At(2026, 3, 12, 9, 30), .end = At(2026, 3, 12, 11)});
	TEventView* form = Open(path);
	// The alarm is due on 12 March at 08:30, 46.5 hours ahead, so the state starts at 2 and the
	// change to 3 below comes from the picked date.
	ASSERT_EQ(form->AlarmState(), 2);
	TTextControl* start = form->Field(FORM_START);
	test_click(fWindow, CenterOf(start));
	test_process_events();
	TDWindow* picker = start->OpenPicker();
	ASSERT_NE(picker, nullptr);
	// The day has the focus: two days back, then Enter.
	for (uint32 key : {uint32(B_DOWN_ARROW), uint32(B_DOWN_ARROW), uint32(B_ENTER)}) {
		test_key_down(picker, key);
		test_key_up(picker, key);
		test_process_events();
	}
	// A further round of events, so that the closing of the picker and the form's reaction to the
	// new date are finished before the checks.
	test_process_events();
	EXPECT_EQ(start->OpenPicker(), nullptr);
	// The picker writes the date with slashes, unlike the dots of a loaded event. The value is
	// checked as well, to show that this spelling is read as the same kind of date.
	EXPECT_STREQ(start->Text(), "2026/03/10 09:30");
	EXPECT_EQ(form->StartValue()->fTime, int32(At(2026, 3, 10, 9, 30)));
	// Today at 09:30 with an hour's lead has passed.
	EXPECT_EQ(form->AlarmState(), 3);
	EXPECT_TRUE(form->IsModified());
}

// The status strip: texts, colours and buttons for each state, the rule
// kind letter, "Change" and "Skip", and renderings.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "BApplication.h"
#include "BBitmap.h"
#include "BButton.h"
#include "BStringView.h"
#include "ControlsTestSupport.h"
#include "Datum.h"
#include "InterfaceTesting.h"
#include "LabelTable.h"
#include "TStatusView.h"
#include "TestEnvironment.h"

using namespace controls_test;

namespace {

// Stands for the event form: the parent that "Change" talks to.
class FormStandIn : public BView {
public:
	explicit FormStandIn(BRect frame) : BView(frame, "form", B_FOLLOW_ALL, B_WILL_DRAW) {}
	// Records the code and passes nothing on to BView, so a message that reaches the form ends
	// here and can be counted.
	void MessageReceived(BMessage* message) override { received.push_back(message->what); }
	std::vector<uint32> received;
};

// Puts one strip into a form in a window of its own, with the clock, the language and the date
// order pinned so that the expected texts are fixed. fWindow, fForm and fStatus point at what the
// latest Make built, so a test that makes several strips closes each window before it makes the
// next.
class StatusViewTest : public testing::Test {
protected:
	void SetUp() override
	{
		EnsureApplication();
		UseLanguage("en");
		// Static, so shared by the whole test program: a test that stopped halfway under another
		// order would otherwise change the dates in the next one.
		Datum::fDFormat = 0;
		// Wednesday, 2 January 2008, 10:00.
		fClock = std::make_unique<ClockGuard>(LocalTime(2008, 1, 2, 10, 0));
		// A Sunday before the clock's moment; a strip given it shows "OOPS : Sun.  30.Dec.2007
		// 14:00".
		fMissed = std::make_unique<Datum>(int32(LocalTime(2007, 12, 30, 14, 0)));
	}
	// Tests that close their windows as they go set fWindow to null after the last one, so that a
	// closed window is not closed again here.
	void TearDown() override { CloseWindow(fWindow); }

	// The form fills the window and the strip lies at (10, 38) in it, so a point of the strip
	// becomes a point of the window by adding 10 and 38. The views belong to the window once
	// added; the pointers must not be used after it is closed.
	TStatusView* Make(const char* rule, const char* state, Datum* stored)
	{
		fWindow = new RecordingWindow(BRect(100, 100, 679, 179));
		fForm = new FormStandIn(fWindow->Bounds());
		fForm->SetViewColor(232, 232, 232);
		fWindow->AddChild(fForm);
		fStatus = new TStatusView(BRect(10, 38, 569, 72), "RuleInfo", rule, state, stored,
			B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW);
		fForm->AddChild(fStatus);
		ShowAndSettle(fWindow);
		return fStatus;
	}

	// The four finders go by the view's name. A missing child, or one of another class, comes back
	// as null.
	BStringView* RuleLabel() { return dynamic_cast<BStringView*>(fStatus->FindView("fSV")); }
	BStringView* StateLabel() { return dynamic_cast<BStringView*>(fStatus->FindView("fTs")); }
	BButton* Change() { return dynamic_cast<BButton*>(fStatus->FindView("door")); }
	BButton* Skip() { return dynamic_cast<BButton*>(fStatus->FindView("clLo")); }

	// Draw decides whether "Change" shows.
	void Settle()
	{
		// The first pass handles what is pending, the rendering makes the strip draw itself, and
		// the second pass handles what the drawing set off. The picture is not looked at, but it
		// belongs to the caller and has to be deleted.
		test_process_events();
		delete test_render_window(fWindow);
		test_process_events();
	}

	std::unique_ptr<ClockGuard> fClock;
	// The strip gets a bare pointer to this moment, so it must live as long as the strip. It does:
	// TearDown closes the window before the members are destroyed.
	std::unique_ptr<Datum> fMissed;
	RecordingWindow* fWindow = nullptr;
	FormStandIn* fForm = nullptr;
	TStatusView* fStatus = nullptr;
};

TEST_F(StatusViewTest, LaysOutItsLabelsAndButtons)
{
	Make("", "idle", nullptr);
	ASSERT_NE(Change(), nullptr);
	ASSERT_NE(Skip(), nullptr);
	ASSERT_NE(RuleLabel(), nullptr);
	ASSERT_NE(StateLabel(), nullptr);
	// The bounds run from 0 to 559 across and from 0 to 34 down. The state label is thus expected
	// from 379 to 549 and "Skip" from 399 to 529.
	const BRect b = fStatus->Bounds();
	BRect change = Change()->Frame();
	EXPECT_FLOAT_EQ(change.left, b.left + 23);
	EXPECT_FLOAT_EQ(change.Height(), 23);
	// A button height of 23 in a strip of 34 leaves 5.5 above and below, which whole pixels cannot
	// give; hence the tolerance.
	EXPECT_NEAR((change.top + change.bottom) / 2, (b.top + b.bottom) / 2, 1);
	EXPECT_FLOAT_EQ(change.Width(), std::ceil(fStatus->StringWidth("Change")) + 16);
	EXPECT_STREQ(Change()->Label(), "Change");
	EXPECT_EQ(RuleLabel()->Frame(), BRect(change.right + 12, b.top + 3, b.right - 180,
		b.bottom - 4));
	EXPECT_EQ(RuleLabel()->Alignment(), B_ALIGN_LEFT);
	EXPECT_EQ(StateLabel()->Frame(), BRect(b.right - 180, b.top + 2, b.right - 10, b.top + 13));
	EXPECT_EQ(StateLabel()->Alignment(), B_ALIGN_RIGHT);
	EXPECT_EQ(Skip()->Frame(), BRect(b.right - 160, b.top + 11, b.right - 30, b.bottom - 2));
	EXPECT_STREQ(Skip()->Label(), "Skip");
	// It starts in state 0.
	EXPECT_EQ(fStatus->State(), 0);
}

TEST_F(StatusViewTest, EachStateHasItsColourTextsAndButtons)
{
	struct Case {
		const char* name;
		const char* rule;
		const char* stateText;
		bool stored;
		// Handed to StateToColor as it stands. It does not follow from stateText: "OOPS" occurs
		// with both 3 and 4.
		long state;
		rgb_color color;
		const char* ruleLabel;
		const char* stateLabel;
		bool change;
		bool skip;
		// Follows from the rule text alone: 0 for a rule that starts with YM, 1 for MD, 2 for W, 3
		// for D and 5 for an empty text.
		int32 kind;
	};
	// In these rows "Change" goes with state 4 and "Skip" with a stored moment. State 4 has two
	// colours: its own while the rule waits, and that of a passed alarm when a missed moment is
	// stored. Counted from Wednesday, 2 January, the next Monday is the 7th, which gives
	// 2008.Jan.07 for the weekly and the monthly rule alike.
	const Case cases[] = {
		{"no alarm", "", "idle", false, 0, make_color(234, 234, 180), "nothing to do..", "idle",
			false, false, 5},
		{"alarm today", "", "wait", false, 1, make_color(150, 244, 110), "Event standby..",
			"wait", false, false, 5},
		{"alarm later", "", "next", false, 2, make_color(150, 244, 110), "Event standby..",
			"next", false, false, 5},
		{"alarm passed", "", "OOPS", false, 3, make_color(250, 140, 140, 100),
			"..Event is gone", "OOPS", false, false, 5},
		{"weekly rule", "W1 MO 08:00  #", "wait", false, 4, make_color(200, 200, 254),
			"Next: Mon.  2008.Jan.07  08:00", "wait", true, false, 2},
		{"missed rule alarm", "W1 MO 08:00  #", "OOPS", true, 4, make_color(250, 140, 140, 100),
			"Next: Mon.  2008.Jan.07  08:00", "OOPS : Sun.  30.Dec.2007  14:00", true, true, 2},
		{"missed alarm shown as passed", "D1 07:00  #", "OOPS", true, 3,
			make_color(250, 140, 140, 100), "..Event is gone", "OOPS : Sun.  30.Dec.2007  14:00",
			false, true, 3},
		{"yearly rule", "YM1 6 12 D1 24 18:00  #", "wait", false, 4, make_color(200, 200, 254),
			"Next: Tue.  2008.Jun.24  18:00", "wait", true, false, 0},
		{"monthly rule", "MD 0 D1 MO 09:30  #", "next", false, 4, make_color(200, 200, 254),
			"Next: Mon.  2008.Jan.07  09:30", "next", true, false, 1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Make(c.rule, c.stateText, c.stored ? fMissed.get() : nullptr);
		// Checked before a state is set, since the kind is already known when the strip has been
		// made.
		EXPECT_EQ(fStatus->Kind(), c.kind);
		fStatus->StateToColor(c.state);
		Settle();
		EXPECT_EQ(fStatus->State(), c.state);
		EXPECT_TRUE(ColorsMatchExactly(c.color, fStatus->ViewColor()));
		EXPECT_STREQ(RuleLabel()->Text(), c.ruleLabel);
		EXPECT_STREQ(StateLabel()->Text(), c.stateLabel);
		EXPECT_EQ(!Change()->IsHidden(), c.change);
		EXPECT_EQ(!Skip()->IsHidden(), c.skip);
		// The labels and buttons take the strip's colour, and on screen the
		// strip behind the rule label looks as it does beside it.
		EXPECT_TRUE(ColorsMatchExactly(c.color, RuleLabel()->LowColor()));
		EXPECT_TRUE(ColorsMatchExactly(c.color, StateLabel()->LowColor()));
		EXPECT_TRUE(ColorsMatchExactly(c.color, Change()->LowColor()));
		std::unique_ptr<BBitmap> shot(test_render_window(fWindow));
		ASSERT_NE(shot, nullptr);
		// The picture is in window coordinates, so the point goes from strip to form to window.
		// The label's corner is (379, 30); two pixels inside is (377, 28), which becomes (387,
		// 66). It is the corner away from the left-aligned text.
		BPoint inLabel = fForm->ConvertToParent(fStatus->ConvertToParent(
			RuleLabel()->Frame().RightBottom() - BPoint(2, 2)));
		// The same row at (383, 28): right of the rule label, below the state label that ends at
		// 13, and left of "Skip" that starts at 399. Bare strip shows there.
		BPoint beside = fForm->ConvertToParent(fStatus->ConvertToParent(
			BPoint(RuleLabel()->Frame().right + 4, RuleLabel()->Frame().bottom - 2)));
		EXPECT_TRUE(ColorsMatchExactly(shot->ColorAt(int32(beside.x), int32(beside.y)),
			shot->ColorAt(int32(inLabel.x), int32(inLabel.y))));
		CloseWindow(fWindow);
		fWindow = nullptr;
	}
}

TEST_F(StatusViewTest, TheRuleTextsOccurrenceFollowsTheUsersDateOrder)
{
	const struct {
		int32 order;
		const char* text;
	} cases[] = {
		{0, "Next: Mon.  2008.Jan.07  08:00"},
		{1, "Next: Mon.  Jan/07/2008  08:00"},
		{2, "Next: Mon.  07.Jan.2008  08:00"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.order);
		Datum::fDFormat = c.order;
		Make("W1 MO 08:00  #", "wait", nullptr);
		// This call writes the label itself, so the text can be read without a drawing in between.
		fStatus->StateToColor(4);
		EXPECT_STREQ(RuleLabel()->Text(), c.text);
		// The order is put back after the rule was read.
		EXPECT_EQ(Datum::fDFormat, c.order);
		CloseWindow(fWindow);
		fWindow = nullptr;
	}
	Datum::fDFormat = 0;
}

TEST_F(StatusViewTest, TheSameStateTwiceChangesNothingTheSecondTime)
{
	Make("W1 MO 08:00  #", "wait", nullptr);
	fStatus->StateToColor(1);
	// A marker the strip would not write itself. If the second call filled in the label again, the
	// marker would be gone.
	RuleLabel()->SetText("left alone");
	fStatus->StateToColor(1);
	EXPECT_STREQ(RuleLabel()->Text(), "left alone");
	// One more than the stored state, then the old one: shown afresh.
	fStatus->SetStoredState(fStatus->State() + 1);
	// The stored state is now 2, so asking for 1 counts as a change.
	fStatus->StateToColor(1);
	EXPECT_STREQ(RuleLabel()->Text(), "Event standby..");
}

TEST_F(StatusViewTest, SetRuleTextRenewsTheKindWithoutRedrawing)
{
	Make("", "wait", nullptr);
	// Fills the rule label once, from the empty rule. That text has to survive the rule changes
	// below.
	fStatus->StateToColor(4);
	EXPECT_EQ(fStatus->Kind(), 5);
	BString rule("D1 07:00  #");
	fStatus->SetRuleText(&rule, nullptr);
	EXPECT_STREQ(fStatus->RuleText(), "D1 07:00  #");
	EXPECT_EQ(fStatus->Kind(), 3);
	// The C text wins over the BString.
	fStatus->SetRuleText(&rule, "YM1 6 12 D1 24 18:00  #");
	EXPECT_STREQ(fStatus->RuleText(), "YM1 6 12 D1 24 18:00  #");
	EXPECT_EQ(fStatus->Kind(), 0);
	// A text that fits no kind gets the same 5 as an empty one.
	fStatus->SetRuleText(nullptr, "any other text");
	EXPECT_EQ(fStatus->Kind(), 5);
	// The shown occurrence is that of the first rule until a refresh.
	EXPECT_STREQ(RuleLabel()->Text(), "Next: Thu.  1970.Jan.01  00:00");
	fStatus->SetRuleText(nullptr, "W1 MO 08:00  #");
	// The strip still stands in state 4, so asking for 4 again would do nothing. Another stored
	// number makes the next call count as a change.
	fStatus->SetStoredState(5);
	fStatus->StateToColor(4);
	EXPECT_STREQ(RuleLabel()->Text(), "Next: Mon.  2008.Jan.07  08:00");
}

TEST_F(StatusViewTest, ChangeAsksTheFormForTheRuleEditor)
{
	Make("W1 MO 08:00  #", "wait", nullptr);
	fStatus->StateToColor(4);
	// The button appears with a drawing, and it must be visible before it can be clicked.
	Settle();
	ASSERT_FALSE(Change()->IsHidden());
	BRect frame = fStatus->ConvertToParent(Change()->Frame());
	frame = fForm->ConvertToParent(frame);
	test_click(fWindow, BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
	test_process_events();
	ASSERT_EQ(fForm->received.size(), 1u);
	EXPECT_EQ(fForm->received[0], uint32(STATUS_RULE_EDITOR));
}

TEST_F(StatusViewTest, RuleMessagesThatReachTheStripGoToTheApplication)
{
	Make("", "idle", nullptr);
	// The queue may already hold messages, so only the growth is compared. This relies on the
	// forwarded messages still waiting there unread when they are counted again.
	const int32 before = be_app->CountQueuedMessages();
	BMessage rule(STATUS_RULE_EDITOR);
	fWindow->PostMessage(&rule, fStatus);
	BMessage time(STATUS_RULE);
	fWindow->PostMessage(&time, fStatus);
	// Takes the same way as the other two but is not handed on, so the queue grows by two and not
	// by three.
	BMessage tick(STATUS_TICK);
	fWindow->PostMessage(&tick, fStatus);
	test_process_events();
	EXPECT_EQ(be_app->CountQueuedMessages(), before + 2);
	EXPECT_TRUE(fForm->received.empty());
}

TEST_F(StatusViewTest, SkipSavesAndShowsTheRuleWaitingAgain)
{
	for (long shown : {3L, 4L}) {
		SCOPED_TRACE(shown);
		// "Skip" needs both the word "OOPS" and the stored moment.
		Make("W1 MO 08:00  #", "OOPS", fMissed.get());
		fStatus->StateToColor(shown);
		Settle();
		ASSERT_FALSE(Skip()->IsHidden());
		BRect frame = fForm->ConvertToParent(fStatus->ConvertToParent(Skip()->Frame()));
		test_click(fWindow, BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
		Settle();
		// The save request is looked for at the window, while that of "Change" arrives at the
		// form.
		EXPECT_EQ(fWindow->Received(STATUS_SAVE).size(), 1u);
		EXPECT_STREQ(fStatus->StateText(), "wait");
		EXPECT_STREQ(StateLabel()->Text(), "wait");
		// Also holds for the run that began in state 3: skipping leads to the waiting rule, not
		// back to the state shown before.
		EXPECT_EQ(fStatus->State(), 4);
		EXPECT_STREQ(RuleLabel()->Text(), "Next: Mon.  2008.Jan.07  08:00");
		EXPECT_TRUE(ColorsMatchExactly(make_color(200, 200, 254), fStatus->ViewColor()));
		EXPECT_TRUE(Skip()->IsHidden());
		EXPECT_FALSE(Change()->IsHidden());
		CloseWindow(fWindow);
		fWindow = nullptr;
	}
}

TEST_F(StatusViewTest, TheMissedTextNeedsTheStoredMoment)
{
	Make("", "OOPS", nullptr);
	EXPECT_STREQ(fStatus->StateText(), "OOPS");
	EXPECT_TRUE(Skip()->IsHidden());
	CloseWindow(fWindow);
	// Only the exact word is extended.
	Make("", "oops", fMissed.get());
	EXPECT_STREQ(fStatus->StateText(), "oops");
	CloseWindow(fWindow);
	fWindow = nullptr;
}

// A strip of each kind, in each language, for a look with one's own eyes.
TEST_F(StatusViewTest, RenderingsInEachLanguage)
{
	for (const char* language : {"en", "de", "fr"}) {
		SCOPED_TRACE(language);
		UseLanguage(language);
		// A local window that TearDown does not know, so the loop closes it itself. The strips are
		// 34 high and 44 apart from 5 on; the last covers 181 to 215 of a height of 220.
		RecordingWindow* window = new RecordingWindow(BRect(100, 100, 679, 100 + 5 * 44));
		FormStandIn* form = new FormStandIn(window->Bounds());
		form->SetViewColor(232, 232, 232);
		window->AddChild(form);
		const struct {
			const char* rule;
			const char* state;
			bool stored;
			long shown;
		} strips[] = {
			{"", "idle", false, 0},
			{"", "wait", false, 1},
			{"", "OOPS", false, 3},
			{"W1 MO 08:00  #", "wait", false, 4},
			{"W1 MO 08:00  #", "OOPS", true, 4},
		};
		std::vector<TStatusView*> views;
		float top = 5;
		for (const auto& s : strips) {
			TStatusView* view = new TStatusView(BRect(10, top, 569, top + 34), "RuleInfo", s.rule,
				s.state, s.stored ? fMissed.get() : nullptr, B_FOLLOW_LEFT_RIGHT, B_WILL_DRAW);
			form->AddChild(view);
			views.push_back(view);
			top += 44;
		}
		ShowAndSettle(window);
		for (size_t i = 0; i < views.size(); i++)
			views[i]->StateToColor(strips[i].shown);
		// Lets Draw settle which buttons show before the picture for the file is taken.
		delete test_render_window(window);
		RenderToFile(window, std::string("status-") + language + ".png");
		CloseWindow(window);
	}
	UseLanguage("en");
}

} // namespace

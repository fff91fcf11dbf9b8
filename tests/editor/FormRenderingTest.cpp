// Renderings of the event form in English, German and French: a new event,
// a rule event with the rule editor open, and a missed alarm with "Skip".
// Each also checks that the controls of the form lie inside it and do not
// overlap where they are meant to stand side by side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BAlert.h"
#include "BButton.h"
#include "BStringView.h"
#include "EBox.h"
#include "ControlsTestSupport.h"
#include "Datum.h"
#include "FormTestSupport.h"
#include "InterfaceTesting.h"
#include "TEventRuleView.h"
#include "TEventView.h"
#include "TStatusView.h"
#include "TTextControl.h"
#include "TestEnvironment.h"

using namespace form_test;

namespace {

// Each entry is both the language the form is shown in and the last part of the picture's file
// name.
const char* const kLanguages[] = {"en", "de", "fr"};

// The visible children of a view, framed in the window's coordinates.
std::vector<std::pair<BView*, BRect>> VisibleChildren(BView* parent)
{
	std::vector<std::pair<BView*, BRect>> children;
	for (int32 i = 0; i < parent->CountChildren(); i++) {
		BView* child = parent->ChildAt(i);
		// Hidden controls are left out, so they may lie under visible ones without failing the
		// checks.
		if (child->IsHidden())
			continue;
		// Screen coordinates put children and parent on one scale, so ExpectInside can compare the
		// frames directly.
		children.push_back({child, child->ConvertToScreen(child->Bounds())});
	}
	return children;
}

// Every visible child lies inside its parent.
void ExpectInside(BView* parent)
{
	// Touching the parent's edge still counts as inside. Only direct children are looked at, so
	// nested views need a call of their own.
	BRect outer = parent->ConvertToScreen(parent->Bounds());
	for (const auto& [child, frame] : VisibleChildren(parent)) {
		EXPECT_GE(frame.left, outer.left) << child->Name();
		EXPECT_GE(frame.top, outer.top) << child->Name();
		EXPECT_LE(frame.right, outer.right) << child->Name();
		EXPECT_LE(frame.bottom, outer.bottom) << child->Name();
	}
}

// No two visible children of the rule editor overlap.
void ExpectApart(BView* parent)
{
	auto children = VisibleChildren(parent);
	// Starting j after i compares each pair once and no view with itself.
	for (size_t i = 0; i < children.size(); i++)
		for (size_t j = i + 1; j < children.size(); j++) {
			BRect a = children[i].second, b = children[j].second;
			// Two frames overlap only when they do so in both directions. The comparisons are
			// strict, so a frame ending at 50 and a neighbour beginning at 50 count as apart.
			bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom
				&& b.top < a.bottom;
			EXPECT_FALSE(overlap) << children[i].first->Name() << " and "
				<< children[j].first->Name();
		}
}

// Runs each case once per language. The clock is a member and so is fixed before SetUp runs and
// until after TearDown, which keeps dates and alarm states the same on every run.
class FormRenderingTest : public testing::TestWithParam<const char*> {
protected:
	void SetUp() override
	{
		PrepareFormCase(GetParam());
	}

	void TearDown() override
	{
		// The window is kept in the fixture, so it is closed here even when an ASSERT leaves the
		// test early. The language goes back to English for the tests that follow.
		EndFormCase(fWindow);
		controls_test::UseLanguage("en");
	}

	// Picture names differ by case and language, such as "form-new-de.png", so no run overwrites
	// another's picture.
	std::string Name(const char* what) const
	{
		return std::string("form-") + what + "-" + GetParam() + ".png";
	}

	ClockGuard fClock{LocalTime(2026, 3, 10, 10, 0)};
	FormWindow* fWindow = nullptr;
};

} // namespace

TEST_P(FormRenderingTest, NewEvent)
{
	fWindow = OpenForm();
	TEventView* form = fWindow->Form();
	ExpectInside(form->Box());
	controls_test::RenderToFile(fWindow, Name("new"));
}

TEST_P(FormRenderingTest, RuleEventWithTheRuleEditor)
{
	// One rule for each repeating pattern whose choices the editor marks: weekdays, months with a
	// day, and occurrences with a weekday.
	const struct {
		const char* what;
		const char* rule;
	} cases[] = {{"rule-weekly", "W1 MO WE FR 08:15  #"}, {"rule-yearly", "YM1 6 12 D1 24 18:00  #"},
		{"rule-monthly", "MD 0 2 D1 MO 09:30  #"}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		// All three rounds write the same file, since the file is named after the event and only
		// the rule differs.
		fWindow = OpenForm(WriteEvent({.name = "Team meeting", .summary = "Team meeting",
			.description = "Weekly round of the team.\nAgenda on http://example.org/team",
			.location = "Room 4", .categorie = "Office", .group = "Work", .alarm = "Rule",
			.rule = c.rule, .warn = "wait", .start = At(2026, 3, 11, 8, 15),
			.end = At(2026, 3, 11, 9)}));
		TEventView* form = fWindow->Form();
		// The rule editor is opened by a click as a user would do it. The events must be processed
		// before RuleView() is asked for, and the ASSERT keeps the checks below from using a null
		// view.
		test_click(fWindow, CenterOf(form->FindView("door")));
		test_process_events();
		ASSERT_NE(form->RuleView(), nullptr);
		ExpectInside(form->Box());
		ExpectInside(form->RuleView());
		ExpectApart(form->RuleView());
		controls_test::RenderToFile(fWindow, Name(c.what));
		// Each round closes its own window and clears the pointer; otherwise the next OpenForm
		// would overwrite it and the window would stay open.
		CloseForm(fWindow);
		fWindow = nullptr;
	}
}

TEST_P(FormRenderingTest, MissedAlarmWithSkip)
{
	// The start on 9 March at 14:00 less 15 minutes gives an alarm at 13:45, and the clock stands
	// at 10 March, 10:00, so the state must be 3. The description holds a link and an attendee
	// because the test expects both the link and the mail button to show.
	fWindow = OpenForm(WriteEvent({.name = "Dentist", .summary = "Dentist",
		.description = "Bring the card. Map: http://example.org/map\nATTENDEE;\nann@example.org\n",
		.location = "Main Street 3", .categorie = "Health",
		.group = "Home", .alarm = "PT15M", .warn = "OOPS", .start = At(2026, 3, 9, 14),
		.end = At(2026, 3, 9, 15), .next = At(2026, 3, 9, 13, 45)}));
	TEventView* form = fWindow->Form();
	BView* skip = form->FindView("clLo");
	ASSERT_NE(skip, nullptr);
	EXPECT_FALSE(skip->IsHidden());
	EXPECT_EQ(form->AlarmState(), 3);
	EXPECT_FALSE(form->UrlButton()->IsHidden());
	EXPECT_FALSE(form->MailButton()->IsHidden());
	ExpectInside(form->Box());
	ExpectInside(form->StatusView());
	controls_test::RenderToFile(fWindow, Name("missed"));
}

// Three tests in three languages make nine cases. Each language writes five pictures, as the rule
// test alone writes three.
INSTANTIATE_TEST_SUITE_P(Languages, FormRenderingTest, testing::ValuesIn(kLanguages));

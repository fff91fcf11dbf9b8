// The form's text field: its saved text, what it sends, its limits and
// its look.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BFont.h"
#include "BTextView.h"
#include "ControlsTestSupport.h"
#include "InterfaceDefs.h"
#include "InterfaceTesting.h"
#include "TTextControl.h"

using namespace controls_test;

namespace {

// Drives a text field in a real window by key strokes and reads back its text, its saved text and
// the messages the window recorded. Make builds the field and targets it at the window, so that
// code 137 counts modifications and 138 counts invocations. Type and Backspace then edit through
// the focused text view and let the events run before anything is checked. The saved text is the
// reference throughout: Changed compares with it, Update replaces it and Revert returns to it.
class TextControlTest : public testing::Test {
protected:
	void SetUp() override
	{
		EnsureApplication();
		UseLanguage("en");
	}
	void TearDown() override { CloseWindow(fWindow); }

	// The longest text counts the closing NUL, so 128 admits 127 bytes. Call it once in a test: a
	// second call would lose the first window, which TearDown could then not close.
	TTextControl* Make(const char* label, int32 longest, const char* text, bool date = false)
	{
		fWindow = new RecordingWindow(BRect(200, 200, 520, 260));
		fField = new TTextControl(BRect(10, 10, 300, 28), label, longest, text, 137, 138, date);
		fWindow->AddChild(fField);
		fField->SetTarget(fWindow);
		ShowAndSettle(fWindow);
		return fField;
	}

	// Types at the end of the text.
	void Type(const char* text)
	{
		fField->MakeFocus(true);
		// An empty selection at the end makes the typed text append; with text selected, typing
		// would replace it.
		fField->TextView()->Select(fField->TextLength(), fField->TextLength());
		test_type(fWindow, text);
		test_process_events();
	}

	// Deletes at the caret, which stands at the end after Type, and needs the focus that Type has
	// set.
	void Backspace(int count)
	{
		for (int i = 0; i < count; i++) {
			test_key_down(fWindow, B_BACKSPACE);
			test_key_up(fWindow, B_BACKSPACE);
		}
		test_process_events();
	}

	RecordingWindow* fWindow = nullptr;
	TTextControl* fField = nullptr;
};

TEST_F(TextControlTest, IsMadeUnnamedNavigableWithItsLimitsAndColours)
{
	Make("Location", 128, "Town hall");
	EXPECT_EQ(fField->Name(), nullptr);
	EXPECT_STREQ(fField->Label(), "Location");
	EXPECT_STREQ(fField->Text(), "Town hall");
	EXPECT_STREQ(fField->SavedText(), "Town hall");
	EXPECT_EQ(fField->ResizingMode(), uint32(B_FOLLOW_LEFT | B_FOLLOW_TOP));
	// The text inside takes the keyboard navigation.
	EXPECT_TRUE(fField->TextView()->Flags() & B_NAVIGABLE);
	EXPECT_FLOAT_EQ(fField->Divider(), std::ceil(fField->StringWidth("Location")) + 4);
	EXPECT_EQ(fField->TextView()->MaxBytes(), 127);
	EXPECT_TRUE(ColorsMatchExactly(fField->TextView()->ViewColor(), make_color(240, 240, 235)));
	ASSERT_NE(fField->Message(), nullptr);
	EXPECT_EQ(fField->Message()->what, 138u);
	ASSERT_NE(fField->ModificationMessage(), nullptr);
	EXPECT_EQ(fField->ModificationMessage()->what, 137u);
	EXPECT_FALSE(fField->IsDateField());
}

TEST_F(TextControlTest, ADateFieldUsesBoldOutlinedElevenPointsInBlue)
{
	Make("Start", 20, "2008/01/31 14:30", true);
	BFont font;
	fField->GetFont(&font);
	EXPECT_FLOAT_EQ(font.Size(), 11);
	EXPECT_EQ(font.Face() & (B_BOLD_FACE | B_OUTLINED_FACE), B_BOLD_FACE | B_OUTLINED_FACE);
	EXPECT_TRUE(ColorsMatchExactly(fField->HighColor(), make_color(60, 60, 220)));
	EXPECT_TRUE(fField->IsDateField());
	EXPECT_FALSE(fField->IsTimeOnly());
}

TEST_F(TextControlTest, TypingSendsTheModificationAndEnterTheInvocation)
{
	Make("Summary", 256, "Dentist");
	Type("!");
	EXPECT_STREQ(fField->Text(), "Dentist!");
	// Exactly one for one typed character, so setting the initial text has sent none to the
	// window.
	EXPECT_EQ(fWindow->Received(137).size(), 1u);
	EXPECT_TRUE(fWindow->Received(138).empty());
	test_key_down(fWindow, B_ENTER);
	test_key_up(fWindow, B_ENTER);
	test_process_events();
	EXPECT_EQ(fWindow->Received(138).size(), 1u);
}

TEST_F(TextControlTest, TheTextViewTakesOneByteLessThanTheLongestText)
{
	Make("Start", 6, "abc");
	// Five bytes fit, so "d" and "e" are taken and the other three characters are dropped.
	Type("defgh");
	EXPECT_STREQ(fField->Text(), "abcde");
}

TEST_F(TextControlTest, ChangedComparesWithTheSavedText)
{
	Make("Summary", 256, "Dentist");
	EXPECT_FALSE(fField->Changed());
	Type("s");
	EXPECT_TRUE(fField->Changed());
	// Edited back to the loaded text: no change.
	Backspace(1);
	EXPECT_STREQ(fField->Text(), "Dentist");
	EXPECT_FALSE(fField->Changed());
	// A text set from outside counts as a change until Update.
	fField->SetText("Doctor");
	EXPECT_TRUE(fField->Changed());
	fField->Update();
	EXPECT_FALSE(fField->Changed());
	EXPECT_STREQ(fField->SavedText(), "Doctor");
}

TEST_F(TextControlTest, RevertPutsTheSavedTextBackOnlyWhenChanged)
{
	Make("Summary", 256, "Dentist");
	// Counted beforehand, so that a needless SetText by Revert would show as one more modification
	// message.
	const size_t before = fWindow->Received(137).size();
	fField->Revert();
	test_process_events();
	EXPECT_STREQ(fField->Text(), "Dentist");
	EXPECT_EQ(fWindow->Received(137).size(), before);
	Type(" at 9");
	// Without a real change the Revert below would prove nothing, so the test stops here if there
	// is none.
	ASSERT_TRUE(fField->Changed());
	fField->Revert();
	EXPECT_STREQ(fField->Text(), "Dentist");
	EXPECT_FALSE(fField->Changed());
}

} // namespace

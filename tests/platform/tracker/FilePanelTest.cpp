// The open and save panels: what they send for a choice, answered by the
// test hook and through the real dialog (offscreen).
#include <gtest/gtest.h>

#include <string>

#include "BFilePanel.h"
#include "BMessage.h"
#include "BMessenger.h"
#include "BPath.h"
#include "BWindow.h"
#include "TestEnvironment.h"
#include "TrackerTestSupport.h"
#include "entry_ref.h"

using trackertest::App;
using trackertest::ClearReceived;
using trackertest::Received;
using trackertest::RunUntil;

namespace {

// Shared between a test and AnswerHook: the test fills sAnswer before Show, and the hook records
// its calls and the proposed name for checking afterwards.
file_panel_answer sAnswer;
int sHookCalls = 0;
std::string sSeenSaveText;

bool AnswerHook(BFilePanel* panel, file_panel_answer* answer)
{
	sHookCalls++;
	sSeenSaveText = panel->SaveText();
	*answer = sAnswer;
	return true;
}

// Gives an empty string when the ref has no path, so a comparison fails instead of reading a null
// pointer.
std::string PathOf(const entry_ref& ref)
{
	BPath path(&ref);
	return path.Path() ? path.Path() : "";
}

// Resets the file-wide hook state and the received messages before each test, since both outlive a
// single test, and supplies a folder with two files to choose from.
class FilePanelTest : public testing::Test {
protected:
	void SetUp() override
	{
		App();
		ClearReceived();
		sHookCalls = 0;
		sAnswer = file_panel_answer();
		fFolder = testenv::Home() + "/events";
		ASSERT_TRUE(testenv::WriteFile(fFolder + "/one", ""));
		ASSERT_TRUE(testenv::WriteFile(fFolder + "/two words", ""));
	}

	// The hook is set on the class, not on one panel, so it would otherwise still answer in the
	// later tests that need the real dialog.
	void TearDown() override { BFilePanel::SetTestHook(nullptr); }

	// Waits for the first message and checks it saves name into the folder.
	void ExpectSavedInFolder(uint32 what, const char* name)
	{
		// A failed ASSERT only leaves this helper. Callers wrap it in ASSERT_NO_FATAL_FAILURE so
		// that they stop too, before calling front() on an empty list.
		ASSERT_TRUE(RunUntil([]() { return !Received().empty(); }));
		const BMessage& message = Received().front();
		EXPECT_EQ(message.what, what);
		EXPECT_STREQ(message.GetString("name", ""), name);
		entry_ref directory;
		ASSERT_EQ(message.FindRef("directory", &directory), B_OK);
		EXPECT_EQ(PathOf(directory), fFolder);
	}

	std::string fFolder;
};

TEST_F(FilePanelTest, SavePanelSendsTheFolderAndTheName)
{
	BFilePanel::SetTestHook(AnswerHook);
	BMessenger target(App());
	// A message given to the panel serves as the template: what arrives keeps its code and its
	// "savetext" field and gains "directory" and "name".
	BMessage exportMessage('4exp');
	exportMessage.AddString("savetext", "BEGIN:VCALENDAR");
	BFilePanel panel(B_SAVE_PANEL, &target, nullptr, 0, false, &exportMessage);
	panel.SetPanelDirectory(fFolder.c_str());
	panel.SetSaveText("export.ics");
	// A full path is split for the reply: the folder goes into "directory" and "chosen name.ics"
	// into "name".
	sAnswer.paths = {fFolder + "/chosen name.ics"};
	panel.Show();
	EXPECT_EQ(sHookCalls, 1);
	EXPECT_EQ(sSeenSaveText, "export.ics");

	ASSERT_NO_FATAL_FAILURE(ExpectSavedInFolder('4exp', "chosen name.ics"));
	EXPECT_STREQ(Received().front().GetString("savetext", ""), "BEGIN:VCALENDAR");
}

TEST_F(FilePanelTest, SavePanelTakesANameInItsFolderAndTheDefaultMessage)
{
	BFilePanel::SetTestHook(AnswerHook);
	BMessenger target(App());
	BFilePanel panel(B_SAVE_PANEL, &target);
	entry_ref folder;
	ASSERT_EQ(get_ref_for_path(fFolder.c_str(), &folder), B_OK);
	panel.SetPanelDirectory(&folder);
	// A bare name is taken relative to the panel's folder, and without a template message the code
	// is B_SAVE_REQUESTED.
	sAnswer.paths = {"Dentist"};
	panel.Show();
	ASSERT_NO_FATAL_FAILURE(ExpectSavedInFolder(B_SAVE_REQUESTED, "Dentist"));
	entry_ref kept;
	panel.GetPanelDirectory(&kept);
	EXPECT_EQ(PathOf(kept), fFolder);
}

TEST_F(FilePanelTest, OpenPanelSendsTheChosenRefs)
{
	BFilePanel::SetTestHook(AnswerHook);
	BMessenger target(App());
	BFilePanel panel(B_OPEN_PANEL, &target);
	panel.SetPanelDirectory(fFolder.c_str());
	// Mixes a full path with a bare name; both must arrive as refs in the same folder, in this
	// order.
	sAnswer.paths = {fFolder + "/one", "two words"};
	panel.Show();
	ASSERT_TRUE(RunUntil([]() { return !Received().empty(); }));
	const BMessage& message = Received().front();
	EXPECT_EQ(message.what, uint32(B_REFS_RECEIVED));
	entry_ref ref;
	ASSERT_EQ(message.FindRef("refs", 0, &ref), B_OK);
	EXPECT_EQ(PathOf(ref), fFolder + "/one");
	ASSERT_EQ(message.FindRef("refs", 1, &ref), B_OK);
	EXPECT_EQ(PathOf(ref), fFolder + "/two words");
	// A third ref must be missing, so exactly the two choices were sent.
	EXPECT_NE(message.FindRef("refs", 2, &ref), B_OK);
}

TEST_F(FilePanelTest, CancelSendsNothing)
{
	BFilePanel::SetTestHook(AnswerHook);
	BMessenger target(App());
	BFilePanel panel(B_SAVE_PANEL, &target);
	sAnswer.cancel = true;
	panel.Show();
	EXPECT_EQ(sHookCalls, 1);
	// The wait has to run out here, because a cancelled panel must not send anything.
	EXPECT_FALSE(RunUntil([]() { return !Received().empty(); }, 300));
	EXPECT_FALSE(panel.IsShowing());
}

TEST_F(FilePanelTest, TheDialogItselfSendsTheChoiceAndHides)
{
	// No hook is set, so Show opens the real window and ChooseInDialog makes the choice in it.
	BMessenger target(App());
	BFilePanel panel(B_SAVE_PANEL, &target);
	panel.SetPanelDirectory(fFolder.c_str());
	panel.SetSaveText("proposed");
	EXPECT_FALSE(panel.IsShowing());
	panel.Show();
	EXPECT_TRUE(panel.IsShowing());
	ASSERT_NE(panel.Window(), nullptr);
	EXPECT_FALSE(panel.Window()->IsHidden());
	EXPECT_EQ(render_window_to_png(panel.Window(), "file-panel.png"), B_OK);

	ASSERT_EQ(panel.ChooseInDialog("typed name"), B_OK);
	ASSERT_NO_FATAL_FAILURE(ExpectSavedInFolder(B_SAVE_REQUESTED, "typed name"));
	EXPECT_FALSE(panel.IsShowing());
	EXPECT_TRUE(panel.Window()->IsHidden());
	// Once the choice has closed the dialog, another one is refused with B_NO_INIT.
	EXPECT_EQ(panel.ChooseInDialog("again"), B_NO_INIT);
}

TEST_F(FilePanelTest, TheOpenDialogSendsAnExistingFile)
{
	BMessenger target(App());
	BFilePanel panel(B_OPEN_PANEL, &target, nullptr, 0, false);
	panel.SetPanelDirectory(fFolder.c_str());
	panel.Show();
	// "two words" exists because SetUp wrote it; the open panel answers with a ref to the file,
	// not with a folder and a name.
	ASSERT_EQ(panel.ChooseInDialog("two words"), B_OK);
	ASSERT_TRUE(RunUntil([]() { return !Received().empty(); }));
	const BMessage& message = Received().front();
	EXPECT_EQ(message.what, uint32(B_REFS_RECEIVED));
	entry_ref ref;
	ASSERT_EQ(message.FindRef("refs", &ref), B_OK);
	EXPECT_EQ(PathOf(ref), fFolder + "/two words");
}

} // namespace

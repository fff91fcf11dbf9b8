/*
 * Sets up what the control tests share and cannot keep to one test: the single application object,
 * the label table and the settings file's date order. The last two outlast the test that changes
 * them, so they need setting back. Showing, closing and rendering run the pending events
 * themselves, so a caller can check results straight away.
 */
#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "BApplication.h"
#include "BFile.h"
#include "BView.h"
#include "InterfaceTesting.h"
#include "LabelTable.h"
#include "LxLabel.h"
#include "SharedSettings.h"

namespace controls_test {

void EnsureApplication()
{
	// The constructor sets be_app, so later calls find it and do nothing; a process may hold only
	// one BApplication.
	if (be_app == nullptr)
		new BApplication("application/x-vnd.agendo-editor-test");
}

RecordingWindow::RecordingWindow(BRect frame, const char* title)
	: BWindow(frame, title, B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS)
{
}

void RecordingWindow::MessageReceived(BMessage* message)
{
	// A copy is kept because the looper deletes its message after delivery.
	messages.push_back(*message);
	BWindow::MessageReceived(message);
}

std::vector<BMessage> RecordingWindow::Received(uint32 what) const
{
	std::vector<BMessage> found;
	for (const BMessage& message : messages)
		if (message.what == what)
			found.push_back(message);
	return found;
}

void ShowAndSettle(BWindow* window)
{
	window->Show();
	test_process_events();
}

void CloseWindow(BWindow* window)
{
	if (window == nullptr)
		return;
	// Quit() needs the lock and deletes the window, so no Unlock() follows and the caller's
	// pointer is dead.
	if (window->Lock())
		window->Quit();
	test_process_events();
}

void UseLanguage(const char* language)
{
	LxLabel* store = LxLabel::getLxLabel("Agendo");
	store->FillMirrorList(nullptr, true);
	store->FillDbStrList(nullptr, true);
	store->FillMirrorList(eLabel, false);
	std::string name(language);
	if (name == "de")
		store->LoadLangFile(AGENDO_DICTIONARIES "/Agendo.deDE");
	else if (name == "fr")
		store->LoadLangFile(AGENDO_DICTIONARIES "/Agendo.frFR");
}

void SetStoredDateOrder(int32 order)
{
	char path[1024];
	// A failed ASSERT leaves only this helper; the calling test runs on.
	ASSERT_TRUE(GetSettingsFile("Vigilo_settings", path, sizeof(path), true));
	BFile file(path, B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	ASSERT_EQ(file.WriteAttr("time_format", B_INT32_TYPE, 0, &order, sizeof(order)),
		ssize_t(sizeof(order)));
}

::testing::AssertionResult ColorsMatchExactly(rgb_color expected, rgb_color actual)
{
	if (expected.red == actual.red && expected.green == actual.green
		&& expected.blue == actual.blue && expected.alpha == actual.alpha)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure()
		<< "expected (" << int(expected.red) << ", " << int(expected.green) << ", "
		<< int(expected.blue) << ", " << int(expected.alpha) << ") but got ("
		<< int(actual.red) << ", " << int(actual.green) << ", " << int(actual.blue) << ", "
		<< int(actual.alpha) << ")";
}

std::string RenderToFile(BWindow* window, const std::string& name)
{
	std::filesystem::create_directories(AGENDO_TEST_OUTPUT_DIR);
	std::string path = std::string(AGENDO_TEST_OUTPUT_DIR) + "/" + name;
	test_process_events();
	// EXPECT is used because ASSERT cannot stand in a function that returns a value.
	EXPECT_TRUE(window->Lock());
	EXPECT_EQ(render_window_to_png(window, path.c_str()), B_OK);
	window->Unlock();
	return path;
}

} // namespace controls_test

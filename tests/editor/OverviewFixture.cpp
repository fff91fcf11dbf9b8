/*
 * Writes rule events to files and runs the overview page in a real window, so that tests can drive
 * it as the program would. Settings and events have to be in place before ShowOverviewWindow,
 * because the page reads them as it starts. The window it returns must go back to CloseWindow.
 */
#include "OverviewFixture.h"

#include <filesystem>

#include "BApplication.h"
#include "BFile.h"
#include "BWindow.h"
#include "EventFile.h"
#include "EventFixture.h"
#include "InterfaceTesting.h"
#include "LabelTable.h"
#include "LxLabel.h"
#include "SharedSettings.h"
#include "TEventOver.h"

std::string MakeRuleEvent(const std::string& name, const std::string& rule, int64 start,
	int64 end, const std::string& location)
{
	// An end of 0 means none was given, and the event then lasts one hour.
	std::string path = MakeEvent({.name = name, .alarm = "Rule", .start = start,
		.end = end != 0 ? end : start + 3600, .next = start});
	BFile file(path.c_str(), B_READ_WRITE);
	// The size includes the closing zero byte, which string attributes are stored with.
	file.WriteAttr(EVENT_ATTR_EXRULE, B_STRING_TYPE, 0, rule.c_str(), rule.size() + 1);
	if (!location.empty())
		file.WriteAttr(EVENT_ATTR_LOCATION, B_STRING_TYPE, 0, location.c_str(),
			location.size() + 1);
	return path;
}

void PrepareEditorSettings()
{
	char folder[1024];
	GetSettingsFolder(folder, sizeof(folder), true);
	LxLabel::getLxLabel("Agendo")->FillMirrorList(eLabel, true);
}

std::string OutputPath(const char* name)
{
	std::filesystem::create_directories(AGENDO_TEST_OUTPUT_DIR);
	return std::string(AGENDO_TEST_OUTPUT_DIR) + "/" + name;
}

BWindow* ShowOverviewWindow(TEventOver** page)
{
	// A window needs an application object, and a process can have only one, so the first call
	// creates it and later calls reuse it.
	if (be_app == nullptr)
		new BApplication("application/x-vnd.agendo-editor-test");
	BWindow* window = new BWindow(BRect(136, 70, 706, 346), "Overview", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	TEventOver* over = new TEventOver(window->Bounds(), "EventOver", nullptr);
	window->AddChild(over);
	window->Show();
	test_process_events();
	*page = over;
	return window;
}

void CloseWindow(BWindow* window)
{
	// Quit must be called on a locked window, and it destroys the window, so there is no Unlock
	// afterwards.
	if (window != nullptr && window->Lock())
		window->Quit();
	test_process_events();
}

/*
 * Turns event samples into files with attributes, shows them in a form window, and reads files
 * back through separate command line tools, so that results are checked independently of the form.
 * A case begins with PrepareFormCase, hands the path from WriteEvent to OpenForm, and ends with
 * EndFormCase. Alerts are collected in one list shared by the whole program: the hook set by
 * RecordAlerts fills it and TakeAlerts empties it. RunProgram starts the outside programs for both
 * ReadWithTools and Unchangeable.
 */
#include "FormTestSupport.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "BAlert.h"
#include "BFile.h"
#include "BMenu.h"
#include "BMenuField.h"
#include "BMenuItem.h"
#include "BMessage.h"
#include "BNodeInfo.h"
#include "BTextControl.h"
#include "BView.h"
#include "ControlsTestSupport.h"
#include "Datum.h"
#include "EventFile.h"
#include "InterfaceTesting.h"
#include "TEventView.h"
#include "TestEnvironment.h"
#include "entry_ref.h"

extern char** environ;

namespace form_test {

namespace {

std::vector<Alert> sAlerts;

// An unset text writes nothing, while an empty one writes a single zero byte, because the
// terminator is part of the attribute: "Work" takes 5 bytes. A failing ASSERT leaves only this
// helper, and WriteEvent goes on.
void WriteText(BFile& file, const char* name, const std::optional<std::string>& text)
{
	if (!text)
		return;
	ASSERT_EQ(file.WriteAttr(name, B_STRING_TYPE, 0, text->c_str(), text->size() + 1),
		ssize_t(text->size() + 1));
}

void WriteTime(BFile& file, const char* name, const std::optional<int64>& time)
{
	if (!time)
		return;
	// Times are stored in 4 bytes, so a sample must not lie beyond January 2038.
	int32 value = int32(*time);
	ASSERT_EQ(file.WriteAttr(name, B_TIME_TYPE, 0, &value, sizeof(value)),
		ssize_t(sizeof(value)));
}

} // namespace

std::string WriteEvent(const EventSample& event)
{
	std::string folder = event.folder.empty() ? testenv::Home() + "/events" : event.folder;
	std::filesystem::create_directories(folder);
	std::string path = folder + "/" + event.name;
	BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
	// ASSERT needs a function that returns nothing, so this can only note the failure and carry
	// on.
	EXPECT_EQ(file.InitCheck(), B_OK) << path;
	BNodeInfo info(&file);
	info.SetType(EVENT_MIME_TYPE);
	WriteText(file, EVENT_ATTR_SUMMARY, event.summary);
	WriteText(file, EVENT_ATTR_DESCRIPTION, event.description);
	WriteText(file, EVENT_ATTR_LOCATION, event.location);
	WriteText(file, EVENT_ATTR_CATEGORIE, event.categorie);
	WriteText(file, EVENT_ATTR_GROUP, event.group);
	WriteText(file, EVENT_ATTR_ALARM, event.alarm);
	WriteText(file, EVENT_ATTR_EXTD, event.extd);
	WriteText(file, EVENT_ATTR_EXRULE, event.rule);
	WriteText(file, EVENT_ATTR_WARN, event.warn);
	WriteTime(file, EVENT_ATTR_TSTART, event.start);
	WriteTime(file, EVENT_ATTR_TEND, event.end);
	WriteTime(file, EVENT_ATTR_NEXTA, event.next);
	return path;
}

void ResetEvents()
{
	testenv::RemoveTree(testenv::Home() + "/events");
	testenv::RemoveTree(testenv::Root() + "/elsewhere");
}

entry_ref RefOf(const std::string& path)
{
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
	return ref;
}

// Runs the program with its standard output on a pipe and collects that output to its end;
// standard error is not caught. The list must not be empty, as its first entry is the program,
// looked up in PATH when it has no slash.
std::string RunProgram(const std::vector<std::string>& arguments, int* exitCode)
{
	int pipeFds[2];
	if (pipe(pipeFds) != 0)
		return std::string();
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
	posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	// The argument list of a new process must end with a null pointer.
	argv.push_back(nullptr);
	pid_t child = -1;
	int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// The parent has to close its writing end before it reads. While that end is open, read never
	// reports the end of the output and the loop would hang.
	close(pipeFds[1]);
	std::string output;
	char buffer[4096];
	ssize_t got;
	// The output is read before waiting for the child: a child with more output than the pipe
	// holds would block, and waiting first would then never end.
	while ((got = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
		output.append(buffer, size_t(got));
	close(pipeFds[0]);
	int status = -1;
	if (spawned == 0)
		waitpid(child, &status, 0);
	// A program that could not be started or was ended by a signal gives -1, which no normal exit
	// can give.
	if (exitCode != nullptr)
		*exitCode = spawned == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return output;
}

std::map<std::string, ToolAttr> ReadWithTools(const std::string& path)
{
	std::map<std::string, ToolAttr> attributes;
	std::string bin = testenv::BinDir();
	int exitCode = -1;
	std::istringstream lines(RunProgram({bin + "/listattr", path}, &exitCode));
	EXPECT_EQ(exitCode, 0) << "listattr " << path;
	std::string line;
	while (std::getline(lines, line)) {
		std::istringstream fields(line);
		ToolAttr attribute;
		std::string name;
		fields >> attribute.type >> attribute.size;
		// The name is the rest of the line after type and size, so attribute names with blanks in
		// them stay whole.
		std::getline(fields >> std::ws, name);
		// RunProgram appends by length, so zero bytes in a value, such as the terminator WriteText
		// stores, are kept.
		attribute.bytes = RunProgram({bin + "/catattr", "-r", name, path}, &exitCode);
		EXPECT_EQ(exitCode, 0) << "catattr " << name;
		attributes[name] = attribute;
	}
	return attributes;
}

FormWindow::FormWindow(const std::string& path, BRect frame)
	:
	BWindow(frame, "New Event", B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
	fForm(nullptr)
{
	entry_ref ref;
	// An empty path, or one for which no ref can be made, opens the form without a file, as for a
	// new event.
	bool hasRef = !path.empty() && get_ref_for_path(path.c_str(), &ref) == B_OK;
	BRect bounds = Bounds();
	fForm = new TEventView(bounds, "EventView", hasRef ? &ref : nullptr);
	// From here the window owns the form and deletes it with itself; fForm is only a shortcut to
	// it.
	AddChild(fForm);
}

void FormWindow::MessageReceived(BMessage* message)
{
	// The commands listed first go to the form unchanged. The two that add a group or category
	// carry their text in the message and leave the field alone when it is missing.
	switch (message->what) {
		case FORM_SAVE:
		case FORM_REVERT:
		case FORM_SELECT_ALL:
		case FORM_ALARM:
		case FORM_RULE:
		case B_SIMPLE_DATA:
		case FORM_MAIL:
		case FORM_EXPORT:
		case FORM_DATE_SET:
		case FORM_END_TO_START:
		case FORM_RULE_NOTE:
		case FORM_DATE_ORDER_0:
		case FORM_DATE_ORDER_1:
		case FORM_DATE_ORDER_2:
			fForm->MessageReceived(message);
			break;
		case FORM_ADD_GROUP: {
			const char* text = nullptr;
			if (message->FindString("group", &text) == B_OK)
				fForm->SetField(FORM_GROUP, text, false);
			break;
		}
		case FORM_ADD_CATEGORIE: {
			const char* text = nullptr;
			if (message->FindString("categorie", &text) == B_OK)
				fForm->SetField(FORM_CATEGORIE, text, false);
			break;
		}
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

FormWindow* OpenForm(const std::string& path)
{
	// A BWindow needs a running application, so this has to come before the window is made.
	controls_test::EnsureApplication();
	FormWindow* window = new FormWindow(path);
	controls_test::ShowAndSettle(window);
	return window;
}

void CloseForm(FormWindow* window)
{
	controls_test::CloseWindow(window);
}

BPoint PointIn(BView* view, BPoint where)
{
	// Going through the screen works for a view nested at any depth, where ConvertToParent would
	// climb only one level.
	BPoint point = view->ConvertToScreen(where);
	return view->Window()->ConvertFromScreen(point);
}

BPoint CenterOf(BView* view)
{
	BRect bounds = view->Bounds();
	return PointIn(view, BPoint((bounds.left + bounds.right) / 2,
		(bounds.top + bounds.bottom) / 2));
}

void PickFromMenuField(BWindow* window, BMenuField* field, int32 index)
{
	ASSERT_NE(field, nullptr);
	ASSERT_TRUE(window->Lock());
	BMenuItem* item = field->Menu()->ItemAt(index);
	// The lock is given back before the item is checked, because a failing ASSERT returns at once
	// and would leave the window locked.
	window->Unlock();
	ASSERT_NE(item, nullptr) << "no item " << index;
	// The item is triggered directly, without opening the menu, and its message is handled in the
	// event processing below.
	item->_Triggered();
	test_process_events();
}

void RecordAlerts()
{
	sAlerts.clear();
	// The hook answers each alert with 0, the index of the first button, whose label it records.
	// Null texts become empty ones, since a std::string must not be made from null.
	set_alert_test_hook([](const char* title, const char* text, const char* buttons[3]) {
		sAlerts.push_back({title != nullptr ? title : "", text != nullptr ? text : "",
			buttons[0] != nullptr ? buttons[0] : ""});
		return int32(0);
	});
}

void PrepareFormCase(const char* language)
{
	controls_test::EnsureApplication();
	controls_test::UseLanguage(language);
	ResetEvents();
	RecordAlerts();
	// The date order is static and shared by all forms, so a case that changed it would otherwise
	// affect the next.
	Datum::fDFormat = 0;
}

void EndFormCase(FormWindow*& window)
{
	CloseForm(window);
	// The caller's own pointer is cleared, so a closed window cannot be used again through it.
	window = nullptr;
	set_alert_test_hook({});
}

int64 At(int year, int month, int day, int hour, int minute)
{
	return LocalTime(year, month, day, hour, minute);
}

int64 Now()
{
	return LocalTime(2026, 3, 10, 10, 0);
}

std::vector<Alert> TakeAlerts()
{
	// Pending events are processed first, so that alerts they raise are part of the result. The
	// swap then leaves the list empty for the next call.
	test_process_events();
	std::vector<Alert> alerts;
	alerts.swap(sAlerts);
	return alerts;
}

Unchangeable::Unchangeable(const std::string& path)
	:
	fPath(path),
	fActive(false),
	fImmutable(false),
	fMode(0)
{
	int exitCode = -1;
	// Setting the immutable flag needs rights and a file system that supports it; the exit code
	// tells whether it worked.
	RunProgram({"chattr", "+i", fPath}, &exitCode);
	fActive = exitCode == 0;
	fImmutable = fActive;
	// Without the flag the write bits do for a user other than root.
	struct stat st;
	// Root may write whatever the write bits say, so the fallback is tried only for other users. A
	// mode of 0644 becomes 0444, and the old bits are kept for the destructor.
	if (!fActive && geteuid() != 0 && stat(fPath.c_str(), &st) == 0) {
		fMode = st.st_mode & 07777;
		fActive = chmod(fPath.c_str(), fMode & ~0222) == 0;
	}
}

Unchangeable::~Unchangeable()
{
	// Undoes whichever way was used. The flag must go before the file can be changed or deleted
	// again, for instance by ResetEvents.
	if (fImmutable)
		RunProgram({"chattr", "-i", fPath});
	else if (fActive)
		chmod(fPath.c_str(), fMode);
}

} // namespace form_test

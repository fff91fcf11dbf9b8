/*
 * Starts the editor and turns arguments, file references and messages into event windows.
 * Arguments and references both end as paths in _OpenPaths, which activates the window already
 * showing a file or opens a new one. If the event indexes are missing, a thread makes them, and
 * APP_INDEXES_READY then triggers the type registration and the start-up check that were held
 * back. fWindowFrame holds the place of the next window and moves on with each one opened.
 */
#include "TEventApp.h"

#include <cstdio>
#include <cstring>

#include "AlarmScan.h"
#include "BAlert.h"
#include "BDirectory.h"
#include "BEntry.h"
#include "BFile.h"
#include "BMessage.h"
#include "BPath.h"
#include "BScreen.h"
#include "BString.h"
#include "BWindow.h"
#include "Diagnostics.h"
#include "EventFile.h"
#include "EventQueries.h"
#include "EventType.h"
#include "FindDirectory.h"
#include "FixInUserBootscript.h"
#include "LabelTable.h"
#include "LxLabel.h"
#include "MailAndLinks.h"
#include "SharedSettings.h"
#include "SharedWindows.h"
#include "TEventView.h"
#include "TEventWindow.h"
#include "WatcherState.h"
#include "entry_ref.h"

namespace {

const BRect kFirstFrame(136, 70, 706, 346);

struct ArgumentName {
	const char* attribute;
	int32 field;
};

const ArgumentName kArguments[] = {
	{EVENT_ATTR_SUMMARY, FORM_SUMMARY},
	{EVENT_ATTR_DESCRIPTION, FORM_DESCRIPTION},
	{EVENT_ATTR_GROUP, FORM_GROUP},
};

} // namespace

// Returns the form field an argument names, or -1, in which case value is not touched. The value
// is the text after the first blank, or empty without a blank; it points into the argument and
// lives no longer than that.
int32 ArgumentField(const char* argument, const char** value)
{
	if (argument == nullptr)
		return -1;
	for (const ArgumentName& name : kArguments) {
		// Only the beginning is compared, so an attribute name that is the start of another would
		// have to stand after it in the table.
		if (strncmp(argument, name.attribute, strlen(name.attribute)) != 0)
			continue;
		const char* blank = strchr(argument, ' ');
		*value = blank != nullptr ? blank + 1 : "";
		return name.field;
	}
	return -1;
}

TEventApp::TEventApp()
	:
	BApplication(EDITOR_SIGNATURE),
	fWindowOpened(false),
	fWindowFrame(kFirstFrame),
	fSettingsFile(nullptr),
	fInfoWindow(nullptr),
	fIndexesPending(false),
	fCheckDone(false)
{
	LxLabel::getLxLabel("Agendo")->FillMirrorList(eLabel, true);
	FixInUserBootscript(true, false, false);

	char folder[B_PATH_NAME_LENGTH];
	BPath settings;
	// The path is not used; the call is there for its create flag, which makes the user's settings
	// directory if needed.
	find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true);
	if (!GetSettingsFolder(folder, sizeof(folder), false)
		|| BDirectory(folder).InitCheck() != B_OK) {
		diagnostic("settings folder missing, making it\n");
		GetSettingsFolder(folder, sizeof(folder), true);
	}
	BDirectory dir(folder);
	BEntry existing(&dir, EDITOR_SETTINGS_NAME);
	if (existing.Exists()) {
		fSettingsFile = new BFile(&existing, B_READ_WRITE);
		// The settings file starts with two floats, the left and top of the window. A corner that
		// was not read in full or lies off the present screen is ignored, and kFirstFrame stays.
		float corner[2] = {0, 0};
		if (fSettingsFile->InitCheck() == B_OK
			&& fSettingsFile->ReadAt(0, corner, sizeof(corner)) == ssize_t(sizeof(corner))) {
			const BRect screen = BScreen().Frame();
			if (screen.Contains(BPoint(corner[0], corner[1])))
				fWindowFrame.OffsetTo(corner[0], corner[1]);
		}
	} else {
		fSettingsFile = new BFile;
		if (dir.CreateFile(EDITOR_SETTINGS_NAME, fSettingsFile, false) != B_OK) {
			delete fSettingsFile;
			fSettingsFile = nullptr;
		}
		// A missing settings file counts as a first start, so the saved queries are made here and
		// not on later starts that find the file.
		CreateSavedQueries();
	}

	// A first start fills six new indexes by walks of the home folder; they
	// run beside the first window instead of before it.
	if (EventIndexesExist())
		RegisterEventType();
	else {
		fIndexesPending = true;
		BMessenger app(this);
		// The thread captures a messenger and no members; the application's state is changed in
		// its own message loop when the answer arrives.
		fIndexThread = std::thread([app]() {
			CreateEventIndexes();
			// The start-up check must see the events already there.
			WaitForEventIndexFills();
			app.SendMessage(APP_INDEXES_READY);
		});
	}
}

TEventApp::~TEventApp()
{
	// Destroying a std::thread that is still joinable ends the program, so leaving waits for the
	// index walks.
	if (fIndexThread.joinable())
		fIndexThread.join();
	CloseAInfoWindow();
	delete fSettingsFile;
}

void TEventApp::WaitForIndexes()
{
	// After this the thread is no longer joinable; the handler of APP_INDEXES_READY tests for that
	// and does not join twice.
	if (fIndexThread.joinable())
		fIndexThread.join();
}

void TEventApp::_StartUpCheck()
{
	// Both ReadyToRun and APP_INDEXES_READY may get here, in either order; the flag lets the check
	// run once.
	if (fCheckDone)
		return;
	fCheckDone = true;
	CheckWatcherShutDown();
}

void TEventApp::ReadyToRun()
{
	if (!fIndexesPending)
		_StartUpCheck();
	// Arguments and references given at launch are handled before ReadyToRun, so the empty window
	// appears only when they opened none.
	if (!fWindowOpened)
		NewWindow(nullptr);
}

void TEventApp::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message != nullptr && message->what == B_ARGV_RECEIVED
		&& (handler == nullptr || handler == this)) {
		const char* cwd = nullptr;
		// ArgvReceived gets no working folder, so it is kept here for the length of the dispatch
		// and cleared afterwards.
		fArgvFolder = message->FindString("cwd", &cwd) == B_OK && cwd != nullptr ? cwd : "";
		BApplication::DispatchMessage(message, handler);
		fArgvFolder.clear();
		return;
	}
	BApplication::DispatchMessage(message, handler);
}

void TEventApp::ArgvReceived(int32 argc, char** argv)
{
	TEventWindow* window = nullptr;
	std::vector<std::string> paths;
	for (int32 i = 1; i < argc; i++) {
		const char* value = nullptr;
		const int32 field = ArgumentField(argv[i], &value);
		if (field >= 0) {
			// All field arguments of one call fill the same new window, made at the first of them.
			if (window == nullptr)
				window = NewWindow(nullptr);
			// The window runs in its own thread, so its fields may be set only under its lock.
			if (window != nullptr && window->Lock()) {
				window->SetField(field, value);
				window->Unlock();
			}
			continue;
		}
		if (argv[i] == nullptr || argv[i][0] == '\0' || strncmp(argv[i], "EVENT:", 6) == 0)
			continue;
		std::string path(argv[i]);
		// With the folder "/boot/home", "notes/a" becomes "/boot/home/notes/a"; without a known
		// folder the path stays relative.
		if (path[0] != '/' && !fArgvFolder.empty())
			path = fArgvFolder + "/" + path;
		paths.push_back(path);
	}
	_OpenPaths(paths);
}

void TEventApp::_OpenPaths(const std::vector<std::string>& paths)
{
	BString failed;
	for (const std::string& path : paths) {
		// The true follows symbolic links, so a link and its file lead to the same window.
		BEntry entry(path.c_str(), true);
		entry_ref ref;
		BFile file;
		// Opening the file is only a test that it can be read; it is closed again before a window
		// is made.
		if (entry.InitCheck() != B_OK || !entry.Exists() || entry.GetRef(&ref) != B_OK
			|| file.SetTo(&ref, B_READ_ONLY) != B_OK) {
			fprintf(stderr, "Agendo: cannot open '%s'\n", path.c_str());
			failed << "\n" << path.c_str();
			continue;
		}
		file.Unset();
		if (TEventWindow* open = FindWindow(ref)) {
			open->Activate();
			continue;
		}
		NewWindow(&ref);
	}
	// Failures are gathered into a single alert, and one bad path does not keep the others from
	// opening.
	if (failed.Length() > 0) {
		BString text("Cannot open:");
		text << failed;
		AnyAlert(text.String(), "OK");
	}
}

void TEventApp::RefsReceived(BMessage* message)
{
	std::vector<std::string> paths;
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		BPath path(&ref);
		if (path.InitCheck() == B_OK)
			paths.push_back(path.Path());
		else
			paths.push_back(ref.name != nullptr ? ref.name : "");
	}
	_OpenPaths(paths);
}

TEventWindow* TEventApp::NewWindow(entry_ref* ref)
{
	TEventWindow* window = new TEventWindow(fWindowFrame, getLabel(1), ref);
	window->Show();
	if (!fWindowOpened)
		diagnostic("first window shown\n");
	fWindowOpened = true;

	// Windows cascade by 20. On a screen 800 wide, starting from kFirstFrame, the fifth shift puts
	// the right edge at 806, past 799, so the left goes back to 6 while the top stays at 170.
	fWindowFrame.OffsetBy(20, 20);
	const BRect screen = BScreen().Frame();
	if (fWindowFrame.bottom > screen.bottom)
		fWindowFrame.OffsetTo(fWindowFrame.left, 25);
	if (fWindowFrame.right > screen.right)
		fWindowFrame.OffsetTo(6, fWindowFrame.top);
	return window;
}

TEventWindow* TEventApp::FindWindow(const entry_ref& ref)
{
	for (int32 i = 0; i < CountWindows(); i++) {
		// The list also holds windows of other kinds, such as the about window; the cast and the
		// view name sort them out.
		TEventWindow* window = dynamic_cast<TEventWindow*>(WindowAt(i));
		if (window == nullptr || window->FindView("EventView") == nullptr)
			continue;
		// A window for a new event has no reference yet and never matches.
		if (window->Ref() != nullptr && *window->Ref() == ref)
			return window;
	}
	return nullptr;
}

void TEventApp::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case WIN_NEW_EVENT:
			NewWindow(nullptr);
			break;
		case 'EAIL': {
			const char* mailing = nullptr;
			if (message->FindString("fMailing", &mailing) != B_OK) {
				AnyAlert("", "bad source !");
				break;
			}
			const char* subject = nullptr;
			if (message->FindString("fSubject", &subject) != B_OK)
				subject = "";
			OpenMailing(mailing, subject, true);
			break;
		}
		case 'IURL': {
			const char* text = nullptr;
			if (message->FindString("fDesc", &text) != B_OK) {
				AnyAlert("", "bad source !");
				break;
			}
			OpenThisUrl(text, false);
			break;
		}
		case 'LINK':
			OpenQuery(1, nullptr);
			break;
		case APP_INDEXES_READY:
			// The thread sends this message as its last act, so the join hardly waits.
			if (fIndexThread.joinable())
				fIndexThread.join();
			fIndexesPending = false;
			diagnostic("indexes ready\n");
			RegisterEventType();
			_StartUpCheck();
			break;
		case 'ERul':
		case '2RUL':
		case 'ESaV':
		case 'TDNT':
		case 'RFID':
			// 'ERul' and 'TDNT' are codes the date picker also uses; here these messages are
			// logged and have no other effect.
			diagnostic("application: '%.4s'\n", (const char*)&message->what);
			break;
		// Swallowed so that they do not reach the base class.
		case 'BRAW':
		case 'TICK':
		case 'lxCL':
			break;
		default:
			BApplication::MessageReceived(message);
			break;
	}
}

void TEventApp::AboutRequested()
{
	fInfoWindow = ShowAboutWindow(0);
}

void TEventApp::CloseAInfoWindow()
{
	for (int32 i = 0; i < CountWindows(); i++) {
		BWindow* window = WindowAt(i);
		// fInfoWindow is used only while a window with the about title is still in the list,
		// because the user may have closed it and left the pointer stale.
		if (window != nullptr && window->Title() != nullptr
			&& strstr(window->Title(), ABOUT_WINDOW_NAME) != nullptr && fInfoWindow != nullptr) {
			// Quit must be called with the lock held and destroys the window, so no Unlock
			// follows.
			if (fInfoWindow->Lock())
				fInfoWindow->Quit();
			fInfoWindow = nullptr;
			return;
		}
	}
}

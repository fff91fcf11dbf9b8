// The editor's application and its windows in one process: the first start
// and later ones, the command line, files opened once, the cascade, the
// menus and their commands, saving through the panel, the question before
// closing, and the overview in the window's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AlarmScan.h"
#include "BAlert.h"
#include "BApplication.h"
#include "BEntry.h"
#include "BFile.h"
#include "BFilePanel.h"
#include "BMenuBar.h"
#include "BMenuItem.h"
#include "BNodeInfo.h"
#include "BPath.h"
#include "BScreen.h"
#include "BTextView.h"
#include "Datum.h"
#include "EventFile.h"
#include "EventFixture.h"
#include "EventQueries.h"
#include "EventType.h"
#include "InterfaceTesting.h"
#include "LabelTable.h"
#include "LanguageSettings.h"
#include "LxLangMenu.h"
#include "OverviewFixture.h"
#include "SharedSettings.h"
#include "TEventApp.h"
#include "TEventOver.h"
#include "TEventView.h"
#include "TEventWindow.h"
#include "WatcherState.h"
#include "TTextControl.h"
#include "TestEnvironment.h"
#include "entry_ref.h"

namespace {

// Runs the editor's application object inside the test process and checks what it leaves behind in
// its windows, settings files and event attributes. The fixture resets the fixture folders, and a
// test then calls the application's entry points directly or posts commands to a window through a
// BMessenger. Posted commands take effect in test_process_events, so results are read after it,
// with the window locked around direct access. Alerts and file panels are answered by installed
// hooks, which must be in place before the step that raises them and gone before the variables
// they capture end.
std::string SettingsPath(const char* name)
{
	char path[1024];
	GetSettingsFile(name, path, sizeof(path), true);
	return path;
}

// Collects by dynamic_cast, so windows of other classes in the application are not counted. The
// result is a snapshot: TearDown walks it while quitting windows, which would upset a loop running
// over the application's own list. Without an application it is empty, so it can be called before
// one is started.
std::vector<TEventWindow*> EventWindows()
{
	std::vector<TEventWindow*> windows;
	if (be_app == nullptr)
		return windows;
	for (int32 i = 0; i < be_app->CountWindows(); i++)
		if (TEventWindow* w = dynamic_cast<TEventWindow*>(be_app->WindowAt(i)))
			windows.push_back(w);
	return windows;
}

// Puts one "refs" entry per path into a single message, in the order given, so a test can call
// RefsReceived directly instead of going through the message queue.
BMessage RefsMessage(const std::vector<std::string>& paths)
{
	BMessage refs(B_REFS_RECEIVED);
	for (const std::string& path : paths) {
		entry_ref ref;
		BEntry(path.c_str()).GetRef(&ref);
		refs.AddRef("refs", &ref);
	}
	return refs;
}

// Answers every alert with a fixed button and keeps what they said.
struct AlertAnswers {
	// The hook captures this object's address, so the object must stay in place for as long as
	// alerts can come. The answer is the index of the button, counted from 0. A second object
	// takes over the hook from the first, and the destructor clears the hook instead of restoring
	// the earlier one.
	explicit AlertAnswers(int32 answer = 0)
	{
		set_alert_test_hook([this, answer](const char* title, const char* text,
								const char* buttons[3]) {
			// Text and first button are joined with a bar, so one search can check both: "no
			// Event-Daemon running|darn" matches the end of the text and the button together. A
			// null text or label becomes empty, so an alert with only a first button "bad source
			// !" is kept as "|bad source !".
			seen.push_back(std::string(text != nullptr ? text : "") + "|"
				+ (buttons[0] != nullptr ? buttons[0] : ""));
			return answer;
		});
	}
	~AlertAnswers() { set_alert_test_hook(nullptr); }
	// Matches any part of a kept entry, so a caller can look for just a file's path or for the end
	// of a text with its button. An exact comparison goes through the seen list itself.
	bool Saw(const std::string& part) const
	{
		for (const std::string& s : seen)
			if (s.find(part) != std::string::npos)
				return true;
		return false;
	}
	std::vector<std::string> seen;
};

class EditorAppTest : public testing::Test {
protected:
	void SetUp() override { ResetFixtureFolders(); }
	// Quit needs the window's lock and ends the window along with it, so there is no Unlock here.
	// QuitRequested is not asked first, so unsaved changes left by a test raise no question. The
	// application goes last, after the windows and their remaining events.
	void TearDown() override
	{
		for (TEventWindow* window : EventWindows())
			if (window->Lock())
				window->Quit();
		test_process_events();
		delete fApp;
	}
	// Waiting for the indexes is not enough: the follow-up work hangs on APP_INDEXES_READY, so
	// that message is handed over by hand. ReadyToRun is not called, which means no window is open
	// afterwards and a test can count from zero.
	void Start()
	{
		fApp = new TEventApp;
		fApp->WaitForIndexes();
		BMessage ready(APP_INDEXES_READY);
		fApp->MessageReceived(&ready);
	}
	// Null stands for no window as well as for several, so a check against null also proves that
	// exactly one is open.
	TEventWindow* Only()
	{
		std::vector<TEventWindow*> windows = EventWindows();
		return windows.size() == 1 ? windows[0] : nullptr;
	}

	// The file handed over as Tracker hands it; the one window then open.
	TEventWindow* OpenAsFromTracker(const std::string& path)
	{
		BMessage refs = RefsMessage({path});
		fApp->RefsReceived(&refs);
		return Only();
	}

	// Owned by the fixture and deleted in TearDown. It stays null in a test that makes and deletes
	// its own application, and deleting null does nothing.
	TEventApp* fApp = nullptr;
};

TEST_F(EditorAppTest, TheFirstStartMakesSettingsQueriesIndexesAndTheType)
{
	AlertAnswers alerts;
	Start();
	EXPECT_TRUE(std::filesystem::exists(SettingsPath(EDITOR_SETTINGS_NAME)));
	for (const char* name : {"Ev_Rule", "Ev_Aktiv", "Ev_Idle", "Ev_Warn", "Ev_Url", "Ev_Mail"})
		EXPECT_TRUE(std::filesystem::exists(SettingsPath(name))) << name;
	// Settings, queries and indexes are checked before ReadyToRun, so they have to come from the
	// start itself and not from opening the first window.
	EXPECT_TRUE(EventIndexesExist());
	fApp->ReadyToRun();
	test_process_events();
	TEventWindow* window = Only();
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "New Event");
	// With no place stored yet, the first window takes the default corner 136, 70, the same one
	// used when a stored place is off the screen.
	EXPECT_FLOAT_EQ(window->Frame().left, 136);
	EXPECT_FLOAT_EQ(window->Frame().top, 70);
	EXPECT_NE(window->FindView("EventView"), nullptr);
	window->Unlock();
	// No watcher in the tray: the window says so.
	EXPECT_TRUE(alerts.Saw("no Event-Daemon running|darn"));
}

TEST_F(EditorAppTest, AStoredPlaceIsUsedOnlyWhenOnTheScreen)
{
	struct Case {
		float x, y;
		float wantX, wantY;
	};
	const BRect screen = BScreen().Frame();
	// The first corner is on the screen and is taken as it is. The second lies 2000 beyond the
	// right and bottom edges, whatever the screen's size, and so falls back to 136, 70.
	const Case cases[] = {{300, 200, 300, 200}, {screen.right + 2000, screen.bottom + 2000, 136, 70}};
	for (const Case& c : cases) {
		{
			// The file holds the corner as two raw floats, left then top. The inner block closes
			// the stream, so the bytes are written out before the application below reads them.
			std::ofstream out(SettingsPath(EDITOR_SETTINGS_NAME), std::ios::binary);
			float corner[2] = {c.x, c.y};
			out.write(reinterpret_cast<const char*>(corner), sizeof(corner));
		}
		// Each case needs an application of its own, started after the file was written. No window
		// is opened, so repeated calls of NextWindowFrame give the same frame and the cascade does
		// not move on.
		TEventApp* app = new TEventApp;
		EXPECT_FLOAT_EQ(app->NextWindowFrame().left, c.wantX) << c.x;
		EXPECT_FLOAT_EQ(app->NextWindowFrame().top, c.wantY) << c.y;
		EXPECT_FLOAT_EQ(app->NextWindowFrame().Width(), 570);
		EXPECT_FLOAT_EQ(app->NextWindowFrame().Height(), 276);
		delete app;
	}
}

TEST_F(EditorAppTest, TheCommandLineFillsOneNewWindow)
{
	AlertAnswers alerts;
	Start();
	const char* argv[] = {"Agendo", "EVENT:Summary Team lunch", "EVENT:Group Office",
		"EVENT:Other ignored", nullptr};
	// The count is 4 and leaves out the closing null. The three EVENT arguments share one window,
	// and the one with an unknown name neither fills a field nor opens a window of its own.
	fApp->ArgvReceived(4, const_cast<char**>(argv));
	test_process_events();
	TEventWindow* window = Only();
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Form()->GetField(FORM_SUMMARY), "Team lunch");
	EXPECT_STREQ(window->Form()->GetField(FORM_GROUP), "Office");
	window->Unlock();
	// ReadyToRun opens no second window.
	fApp->ReadyToRun();
	EXPECT_EQ(EventWindows().size(), 1u);
}

TEST_F(EditorAppTest, ArgumentFieldsCompareTheAttributeNameOnly)
{
	const char* value = nullptr;
	// The return value is the form field, and the value pointer is set to the text behind the
	// space that ends the name.
	EXPECT_EQ(ArgumentField("EVENT:Summary Lunch", &value), FORM_SUMMARY);
	EXPECT_STREQ(value, "Lunch");
	// Only as many characters as the attribute name has are compared, so "SummaryX" still counts
	// as Summary. The value starts after the first space, which skips the extra letter and keeps
	// "two words" whole.
	EXPECT_EQ(ArgumentField("EVENT:SummaryX two words", &value), FORM_SUMMARY);
	EXPECT_STREQ(value, "two words");
	// Without a space there is no value, and the pointer is set to an empty string rather than
	// null, so a caller can use it directly.
	EXPECT_EQ(ArgumentField("EVENT:Description", &value), FORM_DESCRIPTION);
	EXPECT_STREQ(value, "");
	// Exactly one space is taken as the separator. The second one belongs to the value, which
	// therefore comes out as " Office".
	EXPECT_EQ(ArgumentField("EVENT:Group  Office", &value), FORM_GROUP);
	EXPECT_STREQ(value, " Office");
	// Location is a field of the form but is not accepted as an argument, so it gives -1 just as a
	// plain file name does.
	EXPECT_EQ(ArgumentField("EVENT:Location Hall", &value), -1);
	EXPECT_EQ(ArgumentField("notes.txt", &value), -1);
}

TEST_F(EditorAppTest, FilesOnTheCommandLineOpenAndMissingOnesAreReported)
{
	AlertAnswers alerts;
	Start();
	const std::string event = MakeEvent({.name = "Dentist", .alarm = "PT15M",
		.start = LocalTime(2027, 3, 1, 9)});
	const std::string missing = testenv::Home() + "/events/Nowhere";
	// The missing file comes first on purpose: the window for the second one shows that a failure
	// does not end the run through the arguments.
	const char* argv[] = {"Agendo", missing.c_str(), event.c_str(), nullptr};
	// Standard error is captured only around the call, and the capture ends before the checks. The
	// missing path has to turn up both there and in an alert.
	testing::internal::CaptureStderr();
	fApp->ArgvReceived(3, const_cast<char**>(argv));
	const std::string err = testing::internal::GetCapturedStderr();
	test_process_events();
	EXPECT_NE(err.find(missing), std::string::npos) << err;
	EXPECT_TRUE(alerts.Saw(missing));
	TEventWindow* window = Only();
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "Dentist");
	window->Unlock();
}

TEST_F(EditorAppTest, TheSameFileTwiceKeepsOneWindow)
{
	AlertAnswers alerts;
	Start();
	const std::string event = MakeEvent({.name = "Dentist", .alarm = "PT15M",
		.start = LocalTime(2027, 3, 1, 9)});
	// The same message is delivered twice in a row, without events handled in between, so the
	// first window must already be findable by its file when the second request comes.
	BMessage refs = RefsMessage({event});
	fApp->RefsReceived(&refs);
	fApp->RefsReceived(&refs);
	test_process_events();
	EXPECT_EQ(EventWindows().size(), 1u);
	entry_ref ref;
	BEntry(event.c_str()).GetRef(&ref);
	ASSERT_NE(fApp->FindWindow(ref), nullptr);
	// A file just opened has nothing to save.
	TEventWindow* window = fApp->FindWindow(ref);
	ASSERT_TRUE(window->Lock());
	// Loading writes into the fields too, and that must not count as a change, or closing an
	// untouched event would ask about saving.
	EXPECT_FALSE(window->Form()->CheckSave());
	window->Unlock();
}

TEST_F(EditorAppTest, WindowsCascadeAndStartAgainAtTheTop)
{
	AlertAnswers alerts;
	Start();
	const BRect screen = BScreen().Frame();
	float lastTop = -1;
	bool wrapped = false;
	for (int i = 0; i < 30; i++) {
		// The frame is asked for before the window is made, as NewWindow uses it up and moves the
		// cascade on. The new window must then stand exactly there.
		const BRect next = fApp->NextWindowFrame();
		TEventWindow* window = fApp->NewWindow(nullptr);
		ASSERT_TRUE(window->Lock());
		EXPECT_FLOAT_EQ(window->Frame().left, next.left);
		EXPECT_FLOAT_EQ(window->Frame().top, next.top);
		window->Unlock();
		// A top of 25 is the mark of a fresh start at the top. The first window is left out since
		// it has none before it to be compared with.
		if (i > 0 && next.top == 25)
			wrapped = true;
		// Apart from a fresh start, each window lies 20 below the last: 70, 90, 110 and so on.
		if (i > 0 && next.top != 25 && lastTop >= 0) {
			EXPECT_FLOAT_EQ(next.top, lastTop + 20);
		}
		lastTop = next.top;
		// The next window must end within the screen. The one exception is a screen too low even
		// for the topmost place, where the bottom may reach 25 + 276 = 301.
		EXPECT_LE(fApp->NextWindowFrame().bottom, std::max(screen.bottom, 25.0f + 276));
	}
	// Starting at 70, the thirtieth window would have its top at 70 + 29 * 20 = 650 and its bottom
	// at 926. Only a screen higher than 600 + 346 = 946 excuses the cascade from having started
	// again.
	EXPECT_TRUE(wrapped || screen.Height() > 30 * 20 + 346);
}

struct ImportCase {
	const char* name;
	const char* type;	// "" untyped
	const char* content;
	// Expected state of the three commands, in the order WIN_IMPORT, WIN_IMPORT_CALENDAR,
	// WIN_EXPORT.
	bool import, calendar, exported;
};

// The two imports exclude each other here: a file typed as a calendar gets the calendar import,
// plain text with content gets the text import, and an empty file gets neither. Export is offered
// each time because the window has a file.
const ImportCase kImports[] = {
	{"Calendar", "text/calendar", "BEGIN:VCALENDAR\n", false, true, true},
	{"PlainText", "text/plain", "Meeting at noon\n", true, false, true},
	{"EmptyFile", "text/plain", "", false, false, true},
};

class WindowImportTest : public EditorAppTest, public testing::WithParamInterface<ImportCase> {};

TEST_P(WindowImportTest, TheFileDecidesTheImportCommands)
{
	const ImportCase& c = GetParam();
	AlertAnswers alerts;
	Start();
	const std::string path = testenv::Home() + "/" + c.name;
	testenv::WriteFile(path, c.content);
	// The type is written to the file before the window opens it, since the state of the import
	// commands is read right after the opening.
	if (*c.type != '\0') {
		BNode node(path.c_str());
		BNodeInfo(&node).SetType(c.type);
	}
	BMessage refs = RefsMessage({path});
	fApp->RefsReceived(&refs);
	TEventWindow* window = Only();
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(window->ItemFor(WIN_IMPORT)->IsEnabled(), c.import);
	EXPECT_EQ(window->ItemFor(WIN_IMPORT_CALENDAR)->IsEnabled(), c.calendar);
	EXPECT_EQ(window->ItemFor(WIN_EXPORT)->IsEnabled(), c.exported);
	window->Unlock();
}

// The case's name becomes the end of the test's name, so it has to be unique and made of letters
// and digits, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Editor, WindowImportTest, testing::ValuesIn(kImports),
	[](const testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST_F(EditorAppTest, ANewWindowOffersNoImportNorExport)
{
	AlertAnswers alerts;
	Start();
	// A null ref makes a window without a file. There is nothing to import from and nothing saved
	// to export; Export becomes available once the event has been saved.
	TEventWindow* window = fApp->NewWindow(nullptr);
	ASSERT_TRUE(window->Lock());
	EXPECT_FALSE(window->ItemFor(WIN_IMPORT)->IsEnabled());
	EXPECT_FALSE(window->ItemFor(WIN_IMPORT_CALENDAR)->IsEnabled());
	EXPECT_FALSE(window->ItemFor(WIN_EXPORT)->IsEnabled());
	EXPECT_FALSE(window->ItemFor(WIN_SAVE)->IsEnabled());
	// The menus' opening enables Save; Revert waits for a change.
	window->MenusBeginning();
	EXPECT_TRUE(window->ItemFor(WIN_SAVE)->IsEnabled());
	EXPECT_FALSE(window->ItemFor(WIN_REVERT)->IsEnabled());
	// The query submenu is there: the home folder is the layer's home.
	EXPECT_NE(window->ItemFor('EQ_6'), nullptr);
	window->Unlock();
}

TEST_F(EditorAppTest, ANewEventIsSavedThroughThePanelIntoTheEventsFolder)
{
	AlertAnswers alerts;
	Start();
	TEventWindow* window = fApp->NewWindow(nullptr);
	ASSERT_TRUE(window->Lock());
	window->SetField(FORM_SUMMARY, "Lunch/with/Ann");
	char name[256];
	// The proposed name comes from the summary. A slash would split it into folders, so each one
	// becomes a dash: "Lunch/with/Ann" gives "Lunch-with-Ann".
	window->DefaultName(name);
	EXPECT_STREQ(name, "Lunch-with-Ann");
	window->Unlock();

	std::string proposed, folder;
	// Plays the user who accepts the proposal: it notes the name and folder the panel came up with
	// and answers with the two joined. It captures locals by reference, so it is removed below
	// before they end.
	BFilePanel::SetTestHook([&](BFilePanel* panel, file_panel_answer* answer) {
		proposed = panel->SaveText();
		entry_ref dir;
		panel->GetPanelDirectory(&dir);
		folder = BPath(&dir).Path();
		answer->paths = {folder + "/" + proposed};
		return true;
	});
	BMessenger(window).SendMessage(WIN_SAVE);
	// The first round handles the save command, and the second leaves room for the panel's answer,
	// which reaches the window as a message of its own.
	test_process_events();
	test_process_events();
	BFilePanel::SetTestHook(nullptr);
	EXPECT_EQ(proposed, "Lunch-with-Ann");
	EXPECT_EQ(folder, EventsFolder());
	const std::string path = EventsFolder() + "/Lunch-with-Ann";
	ASSERT_TRUE(std::filesystem::exists(path));
	BNode node(path.c_str());
	char type[256] = "";
	BNodeInfo(&node).GetType(type);
	EXPECT_STREQ(type, EVENT_MIME_TYPE);
	EXPECT_GT(AttrSize(path, EVENT_ATTR_SUMMARY), 0);
	// Only the summary was filled in, yet a start time is stored as well, because a new event
	// already has one.
	EXPECT_GT(AttrSize(path, EVENT_ATTR_TSTART), 0);
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "Lunch-with-Ann");
	// After the save the window belongs to the new file: it has a ref, carries the file's name as
	// title and offers the export.
	ASSERT_NE(window->Ref(), nullptr);
	EXPECT_TRUE(window->ItemFor(WIN_EXPORT)->IsEnabled());
	window->Unlock();
}

struct CloseCase {
	const char* name;
	int32 answer;	// 0 Cancel, 1 Quit, 2 Save
	// What QuitRequested has to return for this answer, and below it whether the changed location
	// reaches the file.
	bool closes;
	bool saved;
};

const CloseCase kCloses[] = {
	{"Cancel", 0, false, false},
	{"Quit", 1, true, false},
	{"Save", 2, true, true},
};

class CloseTest : public EditorAppTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, UnsavedChangesAskFirst)
{
	const CloseCase& c = GetParam();
	// Catches whatever is said while the file opens. The second object further down takes over the
	// hook, so its list holds only what the closing raises.
	AlertAnswers none;
	Start();
	const std::string event = MakeEvent({.name = "Dentist", .alarm = "PT15M",
		.start = LocalTime(2027, 3, 1, 9)});
	TEventWindow* window = OpenAsFromTracker(event);
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	window->Form()->Field(FORM_LOCATION)->SetText("Room 4");
	window->Unlock();
	test_process_events();
	AlertAnswers alerts(c.answer);
	ASSERT_TRUE(window->Lock());
	EXPECT_TRUE(window->Form()->CheckSave());
	// QuitRequested only tells whether the window may close. The window itself stays open here and
	// is ended by TearDown.
	const bool closes = window->QuitRequested();
	window->Unlock();
	EXPECT_TRUE(alerts.Saw(" Save before quitting?|Cancel"));
	EXPECT_EQ(closes, c.closes);
	// The zeroed buffer, read one byte short, stays terminated whatever is read. Without a stored
	// location it remains empty, which counts as not saved.
	char location[64] = "";
	BNode(event.c_str()).ReadAttr(EVENT_ATTR_LOCATION, B_STRING_TYPE, 0, location,
		sizeof(location) - 1);
	EXPECT_EQ(std::string(location) == "Room 4", c.saved);
}

INSTANTIATE_TEST_SUITE_P(Editor, CloseTest, testing::ValuesIn(kCloses),
	[](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(EditorAppTest, OnlyTheLastWindowStoresItsPlace)
{
	AlertAnswers alerts;
	Start();
	TEventWindow* first = fApp->NewWindow(nullptr);
	TEventWindow* second = fApp->NewWindow(nullptr);
	const std::string settings = SettingsPath(EDITOR_SETTINGS_NAME);
	ASSERT_TRUE(second->Lock());
	EXPECT_TRUE(second->QuitRequested());
	second->Quit();
	test_process_events();
	// The file exists since the first start, and its size of 0 means no place is stored. Closing a
	// window while another is open must leave it so.
	EXPECT_EQ(std::filesystem::file_size(settings), 0u);
	ASSERT_TRUE(first->Lock());
	// Copied before Quit, as the window must not be touched once it is gone.
	const BRect frame = first->Frame();
	EXPECT_TRUE(first->QuitRequested());
	first->Quit();
	test_process_events();
	float corner[2] = {0, 0};
	std::ifstream in(settings, std::ios::binary);
	in.read(reinterpret_cast<char*>(corner), sizeof(corner));
	EXPECT_FLOAT_EQ(corner[0], frame.left);
	EXPECT_FLOAT_EQ(corner[1], frame.top);
	// The warning query's window gets its place from the editor's: 120 wide, with a gap of 10 to
	// its left and the same top. An editor window at left 136 puts it at 6 to 126.
	BRect place;
	BNode(SettingsPath("Ev_Warn").c_str()).ReadAttr("_trk/windframe", B_RECT_TYPE, 0, &place,
		sizeof(place));
	EXPECT_FLOAT_EQ(place.left, frame.left - 130);
	EXPECT_FLOAT_EQ(place.right, frame.left - 10);
	EXPECT_FLOAT_EQ(place.top, frame.top);
}

TEST_F(EditorAppTest, TheOverviewTakesTheFormsPlaceAndGivesItBack)
{
	AlertAnswers alerts;
	Start();
	TEventWindow* window = fApp->NewWindow(nullptr);
	ASSERT_TRUE(window->Lock());
	window->SetField(FORM_SUMMARY, "Kept while away");
	window->Unlock();
	// One command serves both ways: the first time it puts the overview up, and the second time it
	// takes it down again.
	BMessenger(window).SendMessage(WIN_OVERVIEW);
	test_process_events();
	ASSERT_TRUE(window->Lock());
	ASSERT_NE(window->Overview(), nullptr);
	EXPECT_NE(window->FindView("EventOver"), nullptr);
	// The form is only hidden, not taken apart, which is why the summary typed before is still
	// there when it returns.
	EXPECT_TRUE(window->Form()->IsHidden());
	EXPECT_FLOAT_EQ(window->Overview()->Frame().top, window->MenuBar()->Frame().Height() + 1);
	window->Unlock();
	BMessenger(window).SendMessage(WIN_OVERVIEW);
	test_process_events();
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(window->Overview(), nullptr);
	EXPECT_FALSE(window->Form()->IsHidden());
	EXPECT_STREQ(window->Form()->GetField(FORM_SUMMARY), "Kept while away");
	window->Unlock();
}

TEST_F(EditorAppTest, TheDateFormatMenuMarksItsChoiceAndTheFormFollows)
{
	AlertAnswers alerts;
	Start();
	// The watcher's settings file holds the choice; the watcher makes it.
	testenv::WriteFile(SettingsPath(WATCHER_SETTINGS_NAME), "");
	TEventWindow* window = fApp->NewWindow(nullptr);
	const char* names[] = {"YMD", "MDY", "DMY"};
	// Where the separators of the start date sit in each order.
	const char* patterns[] = {"dddd.dd.dd dd:dd", "dd/dd/dddd dd:dd", "dd.dd.dddd dd:dd"};
	// The last character of the command code is its lowest byte, so adding the order gives the
	// command: 'TF_0' + 2 is 'TF_2'. The three orders are gone through backwards, ending with 0.
	for (int32 order = 2; order >= 0; order--) {
		BMessenger(window).SendMessage(uint32('TF_0' + order));
		test_process_events();
		ASSERT_TRUE(window->Lock());
		for (int32 i = 0; i < 3; i++)
			EXPECT_EQ(window->MenuBar()->FindItem(names[i])->IsMarked(), i == order);
		EXPECT_EQ(window->Form()->DateOrder(), order);
		EXPECT_EQ(GetGlobalDateFormat(), order);
		std::string start(window->Form()->GetField(FORM_START));
		// Digits are replaced by "d", so the comparison covers only separators and field widths
		// and does not depend on the day: "03/01/2027 09:00" becomes "dd/dd/dddd dd:dd".
		for (char& c : start)
			if (c >= '0' && c <= '9')
				c = 'd';
		EXPECT_EQ(start, patterns[order]);
		window->Unlock();
	}
}

TEST_F(EditorAppTest, TheQueryCommandsOpenTheSavedQueriesInTracker)
{
	AlertAnswers alerts;
	Start();
	// Set up before any command is sent, so that none of the six openings is missed.
	TrackerRecorder tracker;
	TEventWindow* window = fApp->NewWindow(nullptr);
	const std::pair<uint32, const char*> queries[] = {{'EQ_1', "Ev_Aktiv"}, {'EQ_2', "Ev_Idle"},
		{'EQ_3', "Ev_Url"}, {'EQ_4', "Ev_Mail"}, {'EQ_5', "Ev_Rule"}, {'EQ_6', "Ev_Warn"}};
	for (const auto& q : queries)
		BMessenger(window).SendMessage(q.first);
	test_process_events();
	std::vector<std::string> calls = tracker.WaitForCalls(6);
	std::vector<std::string> want;
	for (const auto& q : queries)
		want.push_back("1\t" + SettingsPath(q.second));
	// The recorders run side by side: their order is not the commands'.
	std::sort(calls.begin(), calls.end());
	std::sort(want.begin(), want.end());
	EXPECT_EQ(calls, want);
}

TEST_F(EditorAppTest, ListExceededEventsSwitchesTheWarningAndOpensTheQuery)
{
	AlertAnswers alerts;
	Start();
	TrackerRecorder tracker;
	// Fixes the starting state, since the command switches whatever is set. The reads further down
	// pass the opposite of the expected value, so an answer that merely repeated its argument
	// would fail.
	SetWarningState(false);
	TEventWindow* window = fApp->NewWindow(nullptr);
	BMessenger(window).SendMessage(WIN_WARN);
	test_process_events();
	EXPECT_TRUE(GetWarningState(false));
	EXPECT_EQ(tracker.WaitForCalls(1).size(), 1u);
	ASSERT_TRUE(window->Lock());
	EXPECT_TRUE(window->ItemFor(WIN_WARN)->IsMarked());
	window->Unlock();
	BMessenger(window).SendMessage(WIN_WARN);
	test_process_events();
	EXPECT_FALSE(GetWarningState(true));
	ASSERT_TRUE(window->Lock());
	EXPECT_FALSE(window->ItemFor(WIN_WARN)->IsMarked());
	window->Unlock();
	// Switching the warning off opens nothing: the only recorded call is still the one from
	// switching it on.
	EXPECT_EQ(tracker.Calls().size(), 1u);
}

// The window with a loaded event, and with the overview in its three modes
// (for looking at; the pictures go to the test output folder).
TEST_F(EditorAppTest, RendersTheFormAndTheOverview)
{
	AlertAnswers alerts;
	// The clock is set before the events and the application are made, so the pictures show the
	// same day at each run.
	ClockGuard clock(LocalTime(2027, 12, 15, 10));
	PrepareEditorSettings();
	MakeRuleEvent("Christmas", "YM1 12 D1 24 18:00  #", LocalTime(2020, 12, 24, 18));
	MakeRuleEvent("Gym", "W1 MO WE FR 08:15  #", LocalTime(2027, 1, 4, 8, 15), 0, "Hall");
	MakeRuleEvent("Board", "MD 0 D1 WE 09:00  #", LocalTime(2027, 1, 6, 9));
	MakeEvent({.name = "Lunch", .alarm = "PT30M", .start = LocalTime(2027, 12, 16, 12, 30)});
	const std::string dentist = MakeEvent({.name = "Dentist", .alarm = "PT15M",
		.start = LocalTime(2027, 12, 15, 14), .end = LocalTime(2027, 12, 15, 15)});
	{
		BNode node(dentist.c_str());
		const char* location = "Main Street 4";
		// The length counts the closing zero, which belongs to a stored string attribute.
		node.WriteAttr(EVENT_ATTR_LOCATION, B_STRING_TYPE, 0, location, strlen(location) + 1);
		const char* text = "Check-up, bring the card.";
		node.WriteAttr(EVENT_ATTR_DESCRIPTION, B_STRING_TYPE, 0, text, strlen(text) + 1);
	}
	Start();
	BMessage refs = RefsMessage({dentist});
	fApp->RefsReceived(&refs);
	TEventWindow* window = Only();
	ASSERT_NE(window, nullptr);
	test_process_events();
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(render_window_to_png(window, OutputPath("editor-form.png").c_str()), B_OK);
	window->Unlock();
	BMessenger(window).SendMessage(WIN_OVERVIEW);
	test_process_events();
	// Day mode first (the page opens on today in it), then the week and month.
	const std::pair<uint32, const char*> modes[] = {{OVER_DAY, "editor-overview-day.png"},
		{OVER_WEEK, "editor-overview-week.png"}, {OVER_MONTH, "editor-overview-month.png"}};
	for (const auto& mode : modes) {
		ASSERT_TRUE(window->Lock());
		ASSERT_NE(window->Overview(), nullptr);
		// The mode commands go to the overview's view and not to the window. The messenger is made
		// under the lock, since the view belongs to the window, and the lock is given back before
		// the events run.
		BMessenger(window->Overview()).SendMessage(mode.first);
		window->Unlock();
		test_process_events();
		ASSERT_TRUE(window->Lock());
		EXPECT_EQ(render_window_to_png(window, OutputPath(mode.second).c_str()), B_OK);
		window->Unlock();
	}
}

// A second Agendo hands over its arguments with its working folder: a
// relative name opens from there.
TEST_F(EditorAppTest, HandedOverArgumentsOpenRelativeNamesFromTheSendersFolder)
{
	AlertAnswers alerts;
	Start();
	MakeEvent({.name = "Dentist", .alarm = "PT15M", .start = LocalTime(2027, 3, 1, 9)});
	// Laid out like a hand-over between two processes: the program's name is the first argument
	// and counts in argc, and the sender's folder travels as "cwd".
	BMessage argv(B_ARGV_RECEIVED);
	argv.AddString("argv", "Agendo");
	argv.AddString("argv", "Dentist");
	argv.AddInt32("argc", 2);
	argv.AddString("cwd", EventsFolder().c_str());
	// Goes through DispatchMessage because ArgvReceived takes only a count and the strings and has
	// no place for the folder. "Dentist" is found only when it is looked up in that folder.
	fApp->DispatchMessage(&argv, fApp);
	test_process_events();
	TEventWindow* window = Only();
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "Dentist");
	window->Unlock();
	EXPECT_TRUE(alerts.seen.size() <= 1u);	// only the watcher's absence
}

TEST_F(EditorAppTest, ReopenedEditedAndRevertedTheFieldsComeBack)
{
	AlertAnswers alerts;
	Start();
	const std::string event = MakeEvent({.name = "Dentist", .alarm = "PT15M",
		.start = LocalTime(2027, 3, 1, 9)});
	TEventWindow* window = OpenAsFromTracker(event);
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	window->Form()->Field(FORM_SUMMARY)->SetText("Dentist at four");
	window->Form()->Field(FORM_LOCATION)->SetText("Main Street");
	// The state of Revert is brought up to date when the menus open, so this is called again after
	// the revert to see the item disabled.
	window->MenusBeginning();
	EXPECT_TRUE(window->ItemFor(WIN_REVERT)->IsEnabled());
	window->Unlock();
	BMessenger(window).SendMessage(WIN_REVERT);
	test_process_events();
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Form()->GetField(FORM_SUMMARY), "Dentist");
	// The file never had a location, so reverting has to empty the field instead of leaving the
	// typed text in it.
	EXPECT_STREQ(window->Form()->GetField(FORM_LOCATION), "");
	EXPECT_FALSE(window->Form()->CheckSave());
	window->MenusBeginning();
	EXPECT_FALSE(window->ItemFor(WIN_REVERT)->IsEnabled());
	window->Unlock();
}

// "Save" in the question of a window that has no file yet shows the save
// panel and keeps the window.
TEST_F(EditorAppTest, SavingANewEventOnCloseOpensThePanelAndKeepsTheWindow)
{
	AlertAnswers none;
	Start();
	TEventWindow* window = fApp->NewWindow(nullptr);
	ASSERT_TRUE(window->Lock());
	window->Form()->Field(FORM_SUMMARY)->SetText("Unsaved");
	window->Unlock();
	test_process_events();
	bool panelShown = false;
	BFilePanel::SetTestHook([&](BFilePanel*, file_panel_answer* answer) {
		panelShown = true;
		answer->cancel = true;
		return true;
	});
	// Answer 2 is Save. It is set only now, so alerts raised while the window opened got the
	// default answer.
	AlertAnswers alerts(2);
	ASSERT_TRUE(window->Lock());
	// The answer was Save, but with no file there is nowhere to write yet, so the window must not
	// close. The panel's hook is removed right after this call, which means the panel has to be
	// shown within it.
	EXPECT_FALSE(window->QuitRequested());
	window->Unlock();
	BFilePanel::SetTestHook(nullptr);
	EXPECT_TRUE(panelShown);
	EXPECT_EQ(EventWindows().size(), 1u);
}

// The Attributes menu's exchange commands, as the window hands them to the
// form: export through a save panel, the text import, the calendar import.
TEST_F(EditorAppTest, ExportWritesTheEventThroughThePanel)
{
	AlertAnswers alerts(1);
	Start();
	const std::string event = MakeEvent({.name = "Dentist", .alarm = "PT15M",
		.start = LocalTime(2027, 3, 1, 9)});
	TEventWindow* window = OpenAsFromTracker(event);
	ASSERT_NE(window, nullptr);
	const std::string target = testenv::Home() + "/export.ics";
	BFilePanel::SetTestHook([&](BFilePanel*, file_panel_answer* answer) {
		answer->paths = {target};
		return true;
	});
	BMessenger(window).SendMessage(WIN_EXPORT);
	test_process_events();
	test_process_events();
	BFilePanel::SetTestHook(nullptr);
	const std::string text = testenv::ReadFile(target);
	EXPECT_NE(text.find("BEGIN:VCALENDAR"), std::string::npos) << text;
	// The line breaks on both sides demand a whole line ended by a plain newline. The minus sign
	// in the trigger checked next puts the alarm of 15 minutes before the start.
	EXPECT_NE(text.find("\nSUMMARY:Dentist\n"), std::string::npos) << text;
	EXPECT_NE(text.find("\nTRIGGER:-PT15M\n"), std::string::npos) << text;
}

TEST_F(EditorAppTest, TheTextImportFillsTheFormAndIsOfferedOnce)
{
	AlertAnswers alerts(1);
	Start();
	const std::string path = testenv::Home() + "/kickoff.ics";
	// Works on a copy in the test's home, so the shared sample file is left as it is. No type is
	// set on it, unlike in the calendar import.
	std::filesystem::copy_file(std::string(EXCHANGE_DATA_DIR) + "/thunderbird.ics", path);
	BMessage refs = RefsMessage({path});
	fApp->RefsReceived(&refs);
	TEventWindow* window = Only();
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	EXPECT_TRUE(window->ItemFor(WIN_IMPORT)->IsEnabled());
	window->Unlock();
	BMessenger(window).SendMessage(WIN_IMPORT);
	test_process_events();
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Form()->GetField(FORM_SUMMARY), "Project kickoff");
	// The import is used up after one run, so the same text cannot be taken into the form a second
	// time.
	EXPECT_FALSE(window->ItemFor(WIN_IMPORT)->IsEnabled());
	window->Unlock();
}

TEST_F(EditorAppTest, TheCalendarImportMakesOneEventPerVevent)
{
	AlertAnswers alerts(1);
	Start();
	const std::string path = testenv::Home() + "/google.ics";
	std::filesystem::copy_file(std::string(EXCHANGE_DATA_DIR) + "/google.ics", path);
	{
		BNode node(path.c_str());
		BNodeInfo(&node).SetType("text/calendar");
	}
	BMessage refs = RefsMessage({path});
	fApp->RefsReceived(&refs);
	TEventWindow* window = Only();
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(window->Lock());
	EXPECT_TRUE(window->ItemFor(WIN_IMPORT_CALENDAR)->IsEnabled());
	window->Unlock();
	BMessenger(window).SendMessage(WIN_IMPORT_CALENDAR);
	test_process_events();
	std::vector<std::string> names;
	// The whole folder is listed, so a surplus file would fail the test as well as a lacking one.
	// The order of a directory listing is not fixed, hence the sorting.
	for (const auto& entry : std::filesystem::directory_iterator(EventsFolder()))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{"google.Every_other_Tuesday", "google.Handover",
		"google.Holiday", "google.Standup"}));
	EXPECT_TRUE(alerts.Saw(" Imported 4 Events."));
	ASSERT_TRUE(window->Lock());
	EXPECT_FALSE(window->ItemFor(WIN_IMPORT_CALENDAR)->IsEnabled());
	EXPECT_FALSE(window->ItemFor(WIN_IMPORT)->IsEnabled());
	window->Unlock();
}

TEST_F(EditorAppTest, MailAndLinkRequestsWithoutTheirTextAreRefused)
{
	AlertAnswers alerts;
	Start();
	for (uint32 what : {uint32('EAIL'), uint32('IURL')}) {
		alerts.seen.clear();
		BMessage request(what);
		fApp->MessageReceived(&request);
		test_process_events();
		// The whole list is compared, so a request without its text must raise exactly one alert.
		// That alert has no text and carries its message on the button.
		EXPECT_EQ(alerts.seen, (std::vector<std::string>{"|bad source !"}));
	}
}

// With the watcher absent, an alarm missed yesterday is found at start: the
// event gets "OOPS" and its missed-alarm icon, the count the watcher shows
// in red at its next start is 1, and "Ev_Warn" opens.
TEST_F(EditorAppTest, TheStartUpCheckMarksAMissedAlarmAndOpensTheWarnQuery)
{
	AlertAnswers alerts;
	ClockGuard clock(LocalTime(2027, 3, 2, 10));
	// The alarm was due at 08:45 on 1 March, 15 minutes before the start, and the clock stands at
	// 10:00 on the next day. The other event's alarm lies ahead, so it only moves from "idle" to
	// "next".
	const std::string missed = MakeEvent({.name = "Yesterday", .alarm = "PT15M",
		.start = LocalTime(2027, 3, 1, 9), .warn = "wait"});
	const std::string ahead = MakeEvent({.name = "Tomorrow", .alarm = "PT15M",
		.start = LocalTime(2027, 3, 5, 9), .warn = "idle"});
	// Comes before Start because the check can open the query as soon as the application is told
	// that its indexes are ready.
	TrackerRecorder tracker;
	Start();
	fApp->ReadyToRun();
	test_process_events();
	EXPECT_EQ(WarnOf(missed), "OOPS");
	EXPECT_TRUE(HasOwnIcons(missed));
	EXPECT_EQ(WarnOf(ahead), "next");
	EXPECT_EQ(OopsEvents(), 1);
	std::vector<std::string> calls = tracker.WaitForCalls(1);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0], "1\t" + SettingsPath("Ev_Warn"));
	EXPECT_EQ(EventWindows().size(), 1u);
}

// A first start fills its indexes beside the first window: the missed
// alarms are looked for once they are made.
TEST_F(EditorAppTest, AFirstStartLooksForMissedAlarmsOnceTheIndexesAreMade)
{
	AlertAnswers alerts;
	ClockGuard clock(LocalTime(2027, 3, 2, 10));
	const std::string missed = MakeEvent({.name = "Yesterday", .alarm = "PT15M",
		.start = LocalTime(2027, 3, 1, 9), .warn = "wait"});
	TrackerRecorder tracker;
	// Made without Start, so the test can look in between the steps that Start runs together.
	fApp = new TEventApp;
	EXPECT_TRUE(fApp->IndexesPending());
	fApp->ReadyToRun();
	EXPECT_EQ(EventWindows().size(), 1u);
	fApp->WaitForIndexes();
	// The indexes are made, but the event is untouched: the search for missed alarms runs only
	// when the message is handled.
	EXPECT_EQ(WarnOf(missed), "wait");
	BMessage ready(APP_INDEXES_READY);
	fApp->MessageReceived(&ready);
	EXPECT_FALSE(fApp->IndexesPending());
	EXPECT_EQ(WarnOf(missed), "OOPS");
	EXPECT_EQ(tracker.WaitForCalls(1).size(), 1u);
}

// Opening a file that a window already shows brings that window to the front.
TEST_F(EditorAppTest, TheSameFileAgainActivatesItsWindow)
{
	AlertAnswers alerts;
	Start();
	const std::string first = MakeEvent({.name = "Dentist", .alarm = "PT15M",
		.start = LocalTime(2027, 3, 1, 9)});
	const std::string second = MakeEvent({.name = "Board", .alarm = "PT15M",
		.start = LocalTime(2027, 3, 2, 9)});
	for (const std::string& path : {first, second}) {
		BMessage refs = RefsMessage({path});
		fApp->RefsReceived(&refs);
		test_process_events();
	}
	entry_ref ref;
	BEntry(first.c_str()).GetRef(&ref);
	TEventWindow* dentist = fApp->FindWindow(ref);
	BEntry(second.c_str()).GetRef(&ref);
	TEventWindow* board = fApp->FindWindow(ref);
	ASSERT_NE(dentist, nullptr);
	ASSERT_NE(board, nullptr);
	// Brings the second window to the front explicitly. The checks that follow make sure the first
	// one really is behind, since otherwise its activation would prove nothing.
	board->Activate();
	test_process_events();
	ASSERT_TRUE(board->IsActive());
	ASSERT_FALSE(dentist->IsActive());
	BMessage again = RefsMessage({first});
	fApp->RefsReceived(&again);
	test_process_events();
	EXPECT_EQ(EventWindows().size(), 2u);
	EXPECT_TRUE(dentist->IsActive());
	EXPECT_FALSE(board->IsActive());
}

// A language chosen in a window is loaded and remembered; the window says
// that its menus change at the next start, where the menus and the form
// come up in that language; LanguageChanged relabels a window's menus.
TEST_F(EditorAppTest, AChosenLanguageRelabelsTheNextWindowsMenusAndForm)
{
	AlertAnswers alerts;
	// The language store's folder, as the set-up script makes it.
	std::filesystem::create_directories(testenv::Home() + "/.config/_LP_x-vnd.Lx");
	Start();
	TEventWindow* window = fApp->NewWindow(nullptr);
	BMessage chosen(LX_LANGUAGE_CHOSEN);
	chosen.AddString("_LangFilePath", AGENDO_DICTIONARIES "/Agendo.deDE");
	chosen.AddInt32("_MenuItem", 0);
	BMessenger(window).SendMessage(&chosen);
	test_process_events();
	EXPECT_TRUE(alerts.Saw("Sorry - please restart|OK"));
	// The ending of the dictionary's file name is what is remembered as the language.
	EXPECT_STREQ(AskStrSetting("Agendo", "", false), "deDE");
	ASSERT_TRUE(window->Lock());
	// The open window keeps its English labels after the choice. They change only through
	// LanguageChanged, called further down.
	EXPECT_STREQ(window->MenuBar()->ItemAt(0)->Label(), "File");
	window->Unlock();

	struct Item {
		uint32 what;
		const char* german;
	};
	const Item items[] = {{WIN_NEW_EVENT, "Neuer Termin"}, {WIN_SAVE, "Speichern"},
		{WIN_SAVE_AS, "Speichern unter"}, {WIN_LAUNCH_WATCHER, "Wächter starten"},
		{B_QUIT_REQUESTED, "Beenden"}, {B_COPY, "Kopieren"},
		{WIN_WARN, "Verpasste Termine zeigen"}, {WIN_EXPORT, "Exportieren"}};
	// Looks items up by their command, which is the same in every language, and compares the
	// label. It serves both the relabelled window and one built after the choice.
	auto germanMenus = [&](TEventWindow* w) {
		EXPECT_STREQ(w->MenuBar()->ItemAt(0)->Label(), "Datei");
		EXPECT_STREQ(w->MenuBar()->ItemAt(1)->Label(), "Bearbeiten");
		EXPECT_STREQ(w->MenuBar()->ItemAt(2)->Label(), "Attribute");
		EXPECT_NE(w->MenuBar()->FindItem("Abfrage öffnen"), nullptr);
		EXPECT_NE(w->MenuBar()->FindItem("Datumsformat"), nullptr);
		for (const Item& item : items)
			EXPECT_STREQ(w->ItemFor(item.what)->Label(), item.german) << item.german;
	};
	ASSERT_TRUE(window->Lock());
	window->LanguageChanged();
	germanMenus(window);
	window->Unlock();

	TEventWindow* next = fApp->NewWindow(nullptr);
	ASSERT_TRUE(next->Lock());
	germanMenus(next);
	EXPECT_STREQ(next->Form()->Field(FORM_START)->Label(), "am: ");
	EXPECT_STREQ(next->Form()->Field(FORM_SUMMARY)->Label(), "Titel");
	EXPECT_STREQ(next->Form()->Field(FORM_LOCATION)->Label(), "Ort");
	next->Unlock();
}

// The date order chosen before the watcher ever ran (no shared settings
// file yet) is kept for the next start.
TEST_F(EditorAppTest, ADateFormatChosenOnAFreshHomeIsKept)
{
	AlertAnswers alerts;
	Start();
	// The missing file is the point of this test, so the test stops here if the start has already
	// made one.
	ASSERT_FALSE(std::filesystem::exists(SettingsPath(WATCHER_SETTINGS_NAME)));
	TEventWindow* window = fApp->NewWindow(nullptr);
	BMessenger(window).SendMessage(uint32('TF_2'));
	test_process_events();
	EXPECT_EQ(GetGlobalDateFormat(), 2);
	// A window made after the choice has to mark the same format and use it in its form, which
	// shows that the order was stored and not just set in the first window.
	TEventWindow* next = fApp->NewWindow(nullptr);
	ASSERT_TRUE(next->Lock());
	EXPECT_TRUE(next->MenuBar()->FindItem("DMY")->IsMarked());
	EXPECT_EQ(next->Form()->DateOrder(), 2);
	next->Unlock();
}

} // namespace

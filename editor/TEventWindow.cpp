/*
 * Runs one editor window: the constructor loads the labels, builds the menus from them and places
 * the form below the bar, and from then on MessageReceived sends each command to the form, the
 * application or a method here. Several WIN_ codes equal the form's FORM_ codes, so those messages
 * are passed on unchanged. A null fRef marks an event without a file, which sends Save to the file
 * panel; its answer returns later as a message and gives the window its file. The overview takes
 * the form's place while fOverview is set, with the form only hidden.
 */
#include "TEventWindow.h"

#include <cstdio>
#include <cstring>

#include "AlarmScan.h"
#include "AppDefs.h"
#include "BAlert.h"
#include "BApplication.h"
#include "BClipboard.h"
#include "BDirectory.h"
#include "BEntry.h"
#include "BFile.h"
#include "BFilePanel.h"
#include "BList.h"
#include "BMenu.h"
#include "BMenuBar.h"
#include "BMenuItem.h"
#include "BMessage.h"
#include "BNodeInfo.h"
#include "BPath.h"
#include "BRoster.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "EventFile.h"
#include "EventQueries.h"
#include "FindDirectory.h"
#include "FixInUserBootscript.h"
#include "LabelTable.h"
#include "LxLangMenu.h"
#include "SharedSettings.h"
#include "TEventApp.h"
#include "TEventOver.h"
#include "TEventView.h"
#include "WatcherState.h"
#include "entry_ref.h"

namespace {

const char* kVersionText = "(m4) 0.938";

// The label is read once, when the item is built, so a later language change has to set it again.
// The menu owns the item; the returned pointer is for enabling and marking it.
BMenuItem* AddItem(BMenu* menu, int label, uint32 what, char shortcut = 0)
{
	BMenuItem* item = new BMenuItem(getLabel(label), new BMessage(what), shortcut);
	menu->AddItem(item);
	return item;
}

// The event windows of the application: those that hold the form.
int32 CountEventWindows()
{
	if (be_app == nullptr)
		return 0;
	int32 count = 0;
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		// Windows are recognised by the view name the constructor gives the form. A form hidden
		// behind the overview is still attached and still counts.
		if (window != nullptr && window->FindView("EventView") != nullptr)
			count++;
	}
	return count;
}

} // namespace

// A null reference starts a new event; otherwise the reference is copied, so the caller keeps its
// own.
TEventWindow::TEventWindow(BRect frame, const char* title, entry_ref* ref)
	:
	BWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
	fSavePanel(nullptr),
	fMenuBar(nullptr),
	fCopyItem(nullptr),
	fCutItem(nullptr),
	fPasteItem(nullptr),
	fRevertItem(nullptr),
	fSaveItem(nullptr),
	fWarnItem(nullptr),
	fWatcherItem(nullptr),
	fImportItem(nullptr),
	fCalendarItem(nullptr),
	fExportItem(nullptr),
	fDateMenu(nullptr),
	fForm(nullptr),
	fOverview(nullptr),
	fLangMenu(nullptr),
	fRef(nullptr),
	fAlarmList(nullptr)
{
	// The language has to be settled before _BuildMenus, which reads the labels while creating the
	// items.
	fLangMenu = new LxLangMenu("Language", "Agendo");
	fLangMenu->MirrorThisList(eLabel);
	if (strlen(fLangMenu->SelectedPath()) > 6)
		fLangMenu->LoadLangFile(fLangMenu->SelectedPath());

	fAlarmList = new BList(20);
	_BuildMenus();
	fCalendarItem->SetEnabled(false);
	fImportItem->SetEnabled(false);

	if (ref != nullptr) {
		fRef = new entry_ref(*ref);
		SetTitle(fRef->name);
		BFile file(fRef, B_READ_ONLY);
		off_t size = 0;
		// A file with content offers the plain import. The type text/calendar then switches that
		// off and the calendar import on, so the two are not offered together.
		if (file.InitCheck() == B_OK && file.GetSize(&size) == B_OK && size > 0)
			fImportItem->SetEnabled(true);
		char type[B_MIME_TYPE_LENGTH] = "";
		BNodeInfo info(&file);
		if (file.InitCheck() == B_OK && info.GetType(type) == B_OK
			&& strcmp(type, "text/calendar") == 0) {
			fCalendarItem->SetEnabled(true);
			fImportItem->SetEnabled(false);
		}
		fExportItem->SetEnabled(true);
	} else {
		SetTitle(getLabel(1));
		fImportItem->SetEnabled(false);
		fExportItem->SetEnabled(false);
	}

	// The item starts the daemon, so it is enabled only when the check does not find one running.
	if (CheckDeskbar(0))
		fWatcherItem->SetEnabled(false);
	else {
		fWatcherItem->SetEnabled(true);
		AnyAlert("no Event-Daemon running", "darn");
	}

	// 99 asks for the stored date order. With no message and no form yet, this only marks the menu
	// entry.
	SetTimeFormat(99, nullptr);

	const float barHeight = fMenuBar->Frame().Height();
	// The form keeps the window's size and moves below the bar, and the window grows by the same
	// amount. With bounds 400 high and a bar of 18, the form spans 19 to 419 and the window
	// becomes 419 high. Resizing before AddChild keeps the form's own frame out of that change.
	BRect formFrame = Bounds();
	formFrame.OffsetTo(0, barHeight + 1);
	fForm = new TEventView(formFrame, "EventView", fRef);
	ResizeBy(0, barHeight + 1);
	if (Lock()) {
		AddChild(fForm);
		Unlock();
	}
}

TEventWindow::~TEventWindow()
{
	EmptyEventList(fAlarmList);
	delete fAlarmList;

	// The broadcast carries the file reference, so it has to go out before fRef is deleted. An
	// event without a file is announced without one.
	BMessage closed(WIN_CLOSED);
	closed.AddString("_info", "Agendo-Window close");
	closed.AddString("_vers", kVersionText);
	if (fRef != nullptr)
		closed.AddRef("_evRef", fRef);
	be_roster->Broadcast(&closed);

	delete fRef;
	// Both views are detached before they are deleted, because the window's own destructor deletes
	// the children still attached to it.
	if (fOverview != nullptr) {
		fOverview->RemoveSelf();
		delete fOverview;
	}
	if (fForm != nullptr) {
		fForm->RemoveSelf();
		delete fForm;
	}
	delete fSavePanel;
	delete fLangMenu;
}

void TEventWindow::_BuildMenus()
{
	fMenuBar = new BMenuBar(BRect(0, 0, 32767, 15), "menuBar");

	BMenu* file = new BMenu(getLabel(0));
	BMenuItem* newEvent = AddItem(file, 1, WIN_NEW_EVENT, 'N');
	// New goes straight to the application, as it concerns no particular window.
	newEvent->SetTarget(be_app);
	fSaveItem = AddItem(file, 2, WIN_SAVE, 'S');
	fSaveItem->SetEnabled(false);
	AddItem(file, 3, WIN_SAVE_AS);
	fRevertItem = AddItem(file, 4, WIN_REVERT, 'R');
	fRevertItem->SetEnabled(false);
	file->AddSeparatorItem();
	fWatcherItem = AddItem(file, 32, WIN_LAUNCH_WATCHER);
	file->AddSeparatorItem();
	AddItem(file, 13, B_ABOUT_REQUESTED);
	file->AddSeparatorItem();
	AddItem(file, 5, B_QUIT_REQUESTED, 'Q');
	fMenuBar->AddItem(file);

	BMenu* edit = new BMenu(getLabel(6));
	fCutItem = AddItem(edit, 8, B_CUT, 'X');
	fCopyItem = AddItem(edit, 9, B_COPY, 'C');
	fPasteItem = AddItem(edit, 10, B_PASTE, 'V');
	fMenuBar->AddItem(edit);

	BMenu* attributes = new BMenu(getLabel(14));
	BPath home;
	// The query submenu exists only when the home directory passes the path check, so a search for
	// its items can come back empty.
	if (find_directory(B_USER_DIRECTORY, &home) == B_OK && IsUserEventPath(home.Path())) {
		BMenu* queries = new BMenu(getLabel(15));
		AddItem(queries, 125, 'EQ_6');
		AddItem(queries, 120, 'EQ_1');
		AddItem(queries, 121, 'EQ_2');
		AddItem(queries, 122, 'EQ_3');
		AddItem(queries, 123, 'EQ_4');
		AddItem(queries, 124, 'EQ_5');
		attributes->AddItem(queries);
		attributes->AddSeparatorItem();
	}
	fCalendarItem = AddItem(attributes, 30, WIN_IMPORT_CALENDAR);
	fImportItem = AddItem(attributes, 11, WIN_IMPORT);
	fExportItem = AddItem(attributes, 12, WIN_EXPORT);
	attributes->AddSeparatorItem();
	fWarnItem = AddItem(attributes, 16, WIN_WARN);
	fWarnItem->SetMarked(GetWarningState());
	fDateMenu = new BMenu(getLabel(118));
	// The position in this menu is the format number: SetTimeFormat marks the entry whose index
	// equals the format. New entries must keep that order.
	fDateMenu->AddItem(new BMenuItem("YMD", new BMessage('TF_0')));
	fDateMenu->AddItem(new BMenuItem("MDY", new BMessage('TF_1')));
	fDateMenu->AddItem(new BMenuItem("DMY", new BMessage('TF_2')));
	attributes->AddItem(fDateMenu);
	fMenuBar->AddItem(attributes);

	AddChild(fMenuBar);
	SetKeyMenuBar(fMenuBar);
	// Save and Revert stay disabled until a menu opens; their keys work
	// before that as well.
	AddShortcut('S', B_COMMAND_KEY, new BMessage(WIN_SAVE));
	AddShortcut('R', B_COMMAND_KEY, new BMessage(WIN_REVERT));
}

// Searches the submenus as well and gives null for a command that has no item, so callers have to
// test the result.
BMenuItem* TEventWindow::ItemFor(uint32 command) const
{
	return fMenuBar != nullptr ? fMenuBar->FindItem(command) : nullptr;
}

void TEventWindow::SetField(int32 index, const char* text)
{
	if (fForm != nullptr)
		fForm->SetField(index, text, true);
}

void TEventWindow::DefaultName(char* name)
{
	// The summary is cut to 255 bytes, and a slash becomes a dash because it would separate
	// directories: "Lunch 12/5" gives "Lunch 12-5". An empty summary gives an empty name.
	const char* summary = fForm != nullptr ? fForm->GetField(FORM_SUMMARY) : nullptr;
	snprintf(name, 256, "%s", summary != nullptr ? summary : "");
	for (char* c = name; *c != '\0'; c++)
		if (*c == '/')
			*c = '-';
}

// Only opens the panel and returns. The chosen name arrives later as B_SAVE_REQUESTED and is
// handled in _SaveRequested.
void TEventWindow::SaveAs()
{
	char name[256];
	DefaultName(name);
	// The panel is made once and hides itself after use, so later calls only refresh the name.
	// While it is showing, the name is left alone, to keep what the user has typed, and the panel
	// comes to the front.
	if (fSavePanel == nullptr) {
		BMessenger target(this);
		fSavePanel = new BFilePanel(B_SAVE_PANEL, &target, nullptr, 0, false, nullptr, nullptr,
			false, true);
		fSavePanel->SetSaveText(name);
		BPath events;
		if (find_directory(B_USER_DIRECTORY, &events) == B_OK) {
			events.Append("events");
			// The folder is created first so that the panel has a directory to open in.
			create_directory(events.Path(), 0755);
			fSavePanel->SetPanelDirectory(events.Path());
		}
	} else if (!fSavePanel->IsShowing())
		fSavePanel->SetSaveText(name);
	else if (fSavePanel->Window() != nullptr)
		fSavePanel->Window()->Activate();
	if (!fSavePanel->IsShowing())
		fSavePanel->Show();
}

void TEventWindow::SetTimeFormat(int32 format, BMessage* message)
{
	// After 99 is replaced by the stored order, a value outside 0 to 2 falls back to 0, so a
	// stored 7 marks YMD.
	if (format == 99)
		format = GetGlobalDateFormat();
	if (format < 0 || format > 2)
		format = 0;
	if (fDateMenu != nullptr)
		for (int32 i = 0; i < fDateMenu->CountItems(); i++)
			fDateMenu->ItemAt(i)->SetMarked(i == format);
	// A menu choice brings its message along for the form to act on; the constructor passes null.
	if (message != nullptr && fForm != nullptr)
		fForm->MessageReceived(message);
	if (fOverview != nullptr) {
		// The date order is static, shared by all Datum objects, and must be set before the
		// overview redraws.
		Datum::fDFormat = format;
		fOverview->Invalidate();
	}
}

// Runs just before a menu opens and brings the items up to date with the form and the clipboard,
// so neither has to report its changes here.
void TEventWindow::MenusBeginning()
{
	fSaveItem->SetEnabled(true);
	fRevertItem->SetEnabled(fForm != nullptr && fForm->CheckSave());
	const bool selected = fForm != nullptr && fForm->TextSelected();
	fCutItem->SetEnabled(selected);
	fCopyItem->SetEnabled(selected);
	bool text = false;
	// The clipboard is shared between applications and must be unlocked again after the look.
	// Paste needs plain text of at least one byte.
	if (be_clipboard != nullptr && be_clipboard->Lock()) {
		const void* data = nullptr;
		ssize_t size = 0;
		BMessage* clip = be_clipboard->Data();
		text = clip != nullptr
			&& clip->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK && size > 0;
		be_clipboard->Unlock();
	}
	fPasteItem->SetEnabled(text);
	if (fForm != nullptr)
		fForm->BuildGroupMenu();
}

void TEventWindow::_ToggleOverview()
{
	const float barHeight = fMenuBar->Frame().Height();
	if (fOverview == nullptr) {
		// Hiding the form instead of deleting it keeps unsaved input while the overview is open.
		fForm->Hide();
		BRect frame = Bounds();
		frame.top = barHeight + 1;
		fOverview = new TEventOver(frame, "EventOver", fRef);
		AddChild(fOverview);
	} else {
		fOverview->RemoveSelf();
		delete fOverview;
		// The null is what tells the other methods that the form is showing; they would otherwise
		// call into the deleted view.
		fOverview = nullptr;
		fForm->Show();
	}
}

void TEventWindow::_SaveRequested(BMessage* message)
{
	entry_ref directory;
	const char* name = nullptr;
	// An answer without a directory or a name is dropped, and the window keeps its present file.
	if (message->FindRef("directory", &directory) != B_OK
		|| message->FindString("name", &name) != B_OK || name == nullptr)
		return;
	BDirectory folder(&directory);
	BFile file;
	// An existing file of that name is accepted. On failure the alert is shown without waiting,
	// and fRef and the title stay as they were.
	if (folder.InitCheck() != B_OK || folder.CreateFile(name, &file, false) != B_OK) {
		char text[B_FILE_NAME_LENGTH + 32];
		snprintf(text, sizeof(text), "Could not create '%s'.", name);
		BAlert* alert = new BAlert("", text, "Sorry", nullptr, nullptr, B_WIDTH_AS_USUAL,
			B_INFO_ALERT);
		alert->Go(nullptr);
		return;
	}
	BNodeInfo(&file).SetType(EVENT_MIME_TYPE);
	BEntry entry(&folder, name);
	entry_ref ref;
	if (entry.GetRef(&ref) != B_OK)
		return;
	delete fRef;
	fRef = new entry_ref(ref);
	SetTitle(name);
	// This handle is closed before the form opens the same file for itself and writes the event
	// into it.
	file.Unset();
	fForm->NewFile(fRef);
	fExportItem->SetEnabled(true);
}

void TEventWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case WIN_SAVE:
			// With a file the form saves under the same code, 129. Without one the panel has to
			// supply the name first.
			if (fRef != nullptr)
				fForm->MessageReceived(message);
			else
				SaveAs();
			break;
		case WIN_SAVE_AS:
			SaveAs();
			break;
		case WIN_REVERT:
		case 133:
		case FORM_ALARM:
		case FORM_RULE:
		case B_SIMPLE_DATA:
		case FORM_MAIL:
		case WIN_EXPORT:
		case FORM_DATE_SET:
		case FORM_END_TO_START:
		case FORM_RULE_NOTE:
			fForm->MessageReceived(message);
			break;
		case WIN_GROUP: {
			const char* text = nullptr;
			// False adds the chosen entry to what the field holds, where this window's own
			// SetField replaces it.
			if (message->FindString("group", &text) == B_OK)
				fForm->SetField(FORM_GROUP, text, false);
			break;
		}
		case WIN_CATEGORIE: {
			const char* text = nullptr;
			if (message->FindString("categorie", &text) == B_OK)
				fForm->SetField(FORM_CATEGORIE, text, false);
			break;
		}
		case WIN_IMPORT:
			// The item goes off after one import, so the same text is not brought in twice from
			// the menu.
			fForm->MessageReceived(message);
			fImportItem->SetEnabled(false);
			break;
		case WIN_IMPORT_CALENDAR:
			fForm->SeparatFromCalendar(fRef);
			fImportItem->SetEnabled(false);
			fCalendarItem->SetEnabled(false);
			break;
		case 'EQ_1': OpenQuery(1); break;
		case 'EQ_2': OpenQuery(2); break;
		case 'EQ_3': OpenQuery(3); break;
		case 'EQ_4': OpenQuery(4); break;
		case 'EQ_5': OpenQuery(5); break;
		case 'EQ_6': OpenQuery(6); break;
		case WIN_WARN:
			// The item's mark serves as the current state and changes together with the stored
			// setting. Switching the warning on also opens query 6.
			if (fWarnItem->IsMarked()) {
				SetWarningState(false);
				fWarnItem->SetMarked(false);
			} else {
				SetWarningState(true);
				fWarnItem->SetMarked(true);
				OpenQuery(6);
			}
			break;
		case WIN_LAUNCH_WATCHER:
			WatcherStarten();
			fWatcherItem->SetEnabled(false);
			break;
		case 'TF_0': SetTimeFormat(0, message); break;
		case 'TF_1': SetTimeFormat(1, message); break;
		case 'TF_2': SetTimeFormat(2, message); break;
		case 'PRO1':
			AllEventInAlert(fAlarmList, false, true);
			break;
		case 'PRO2':
			AllEventInAlert(fAlarmList, true, true);
			break;
		case WIN_OVERVIEW:
			_ToggleOverview();
			break;
		case FORM_URL: {
			// A copy is extended with the description and sent to the application. An empty string
			// stands in for a null description, as AddString needs a string.
			BMessage forward(*message);
			const char* description = fForm->GetField(FORM_DESCRIPTION);
			forward.AddString("fDesc", description != nullptr ? description : "");
			be_app_messenger.SendMessage(&forward);
			break;
		}
		case B_ABOUT_REQUESTED:
			be_app_messenger.SendMessage(message);
			break;
		case B_SAVE_REQUESTED:
			_SaveRequested(message);
			break;
		case 'UBS+':
			FixInUserBootscript(false, true, false);
			break;
		case 'UBS-':
			FixInUserBootscript(false, false, false);
			break;
		case LX_LANGUAGE_CHOSEN:
			LxLanguageChanged(message);
			break;
		case B_MOUSE_WHEEL_CHANGED:
			if (fOverview != nullptr)
				fOverview->MessageReceived(message);
			break;
		// These codes end here on purpose and do not reach BWindow's handler.
		case FORM_SAVED:
		case 'TDNT':
		case B_MODIFIERS_CHANGED:
		case B_KEY_UP:
		case B_UNMAPPED_KEY_DOWN:
		case B_UNMAPPED_KEY_UP:
		case B_MOUSE_MOVED:
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

// Only the language list and the chosen file are updated here. The menus keep their labels, and
// the alert asks for a restart.
void TEventWindow::LxLanguageChanged(BMessage* message)
{
	fLangMenu->ClearList();
	fLangMenu->MirrorThisList(eLabel);
	fLangMenu->SetLangFile(message);
	AnyAlert("Sorry - please restart", "OK");
}

void TEventWindow::LanguageChanged()
{
	struct Relabel {
		uint32 what;
		int label;
	};
	const Relabel items[] = {{WIN_NEW_EVENT, 1}, {WIN_SAVE, 2}, {WIN_SAVE_AS, 3},
		{WIN_REVERT, 4}, {WIN_LAUNCH_WATCHER, 32}, {B_ABOUT_REQUESTED, 13},
		{B_QUIT_REQUESTED, 5}, {B_CUT, 8}, {B_COPY, 9}, {B_PASTE, 10}, {'EQ_6', 125},
		{'EQ_1', 120}, {'EQ_2', 121}, {'EQ_3', 122}, {'EQ_4', 123}, {'EQ_5', 124},
		{WIN_IMPORT_CALENDAR, 30}, {WIN_IMPORT, 11}, {WIN_EXPORT, 12}, {WIN_WARN, 16}};
	// Items are found by command, not by position, because the query entries can be absent; those
	// are skipped.
	for (const Relabel& r : items)
		if (BMenuItem* item = ItemFor(r.what))
			item->SetLabel(getLabel(r.label));
	// The top menus have no command and go by position: the first gets label 0, the second 6 and
	// the third 14.
	const int menus[] = {0, 6, 14};
	for (int32 i = 0; i < fMenuBar->CountItems() && i < 3; i++)
		fMenuBar->ItemAt(i)->SetLabel(getLabel(menus[i]));
	if (fDateMenu != nullptr && fDateMenu->Superitem() != nullptr)
		fDateMenu->Superitem()->SetLabel(getLabel(118));
}

void TEventWindow::_RememberPlace()
{
	const BRect frame = Frame();
	TEventApp* app = dynamic_cast<TEventApp*>(be_app);
	if (app != nullptr && app->SettingsFile() != nullptr) {
		// Left and top are stored as two floats at the very start of the settings file.
		float corner[2] = {frame.left, frame.top};
		app->SettingsFile()->WriteAt(0, corner, sizeof(corner));
	}
	char path[B_PATH_NAME_LENGTH];
	if (GetSettingsFile("Ev_Warn", path, sizeof(path))) {
		BFile query(path, B_READ_WRITE);
		if (query.InitCheck() == B_OK) {
			BRect place(0, 0, 0, 0);
			query.ReadAttr("_trk/windframe", B_RECT_TYPE, 0, &place, sizeof(place));
			// Places Tracker's window for the warning query beside the editor. With the editor's
			// left edge at 300 it spans 170 to 290, 120 wide with a gap of 10, at the editor's
			// height.
			place.left = frame.left - 130;
			place.right = place.left + 120;
			place.top = frame.top;
			place.bottom = frame.bottom;
			query.WriteAttr("_trk/windframe", B_RECT_TYPE, 0, &place, sizeof(place));
		}
	}
}

bool TEventWindow::QuitRequested()
{
	if (fForm != nullptr && fForm->CheckSave()) {
		BAlert* alert = new BAlert("", getLabel(100), getLabel(101), getLabel(102),
			getLabel(103), B_WIDTH_AS_USUAL, B_INFO_ALERT);
		// The result is the button's index: 0 keeps the window open, 2 saves first, and 1 closes
		// without saving.
		switch (alert->Go()) {
			case 0:
				return false;
			case 2:
				if (fRef == nullptr) {
					// The panel answers only after this method has returned, so closing is refused
					// for now and the user closes again after saving.
					SaveAs();
					return false;
				}
				fForm->Save();
				break;
			default:
				break;
		}
	}
	// This window is still in the list, so a count of 1 means it is the last. Its place is stored
	// before the application is asked to quit.
	if (CountEventWindows() <= 1) {
		_RememberPlace();
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	}
	return true;
}

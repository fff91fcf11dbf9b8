/*
 * Fills fAlarms and fMissed from the event scan and lets pulses, mouse and menu act on them. A
 * view built from a frame serves to be archived; Instantiate makes the working one from that
 * archive, with menus and a first scan. Pulse advances fClock, opens a due alarm and rescans when
 * the clock asks for it, while MessageReceived carries out the menu commands. Draw shows just the
 * two scan results, so Pulse and the rescan command call Invalidate after refilling them. Both
 * first close the tool windows, since the next-events window is given fAlarms.
 */
#include "DeskbarEventView.h"

#include <cstring>

#include "AlarmScan.h"
#include "BAlert.h"
#include "BApplication.h"
#include "BBitmap.h"
#include "BDeskbar.h"
#include "BEntry.h"
#include "BMenu.h"
#include "BMenuItem.h"
#include "BMessage.h"
#include "BPath.h"
#include "BPopUpMenu.h"
#include "BWindow.h"
#include "Clock.h"
#include "Datum.h"
#include "Diagnostics.h"
#include "EvCLink.h"
#include "EventQueries.h"
#include "FindDirectory.h"
#include "FixInUserBootscript.h"
#include "InterfaceDefs.h"
#include "LabelTable.h"
#include "LxLangMenu.h"
#include "Prefs.h"
#include "SharedSettings.h"
#include "SharedWindows.h"
#include "WatcherState.h"

const rgb_color kCountBoxColor = {224, 224, 224, 255};
const rgb_color kCountColor = {10, 10, 10, 255};
const rgb_color kMissedColor = {230, 10, 10, 255};

B_REGISTER_ARCHIVABLE(DeskbarEventView);

namespace {

const int kIconWidth = 16;
const int kIconHeight = 15;

// The watcher's event symbol: a calendar sheet with a red band and two
// rings; the count's box covers the middle of the sheet.
void MakeIconImage(uint8 bits[kIconWidth * kIconHeight])
{
	const uint8 transparent = 255, frame = 251, band = 176, ring = 0, page = 31, dot = 250;
	for (int y = 0; y < kIconHeight; y++) {
		for (int x = 0; x < kIconWidth; x++) {
			uint8 pixel = transparent;
			const bool isRing = x == 3 || x == 12;
			if (y == 0)
				pixel = isRing ? ring : transparent;
			else if (y <= 3)
				pixel = isRing && y == 1 ? ring : band;
			else if (x == 0 || x == kIconWidth - 1 || y == kIconHeight - 1)
				pixel = frame;
			else if ((x == 2 || x == 4) && y % 2 == 0 && y >= 6)
				pixel = dot;
			else
				pixel = page;
			bits[y * kIconWidth + x] = pixel;
		}
	}
}

// EventLView.cpp has the same function for the base class; the two must change together to keep
// one background.
rgb_color WatcherColor()
{
	return tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_DARKEN_1_TINT);
}

void InfoAlert(const char* title, const char* text, const char* button)
{
	BAlert* alert = new BAlert(title, text, button, nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_INFO_ALERT);
	// Go without an invoker returns at once, so the caller is not held until the button is
	// pressed; the alert deletes itself when closed.
	alert->Go(nullptr);
}

} // namespace

// Passing REPLICANT_NAME makes the base class skip its menus, so fPopUp stays null; methods that
// use the menu test for that.
DeskbarEventView::DeskbarEventView(BRect frame)
	:
	EventLView(frame, REPLICANT_NAME),
	fClock(int32(real_time_clock()))
{
	ResizeTo(14, 14);
	InitReplicant();
}

DeskbarEventView::DeskbarEventView(BMessage* archive)
	:
	EventLView(archive),
	fClock(int32(real_time_clock()))
{
	ResizeTo(17, 16);
	// The base constructor for archives leaves out the pulse flag; without it Pulse would not be
	// called and no alarm would open.
	SetFlags(B_WILL_DRAW | B_PULSE_NEEDED);
	InitReplicant();
	AllEventInAlert(&fAlarms, false, true);
	fMissed = OopsEvents();
}

void DeskbarEventView::InitReplicant()
{
	SetViewColor(WatcherColor());
	SetLowColor(WatcherColor());
	SetFontSize(11);
	const int32 now = int32(real_time_clock());
	fStart = new Datum(now);
	fPrefs = new Prefs();
	fPrefs->PutStartUpTime(now);
}

DeskbarEventView::~DeskbarEventView()
{
	// Comes first because closing the next-events window puts its frame into fPrefs, which is
	// saved and deleted further down.
	CloseToolWindows(true, true);
	delete fIcon;
	delete fStart;
	EmptyEventList(&fAlarms);
	if (fPrefs == nullptr)
		fPrefs = new Prefs();
	fPrefs->Save();
	delete fPrefs;
}

// Returns null for an archive of another class; otherwise the caller owns the new view.
BArchivable* DeskbarEventView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, REPLICANT_NAME)) {
		diagnostic("DeskbarEventView: the archive names no %s\n", REPLICANT_NAME);
		return nullptr;
	}
	return new DeskbarEventView(archive);
}

status_t DeskbarEventView::Archive(BMessage* into, bool deep) const
{
	EventLView::Archive(into, deep);
	// The replicant host uses this signature to find the program that holds the class, and the
	// class name to create the view.
	into->AddString("add_on", WATCHER_SIGNATURE);
	into->AddString("class", REPLICANT_NAME);
	return B_OK;
}

void DeskbarEventView::AddIcon()
{
	// Frees the earlier bitmap, as the view may be attached more than once. The rectangle's
	// corners are inclusive, so 0 to 15 gives 16 pixels.
	delete fIcon;
	fIcon = new BBitmap(BRect(0, 0, kIconWidth - 1, kIconHeight - 1), B_CMAP8);
	uint8 bits[kIconWidth * kIconHeight];
	MakeIconImage(bits);
	// Rows of a B_CMAP8 bitmap are padded to four bytes; at 16 pixels there is no padding, so the
	// array can be copied in one piece.
	fIcon->SetBits(bits, sizeof(bits), 0, B_CMAP8);
}

void DeskbarEventView::AttachedToWindow()
{
	AddIcon();
	if (fPopUp == nullptr)
		return;

	// A messenger needs a view that belongs to a window, so the targets are set here and not where
	// the menu is built. SetTargetForItems reaches the items of one menu, hence a call for each
	// submenu.
	const BMessenger self(this);
	fPopUp->SetTargetForItems(self);
	if (fQueryMenu != nullptr)
		fQueryMenu->SetTargetForItems(self);
	fWorkspaceMenu->SetTargetForItems(self);
	fLanguages->SetTargetForItems(self);

	const int32 workspace = SGWorkspace(-1, false);
	if (BMenuItem* item = WorkspaceItem(workspace))
		item->SetMarked(true);
	// Falls back to the entry for the current workspace. A stored 8 on a desktop of 4 has no item
	// of its own, so this one gets the mark.
	if (workspace < 1 || workspace > 9 || workspace > count_workspaces())
		fCurrentItem->SetMarked(true);

	// The call with the last flag set serves as a query, and false is taken as active. The item
	// then carries the opposite command, so the next click switches the state.
	const bool active = !FixInUserBootscript(false, false, true);
	fBootItem->SetMarked(active);
	fBootItem->Message()->what = active ? MSG_BOOTSCRIPT_OFF : MSG_BOOTSCRIPT_ON;

	LanguageChanged();
}

char DeskbarEventView::CountCharacter() const
{
	const int32 count = fAlarms.CountItems();
	return count > 9 ? 'X' : char('0' + count);
}

void DeskbarEventView::Draw(BRect)
{
	if (fIcon != nullptr) {
		const drawing_mode mode = DrawingMode();
		// B_OP_OVER leaves out the transparent pixels, so the tray shows around the rings. The
		// former mode is put back for the text.
		SetDrawingMode(B_OP_OVER);
		DrawBitmap(fIcon, BPoint(1, 1));
		SetDrawingMode(mode);
	}
	const char text[2] = {CountCharacter(), '\0'};
	SetHighColor(kCountBoxColor);
	// Text edges are blended against the low colour, so it has to match the box under the digit.
	SetLowColor(kCountBoxColor);
	FillRect(BRect(8, 2, 15, 12));
	SetHighColor(fMissed > 0 ? kMissedColor : kCountColor);
	DrawString(text, BPoint(8, 11));
}

void DeskbarEventView::MouseDown(BPoint where)
{
	MakeFocus(true);
	BPoint point;
	uint32 buttons = 0;
	GetMouse(&point, &buttons);
	// Tested first, so a click with both buttons opens the folder. The base class, which would
	// open the menu for the primary button too, is reached with other clicks only.
	if (buttons & B_PRIMARY_MOUSE_BUTTON) {
		BPath events;
		if (find_directory(B_USER_DIRECTORY, &events) == B_OK && events.Append("events") == B_OK)
			OpenWithTracker(events.Path());
		return;
	}
	EventLView::MouseDown(where);
}

// Neither closes windows nor redraws; that is left to the callers. The clock is told last, when
// the new list is complete.
void DeskbarEventView::Rescan()
{
	AllEventInAlert(&fAlarms, false, true);
	fMissed = OopsEvents();
	fClock.Rescanned(&fAlarms, int32(real_time_clock()));
}

void DeskbarEventView::Pulse()
{
	const int32 now = int32(real_time_clock());
	const bool newDay = fClock.Advance(now);

	// Handles at most one alarm a pulse. It comes before the rescan because due points into the
	// list that Rescan refills. Fired is told even when no path was found.
	if (EvCLink* due = fClock.DueAlarm(&fAlarms)) {
		const char* path = due->fEntry != nullptr ? due->fEntry->EntryPath() : nullptr;
		if (path != nullptr)
			OpenWithTracker(path);
		fClock.Fired(due, now);
	}

	const bool rescan = fClock.RescanDue();
	if (rescan || newDay) {
		CloseToolWindows(true, true);
		Rescan();
		Invalidate();
	}
}

void DeskbarEventView::CloseToolWindows(bool closeNext, bool closeAbout)
{
	if (be_app == nullptr)
		return;
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		if (window == nullptr || window->Title() == nullptr)
			continue;
		// Windows are recognised by their titles, and the stored pointer tells whether this view
		// opened one.
		const bool isNext = strstr(window->Title(), NEXT_WINDOW_NAME) != nullptr;
		const bool isAbout = strstr(window->Title(), ABOUT_WINDOW_NAME) != nullptr;
		if (isNext && closeNext && fNextWindow != nullptr) {
			if (!window->Lock())
				continue;
			if (fPrefs != nullptr) {
				// The frame is read before Quit, after which the window must not be touched; Quit
				// needs the lock taken above.
				fPrefs->fNextFrame = window->Frame();
				fPrefs->PutRect(PREFS_NEXT_FRAME, &fPrefs->fNextFrame);
			}
			window->Quit();
			fNextWindow = nullptr;
			// The loop's increment turns this into 0. The walk still ends, because the pointer
			// just cleared keeps this branch from being taken again.
			i = -1;  // the list changed: walk it again
		} else if (isAbout && closeAbout && fAboutWindow != nullptr) {
			if (!window->Lock())
				continue;
			window->Quit();
			fAboutWindow = nullptr;
			i = -1;
		}
	}
}

void DeskbarEventView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_QUERY_ACTIVE:
		case MSG_QUERY_IDLE:
		case MSG_QUERY_URL:
		case MSG_QUERY_MAIL:
		case MSG_QUERY_RULE:
		case MSG_QUERY_WARN:
			// Turns the code into a number from 1, with MSG_QUERY_ACTIVE as 1; the query codes
			// must therefore stay consecutive.
			OpenQuery(int32(message->what - MSG_QUERY_ACTIVE + 1), nullptr);
			break;
		case MSG_NEW_EVENT:
			OpenForNewEvent();
			break;
		case MSG_NEXT_WINDOW:
			// Closing an open window stores its frame in fPrefs, from where next24rect takes it,
			// so the new window appears in the old place.
			CloseToolWindows(true, false);
			if (fPrefs != nullptr)
				next24rect = fPrefs->fNextFrame;
			fNextWindow = ShowNextWindow(&fAlarms, uint32(fClock.SecondsOfDay()));
			// A rescan in Pulse closes this window, so the countdown set here also affects how
			// long it stays open.
			fClock.SetCountdown(130);
			break;
		case MSG_RESCAN:
			CloseToolWindows(true, true);
			Rescan();
			Invalidate();
			fClock.SetCountdown(145);
			break;
		case MSG_ABOUT:
			CloseToolWindows(false, true);
			fAboutWindow = ShowAboutWindow(1);
			break;
		case MSG_REMOVE:
			Remove();
			break;
		case MSG_INCOMING:
			InfoAlert("Info", "RFID\n..incoming Message", REPLICANT_NAME);
			break;
		case MSG_LANGUAGE:
			if (fLanguages != nullptr) {
				fLanguages->ClearList();
				// The built-in labels go back into the list before the chosen file is applied, as
				// in EventLView::Init.
				fLanguages->MirrorThisList(eLabel);
				fLanguages->SetLangFile(message);
			}
			LanguageChanged();
			break;
		case MSG_LANGUAGE_CHANGED:
			LanguageChanged();
			break;
		case MSG_BOOTSCRIPT:
		case MSG_BOOTSCRIPT_ON:
		case MSG_BOOTSCRIPT_OFF:
			StartViaBootscript(message);
			break;
		case MSG_WORKSPACE_CURRENT:
			WorkspaceSett(-1);
			break;
		default:
			// Nine consecutive codes stand for workspaces 1 to 9; MSG_WORKSPACE_1 + 3 selects 4.
			if (message->what >= uint32(MSG_WORKSPACE_1)
				&& message->what <= uint32(MSG_WORKSPACE_1 + 8)) {
				WorkspaceSett(int32(message->what - MSG_WORKSPACE_1 + 1));
				break;
			}
			EventLView::MessageReceived(message);
	}
}

// Stores the choice and moves the mark by hand: all marks are cleared, then one is set. A value
// outside 1 to 9, such as the -1 sent for the current workspace, marks fCurrentItem.
void DeskbarEventView::WorkspaceSett(int32 workspace)
{
	if (fCurrentItem == nullptr)
		return;
	fCurrentItem->SetMarked(false);
	for (int32 n = 1; n <= 9; n++) {
		if (BMenuItem* item = WorkspaceItem(n))
			item->SetMarked(false);
	}
	SGWorkspace(workspace, true);
	if (workspace >= 1 && workspace <= 9) {
		if (BMenuItem* item = WorkspaceItem(workspace))
			item->SetMarked(true);
	} else {
		fCurrentItem->SetMarked(true);
	}
}

void DeskbarEventView::StartViaBootscript(BMessage* message)
{
	if (fBootItem == nullptr)
		return;
	if (message->what == MSG_BOOTSCRIPT_OFF) {
		FixInUserBootscript(false, false, false);
		fBootItem->Message()->what = MSG_BOOTSCRIPT_ON;
	} else if (message->what == MSG_BOOTSCRIPT_ON) {
		FixInUserBootscript(false, true, false);
		fBootItem->Message()->what = MSG_BOOTSCRIPT_OFF;
	}
	// The state is asked for again instead of assumed, so the mark shows what the change really
	// achieved.
	fBootItem->SetMarked(!FixInUserBootscript(false, false, true));
}

void DeskbarEventView::LanguageChanged()
{
	EventLView::LanguageChanged();
	if (fWorkspaceItem != nullptr) {
		fWorkspaceItem->SetLabel(getLabel(37));
		fCurrentItem->SetLabel(getLabel(154));
	}
}

void DeskbarEventView::Remove()
{
	CloseToolWindows(true, true);
	// Stored before the item is removed, because the destructor saves fPrefs. After RemoveItem the
	// code uses no member of the view.
	if (fPrefs != nullptr)
		fPrefs->PutShutDowmTime(int32(real_time_clock()));
	else
		AnyAlert("REMOVE Downtime UNSET!", "ok");
	BDeskbar deskbar;
	if (deskbar.RemoveItem(REPLICANT_NAME) != B_OK)
		InfoAlert("Info", "Deskbar-ERR: RemoveItem(): ", "OK");
	if (deskbar.HasItem(REPLICANT_NAME))
		InfoAlert(nullptr, " Hat immernoch ein 'DeskEventLView", "OK");
}

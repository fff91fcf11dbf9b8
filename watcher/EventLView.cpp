/*
 * Builds the watcher's popup menu, keeps its labels in the chosen language and opens it on a mouse
 * click. Init loads the remembered dictionary first and then creates the items, whose messages are
 * handled in the derived DeskbarEventView. That class also sets the items' targets and marks once
 * the view is in a window. A view named REPLICANT_NAME and built from a frame has no menu, so a
 * null fPopUp is a normal state here.
 */
#include "EventLView.h"

#include <cstdio>
#include <cstring>

#include "AlarmScan.h"
#include "BMenu.h"
#include "BMenuItem.h"
#include "BMessage.h"
#include "BPath.h"
#include "BPopUpMenu.h"
#include "Diagnostics.h"
#include "FindDirectory.h"
#include "InterfaceDefs.h"
#include "LabelTable.h"
#include "LxLangMenu.h"

namespace {

rgb_color WatcherColor()
{
	return tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_DARKEN_1_TINT);
}

// The saved queries of the submenu: what-code, label and the text the item
// carries before the first relabelling.
struct QueryItem {
	uint32 what;
	int label;
	const char* firstText;
};

// LanguageChanged finds the items by their what-code, so each code may appear once. MSG_QUERY_WARN
// is absent because it has its own item in the main menu.
const QueryItem kQueryItems[] = {
	{MSG_QUERY_ACTIVE, 120, "Aktiv"},
	{MSG_QUERY_IDLE, 121, "Idle"},
	{MSG_QUERY_URL, 122, "Url"},
	{MSG_QUERY_MAIL, 123, "Mail"},
	{MSG_QUERY_RULE, 124, "Rule"},
};

// The queries are offered for events of the user's home folder; the home of
// the original desktop is this layer's home folder.
bool QueriesOffered()
{
	BPath home;
	if (find_directory(B_USER_DIRECTORY, &home) != B_OK || home.Path() == nullptr)
		return false;
	return IsUserEventPath(home.Path());
}

} // namespace

EventLView::EventLView(BRect frame, const char* name)
	:
	BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
{
	SetFlags(B_WILL_DRAW | B_PULSE_NEEDED);
	SetViewColor(WatcherColor());
	SetLowColor(WatcherColor());
	BFont font(be_bold_font);
	font.SetSize(8);
	SetFont(&font);
	// The view handed to the tray bears this name and needs no menu; any other name, or none, gets
	// one.
	if (name == nullptr || strcmp(name, REPLICANT_NAME) != 0)
		Init();
}

EventLView::EventLView(BMessage* archive)
	:
	BView(archive)
{
	SetResizingMode(B_FOLLOW_ALL_SIDES);
	SetFlags(B_WILL_DRAW);
	// Runs whatever the archived name is: the view made from an archive is the one the user
	// clicks.
	Init();
}

EventLView::~EventLView()
{
	// The popup owns its items and they own their submenus, so the query, workspace and language
	// menus go with it.
	delete fPopUp;
}

void EventLView::Init()
{
	// The remembered dictionary is loaded into the label store at once.
	fLanguages = new LxLangMenu("Language", "Agendo");
	fLanguages->MirrorThisList(eLabel);
	// A path of six characters or fewer counts as no remembered dictionary. Loading comes before
	// the items are made, as they take their texts from getLabel.
	if (strlen(fLanguages->SelectedPath()) > 6)
		fLanguages->LoadLangFile(fLanguages->SelectedPath());

	// The two false flags switch off radio mode and taking the label from the marked item, so
	// marks are set by hand.
	fPopUp = new BPopUpMenu("PopUpEMenu", false, false);
	fPopUp->SetFont(be_plain_font);

	fNewItem = new BMenuItem(getLabel(1), new BMessage(MSG_NEW_EVENT));
	fPopUp->AddItem(fNewItem);
	fPopUp->AddSeparatorItem();
	fNextItem = new BMenuItem(getLabel(39), new BMessage(MSG_NEXT_WINDOW));
	fPopUp->AddItem(fNextItem);
	fRescanItem = new BMenuItem(getLabel(38), new BMessage(MSG_RESCAN));
	fPopUp->AddItem(fRescanItem);
	fWarnItem = new BMenuItem(getLabel(120), new BMessage(MSG_QUERY_WARN));
	fPopUp->AddItem(fWarnItem);
	// When the queries are not offered, fQueryMenu stays null, and code that uses it tests for
	// that.
	if (QueriesOffered()) {
		fQueryMenu = new BMenu(getLabel(15));
		for (const QueryItem& query : kQueryItems)
			fQueryMenu->AddItem(new BMenuItem(query.firstText, new BMessage(query.what)));
		fQueryItem = new BMenuItem(fQueryMenu);
		fPopUp->AddItem(fQueryItem);
	}
	fPopUp->AddSeparatorItem();
	fRemoveItem = new BMenuItem(getLabel(33), new BMessage(MSG_REMOVE));
	fPopUp->AddItem(fRemoveItem);
	fPopUp->AddSeparatorItem();
	fBootItem = new BMenuItem(getLabel(31), new BMessage(MSG_BOOTSCRIPT));
	fPopUp->AddItem(fBootItem);

	fWorkspaceMenu = new BMenu(getLabel(37));
	fCurrentItem = new BMenuItem(getLabel(154), new BMessage(MSG_WORKSPACE_CURRENT));
	fWorkspaceMenu->AddItem(fCurrentItem);
	const int32 workspaces = count_workspaces();
	// Entries 1 to 6 are made in any case. With 7 workspaces, 7 is added and the loop ends at 8,
	// since 7 <= 8 - 1.
	for (int32 n = 1; n <= 9; n++) {
		// "7" to "9" only for as many workspaces as there are.
		if (n > 6 && workspaces <= n - 1)
			break;
		char label[4];
		snprintf(label, sizeof(label), "%d", int(n));
		// The code is MSG_WORKSPACE_1 plus n - 1, which DeskbarEventView::MessageReceived turns
		// back into n.
		fWorkspaceItems[n - 1] = new BMenuItem(label, new BMessage(MSG_WORKSPACE_1 + n - 1));
		fWorkspaceMenu->AddItem(fWorkspaceItems[n - 1]);
	}
	fWorkspaceItem = new BMenuItem(fWorkspaceMenu);
	fPopUp->AddItem(fWorkspaceItem);
	fPopUp->AddSeparatorItem();
	fAboutItem = new BMenuItem(getLabel(13), new BMessage(MSG_ABOUT));
	fPopUp->AddItem(fAboutItem);
	fPopUp->AddSeparatorItem();
	fLanguageItem = new BMenuItem(fLanguages);
	fPopUp->AddItem(fLanguageItem);
}

// Takes the number as shown in the menu, from 1; a number outside 1 to 9 gives null, so callers
// test the result.
BMenuItem* EventLView::WorkspaceItem(int32 n) const
{
	if (n < 1 || n > 9)
		return nullptr;
	return fWorkspaceItems[n - 1];
}

void EventLView::AttachedToWindow()
{
	LanguageChanged();
}

void EventLView::LanguageChanged()
{
	// Without the popup none of the items below exist.
	if (fPopUp == nullptr)
		return;
	fNewItem->SetLabel(getLabel(1));
	fNextItem->SetLabel(getLabel(39));
	fRescanItem->SetLabel(getLabel(38));
	fRemoveItem->SetLabel(getLabel(33));
	fAboutItem->SetLabel(getLabel(13));
	fWarnItem->SetLabel(getLabel(125));
	if (fQueryMenu != nullptr) {
		fQueryItem->SetLabel(getLabel(15));
		for (const QueryItem& query : kQueryItems) {
			if (BMenuItem* item = fQueryMenu->FindItem(query.what))
				item->SetLabel(getLabel(query.label));
		}
	}
}

void EventLView::MouseDown(BPoint where)
{
	BPoint point;
	uint32 buttons = 0;
	GetMouse(&point, &buttons);
	if (fPopUp == nullptr
		|| (buttons & (B_SECONDARY_MOUSE_BUTTON | B_PRIMARY_MOUSE_BUTTON)) == 0)
		return;
	// The popup expects screen coordinates. The flags make it send the chosen item's message and
	// return at once, so the window keeps running while the menu is open.
	fPopUp->Go(ConvertToScreen(where), true, false, true);
}

void EventLView::Pulse()
{
	diagnostic("EventLView: pulse\n");
}

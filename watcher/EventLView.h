// The watcher's menu view: a small view whose popup menu offers a new event,
// the next-events window, a rescan, the saved queries, the workspace for the
// watcher's windows, the boot-script entry, the about window, removal and the
// language. The tray replicant builds on it; the watcher's own window shows
// it alone. A view named "Vigilbar" (the replicant handed to the tray) has no
// menus.
#pragma once

#include "BView.h"

class BMenu;
class BMenuItem;
class BPopUpMenu;
class LxLangMenu;

#define REPLICANT_NAME "Vigilbar"

// What-codes of the menu's items.
enum {
	MSG_NEW_EVENT = 'Enew',
	MSG_NEXT_WINDOW = 'Evpr',
	MSG_RESCAN = 'Evp2',
	MSG_ABOUT = 'Evab',
	MSG_REMOVE = 'Evqt',
	MSG_QUERY_ACTIVE = 'EQ_1',
	MSG_QUERY_IDLE = 'EQ_2',
	MSG_QUERY_URL = 'EQ_3',
	MSG_QUERY_MAIL = 'EQ_4',
	MSG_QUERY_RULE = 'EQ_5',
	MSG_QUERY_WARN = 'EQ_6',
	MSG_BOOTSCRIPT = 'UBS_',
	MSG_BOOTSCRIPT_ON = 'UBS+',
	MSG_BOOTSCRIPT_OFF = 'UBS-',
	MSG_WORKSPACE_CURRENT = 'wsp-',
	MSG_WORKSPACE_1 = 'wsp1',  // 'wsp1' ... 'wsp9'
	MSG_LANGUAGE = 'lxCL',
	MSG_LANGUAGE_CHANGED = '_BLC',
	MSG_INCOMING = 'RFID'
};

class EventLView : public BView {
public:
	EventLView(BRect frame, const char* name);
	explicit EventLView(BMessage* archive);
	~EventLView() override;

	void AttachedToWindow() override;
	void MouseDown(BPoint where) override;
	void Pulse() override;

	// Builds the language menu and the popup menu.
	void Init();
	// Sets the item labels again from the label store.
	void LanguageChanged();

	BPopUpMenu* PopUpMenu() const { return fPopUp; }
	LxLangMenu* Languages() const { return fLanguages; }

protected:
	// The workspace item for n (1-9), or null when the menu has none.
	BMenuItem* WorkspaceItem(int32 n) const;

	LxLangMenu* fLanguages = nullptr;
	BPopUpMenu* fPopUp = nullptr;
	BMenu* fQueryMenu = nullptr;
	BMenu* fWorkspaceMenu = nullptr;
	BMenuItem* fNewItem = nullptr;
	BMenuItem* fNextItem = nullptr;
	BMenuItem* fRescanItem = nullptr;
	BMenuItem* fWarnItem = nullptr;
	BMenuItem* fQueryItem = nullptr;
	BMenuItem* fRemoveItem = nullptr;
	BMenuItem* fBootItem = nullptr;
	BMenuItem* fWorkspaceItem = nullptr;
	BMenuItem* fCurrentItem = nullptr;
	BMenuItem* fWorkspaceItems[9] = {};
	BMenuItem* fAboutItem = nullptr;
	BMenuItem* fLanguageItem = nullptr;
};

// The editor's document window: the menu bar and, below it, the event form
// or the overview calendar in its place; the save panel, the question
// before closing with unsaved changes, and the window's place.
#pragma once

#include "BWindow.h"

class BFilePanel;
class BList;
class BMenu;
class BMenuBar;
class BMenuItem;
class LxLangMenu;
class TEventOver;
class TEventView;
struct entry_ref;

// Commands of the window's menus.
enum {
	WIN_NEW_EVENT = 128,
	WIN_SAVE = 129,
	WIN_SAVE_AS = 130,
	WIN_REVERT = 131,
	WIN_GROUP = 134,
	WIN_CATEGORIE = 135,
	WIN_LAUNCH_WATCHER = 'ISWA',
	WIN_IMPORT_CALENDAR = 'II4C',
	WIN_IMPORT = 'II4F',
	WIN_EXPORT = 'IE2F',
	WIN_WARN = 'WARN',
	WIN_OVERVIEW = 'OVER',
	WIN_CLOSED = 'Agen'
};

class TEventWindow : public BWindow {
public:
	TEventWindow(BRect frame, const char* title, entry_ref* ref);
	~TEventWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void MenusBeginning() override;

	virtual void LxLanguageChanged(BMessage* message);
	virtual void LanguageChanged();

	void SetField(int32 index, const char* text);
	// The proposed file name into a buffer of at least 256 bytes.
	void DefaultName(char* name);
	void SaveAs();
	// 0, 1, 2, or 99 for the stored date order.
	void SetTimeFormat(int32 format, BMessage* message);

	// For the application and the tests.
	const entry_ref* Ref() const { return fRef; }
	TEventView* Form() const { return fForm; }
	TEventOver* Overview() const { return fOverview; }
	BMenuBar* MenuBar() const { return fMenuBar; }
	BFilePanel* SavePanel() const { return fSavePanel; }
	BMenuItem* ItemFor(uint32 command) const;

private:
	void _BuildMenus();
	void _ToggleOverview();
	void _SaveRequested(BMessage* message);
	void _RememberPlace();

	BFilePanel* fSavePanel;
	BMenuBar* fMenuBar;
	BMenuItem* fCopyItem;
	BMenuItem* fCutItem;
	BMenuItem* fPasteItem;
	BMenuItem* fRevertItem;
	BMenuItem* fSaveItem;
	BMenuItem* fWarnItem;
	BMenuItem* fWatcherItem;
	BMenuItem* fImportItem;
	BMenuItem* fCalendarItem;
	BMenuItem* fExportItem;
	BMenu* fDateMenu;
	TEventView* fForm;
	TEventOver* fOverview;
	LxLangMenu* fLangMenu;
	entry_ref* fRef;
	BList* fAlarmList;
};

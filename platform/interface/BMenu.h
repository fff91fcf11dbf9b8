// A menu: a list of items shown as a Qt menu. In radio mode marking an
// item unmarks the others; with label-from-marked the item that holds the
// menu (its superitem) shows the marked item's label.
#pragma once

#include <vector>

#include "BMessenger.h"
#include "BView.h"

class BMenuItem;
class QMenu;

enum menu_layout { B_ITEMS_IN_ROW = 0, B_ITEMS_IN_COLUMN, B_ITEMS_IN_MATRIX };

class BMenu : public BView {
public:
	explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	BMenu(const char* name, float width, float height);
	~BMenu() override;

	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddItem(BMenu* submenu);
	bool AddItem(BMenu* submenu, int32 index);
	bool AddSeparatorItem();
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItem(BMenu* submenu);
	bool RemoveItems(int32 index, int32 count, bool deleteItems = false);

	int32 CountItems() const { return int32(fItems.size()); }
	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 IndexOf(BMenuItem* item) const;
	int32 IndexOf(BMenu* submenu) const;
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindMarked() const;
	int32 FindMarkedIndex() const;

	virtual status_t SetTargetForItems(BHandler* target);
	virtual status_t SetTargetForItems(BMessenger messenger);
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	virtual void SetRadioMode(bool on);
	bool IsRadioMode() const { return fRadioMode; }
	virtual void SetLabelFromMarked(bool on);
	bool IsLabelFromMarked() const { return fLabelFromMarked; }
	menu_layout Layout() const { return fLayout; }

	BMenuItem* Superitem() const { return fSuperitem; }
	BMenu* Supermenu() const;

	// For the layer.
	QMenu* _Menu() const { return fMenu; }
	void _SetSuperitem(BMenuItem* item) { fSuperitem = item; }
	void _ItemMarked(BMenuItem* item);
	// The window whose MenusBeginning runs when the menu opens.
	BWindow* _OwnerWindow() const;
	bool _DeliversMessages() const;
	void _SetDeliversMessages(bool deliver) { fDeliversMessages = deliver; }
	// A pop-up menu belongs to the window that opened it.
	void _SetOpener(BWindow* window);

protected:
	std::vector<BMenuItem*> fItems;

private:
	void _Init(const char* name, menu_layout layout);

	QMenu* fMenu;
	BMenuItem* fSuperitem = nullptr;
	menu_layout fLayout;
	bool fEnabled = true;
	bool fRadioMode = false;
	bool fLabelFromMarked = false;
	bool fDeliversMessages = true;
	BWindow* fOpener = nullptr;
	int32 fOpenerToken = 0;
};

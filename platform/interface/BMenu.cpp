/*
 * Keeps a list of items and mirrors it, action by action, in a Qt menu or, for a BMenuBar, in the
 * Qt menu bar. An item points to the menu it is in, and a submenu points to the item that holds
 * it; following these links upward finds the window to notify and the menu that decides about
 * delivery. Marks travel the same way: a marked item reports to its menu, which may unmark the
 * others and relabel its superitem. The menu deletes the items still in its list, while a removed
 * item is left to the caller.
 */
#include "BMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cstring>

#include "BMenuBar.h"
#include "BMenuField.h"
#include "BMenuItem.h"
#include "BMessage.h"
#include "BSeparatorItem.h"
#include "BWindow.h"
#include "QtSupport.h"

BMenu::BMenu(const char* name, menu_layout layout)
	: BView(BRect(0, 0, 10, 10), name, B_FOLLOW_NONE, B_WILL_DRAW)
{
	_Init(name, layout);
}

BMenu::BMenu(const char* name, float width, float height)
	: BView(BRect(0, 0, width, height), name, B_FOLLOW_NONE, B_WILL_DRAW)
{
	_Init(name, B_ITEMS_IN_MATRIX);
}

void BMenu::_Init(const char* name, menu_layout layout)
{
	fLayout = layout;
	fMenu = new QMenu(QString::fromUtf8(name != nullptr ? name : ""));
	// MenusBeginning and MenusEnded frame the use of the window's menu bar.
	auto tellWindow = [this](void (BWindow::*hook)()) {
		return [this, hook] {
			// Only a menu hanging directly in a bar reports, so opening a nested submenu doesn't
			// call the hooks again.
			if (dynamic_cast<BMenuBar*>(Supermenu()) == nullptr)
				return;
			if (BWindow* window = _OwnerWindow()) {
				window->Lock();
				(window->*hook)();
				window->Unlock();
			}
		};
	};
	QObject::connect(fMenu, &QMenu::aboutToShow, fMenu, tellWindow(&BWindow::MenusBeginning));
	QObject::connect(fMenu, &QMenu::aboutToHide, fMenu, tellWindow(&BWindow::MenusEnded));
}

BMenu::~BMenu()
{
	// With the list emptied and the item's menu cleared, the item's destructor doesn't call
	// RemoveItem on a menu that is being destroyed.
	std::vector<BMenuItem*> items;
	items.swap(fItems);
	for (BMenuItem* item : items) {
		item->_SetMenu(nullptr);
		delete item;
	}
	if (fSuperitem != nullptr) {
		BMenuItem* super = fSuperitem;
		fSuperitem = nullptr;
		(void)super;
	}
	// deleteLater leaves the QMenu alive until the event loop runs, and the connected lambdas hold
	// this object's pointer, so the signals must be cut first.
	fMenu->disconnect();
	fMenu->deleteLater();
}

// A bar also has the QMenu that BMenu creates, but its items go into the QMenuBar. Inserting and
// removing must both ask here, so they act on the same widget.
static QWidget* action_host(BMenu* menu)
{
	if (BMenuBar* bar = dynamic_cast<BMenuBar*>(menu))
		return bar->_Bar();
	return menu->_Menu();
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item can be in one menu at a time, and an index equal to the count appends. On false the
	// caller still owns the item.
	if (item == nullptr || item->Menu() != nullptr || index < 0 || index > CountItems())
		return false;
	// This is read before the insertion shifts the list. With A, B, C and index 1 it is B's
	// action, giving A, X, B, C; null makes Qt append.
	QAction* before = index < CountItems() ? fItems[size_t(index)]->_Action() : nullptr;
	fItems.insert(fItems.begin() + index, item);
	action_host(this)->insertAction(before, item->_Action());
	item->_SetMenu(this);
	// An item may arrive already marked, and in radio mode the others must then lose their mark.
	if (item->IsMarked())
		_ItemMarked(item);
	return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
	return AddItem(submenu, CountItems());
}

bool BMenu::AddItem(BMenu* submenu, int32 index)
{
	if (submenu == nullptr || submenu->Superitem() != nullptr)
		return false;
	// The new item makes itself the submenu's superitem and takes ownership of the submenu.
	BMenuItem* item = new BMenuItem(submenu);
	if (!AddItem(item, index)) {
		submenu->_SetSuperitem(nullptr);
		return false;
	}
	return true;
}

bool BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem());
}

// The search compares pointers, so an item that isn't in this menu is left untouched. The removed
// item is not deleted.
bool BMenu::RemoveItem(BMenuItem* item)
{
	auto at = std::find(fItems.begin(), fItems.end(), item);
	if (at == fItems.end())
		return false;
	fItems.erase(at);
	action_host(this)->removeAction(item->_Action());
	item->_SetMenu(nullptr);
	return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = ItemAt(index);
	if (item != nullptr)
		RemoveItem(item);
	return item;
}

bool BMenu::RemoveItem(BMenu* submenu)
{
	int32 index = IndexOf(submenu);
	if (index < 0)
		return false;
	BMenuItem* item = ItemAt(index);
	RemoveItem(item);
	return true;
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	// A range that doesn't fit is refused before anything is removed.
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	for (int32 i = 0; i < count; i++) {
		// The index stays the same because later items move down: index 1 and count 2 on A, B, C,
		// D removes B, then C.
		BMenuItem* item = RemoveItem(index);
		if (deleteItems)
			delete item;
	}
	return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[size_t(index)];
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != nullptr ? item->Submenu() : nullptr;
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
	auto at = std::find(fItems.begin(), fItems.end(), item);
	return at == fItems.end() ? -1 : int32(at - fItems.begin());
}

int32 BMenu::IndexOf(BMenu* submenu) const
{
	// Plain items have a null submenu, so a null argument would match the first of them without
	// the test.
	for (size_t i = 0; i < fItems.size(); i++)
		if (submenu != nullptr && fItems[i]->Submenu() == submenu)
			return int32(i);
	return -1;
}

// The search goes depth first: an item's own label is tried before the contents of its submenu,
// and the comparison is exact and case-sensitive.
BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == nullptr)
		return nullptr;
	for (BMenuItem* item : fItems) {
		if (item->Submenu() == nullptr && strcmp(item->Label(), label) == 0)
			return item;
		if (item->Submenu() != nullptr) {
			if (strcmp(item->Label(), label) == 0)
				return item;
			if (BMenuItem* found = item->Submenu()->FindItem(label))
				return found;
		}
	}
	return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
	for (BMenuItem* item : fItems) {
		// Command() is 0 for an item without a message, so such items must be skipped or a search
		// for 0 would find them.
		if (item->Message() != nullptr && item->Command() == command)
			return item;
		if (item->Submenu() != nullptr)
			if (BMenuItem* found = item->Submenu()->FindItem(command))
				return found;
	}
	return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems)
		if (item->IsMarked())
			return item;
	return nullptr;
}

int32 BMenu::FindMarkedIndex() const
{
	// Without a marked item this looks up null, which isn't in the list, and returns -1.
	return IndexOf(FindMarked());
}

// This reaches the direct items; items inside submenus keep their own targets.
status_t BMenu::SetTargetForItems(BHandler* target)
{
	for (BMenuItem* item : fItems)
		item->SetTarget(target);
	return B_OK;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	for (BMenuItem* item : fItems)
		item->SetTarget(messenger);
	return B_OK;
}

void BMenu::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	fMenu->setEnabled(enabled);
	// The menu's entry in its parent is a separate action, which also stays disabled while the
	// superitem is disabled.
	fMenu->menuAction()->setEnabled(enabled && (fSuperitem == nullptr || fSuperitem->IsEnabled()));
}

void BMenu::SetRadioMode(bool on)
{
	fRadioMode = on;
	// Showing the marked label relies on radio mode, so it ends with it.
	if (!on)
		fLabelFromMarked = false;
	// The menu doesn't change here; the call makes each item refresh whether its action can be
	// checked.
	for (BMenuItem* item : fItems)
		item->_SetMenu(this);
}

void BMenu::SetLabelFromMarked(bool on)
{
	// Turning this on forces radio mode on, but turning it off leaves radio mode as it is.
	fLabelFromMarked = on;
	if (on)
		SetRadioMode(true);
	if (on && fSuperitem != nullptr)
		if (BMenuItem* marked = FindMarked())
			fSuperitem->SetLabel(marked->Label());
}

BMenu* BMenu::Supermenu() const
{
	return fSuperitem != nullptr ? fSuperitem->Menu() : nullptr;
}

void BMenu::_ItemMarked(BMenuItem* item)
{
	if (fRadioMode) {
		// SetMarked(false) doesn't call back into the menu, so this loop can't recurse.
		for (BMenuItem* other : fItems)
			if (other != item && other->IsMarked())
				other->SetMarked(false);
	}
	if (fLabelFromMarked && fSuperitem != nullptr)
		fSuperitem->SetLabel(item->Label());
}

// Climbs from menu to superitem to that item's menu until one has a window. At the top it falls
// back to the opener or the menu field, and returns null when neither is there.
BWindow* BMenu::_OwnerWindow() const
{
	const BMenu* menu = this;
	while (true) {
		if (menu->Window() != nullptr)
			return menu->Window();
		BMenuItem* super = menu->Superitem();
		if (super == nullptr) {
			// The opener may have gone since the menu was opened, so its token is checked before
			// the pointer is returned.
			if (menu->fOpener != nullptr
				&& BLooper::FromLooperToken(menu->fOpenerToken) == menu->fOpener)
				return menu->fOpener;
			return nullptr;
		}
		if (super->Menu() == nullptr) {
			// The item of a menu field.
			if (BMenuField* field = super->_Field())
				return field->Window();
			return nullptr;
		}
		menu = super->Menu();
	}
}

void BMenu::_SetOpener(BWindow* window)
{
	fOpener = window;
	fOpenerToken = window != nullptr ? window->LooperToken() : 0;
}

// The topmost menu's flag decides; flags set on submenus have no effect while they hang below it.
bool BMenu::_DeliversMessages() const
{
	const BMenu* menu = this;
	while (menu->Supermenu() != nullptr)
		menu = menu->Supermenu();
	return menu->fDeliversMessages;
}

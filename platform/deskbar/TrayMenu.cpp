/*
 * Copies a menu tree into a flat vector in which an entry's id is its index, and finds the live
 * item for an id again. Capture replaces the whole copy, so an id is meaningful only for the
 * capture that produced it.
 */
#include "TrayMenu.h"

#include "BMenu.h"
#include "BMenuItem.h"
#include "BSeparatorItem.h"

TrayMenu::TrayMenu()
{
	Clear();
}

void TrayMenu::Clear()
{
	// The root entry is present even in an empty copy, hence IsEmpty tests for a size of at most
	// 1.
	fEntries.assign(1, TrayMenuEntry());
	fEntries[0].submenu = true;
}

void TrayMenu::Capture(const BMenu* menu)
{
	Clear();
	if (menu != nullptr)
		CaptureLevel(menu, 0, {});
}

void TrayMenu::CaptureLevel(const BMenu* menu, int32 parent, std::vector<int32> path)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (item == nullptr)
			continue;
		TrayMenuEntry entry;
		entry.path = path;
		// i also counts null items that were skipped, so the path stays valid for ItemAt.
		entry.path.push_back(i);
		entry.separator = dynamic_cast<BSeparatorItem*>(item) != nullptr;
		if (!entry.separator) {
			entry.label = item->Label();
			entry.enabled = item->IsEnabled() && menu->IsEnabled();
			entry.marked = item->IsMarked();
			entry.radio = menu->IsRadioMode();
		}
		BMenu* submenu = item->Submenu();
		entry.submenu = submenu != nullptr;
		// With Open, Recent holding A, and Quit, the ids are 1, 2, 3 for A with path {1, 0}, and 4
		// for Quit.
		int32 id = int32(fEntries.size());
		fEntries.push_back(entry);
		// Reached by index because push_back may have moved the entries. The recursion below
		// likewise gets the path as a copy.
		fEntries[size_t(parent)].children.push_back(id);
		if (submenu != nullptr)
			CaptureLevel(submenu, id, fEntries[size_t(id)].path);
	}
}

const TrayMenuEntry* TrayMenu::EntryAt(int32 id) const
{
	if (id < 0 || id >= int32(fEntries.size()))
		return nullptr;
	return &fEntries[size_t(id)];
}

BMenuItem* TrayMenu::ItemFor(int32 id, const BMenu* menu) const
{
	const TrayMenuEntry* entry = EntryAt(id);
	if (entry == nullptr || id == 0 || menu == nullptr)
		return nullptr;
	BMenuItem* item = nullptr;
	// Each index picks an item and its submenu becomes the next level; a path running past a
	// missing submenu ends in null.
	for (int32 index : entry->path) {
		if (menu == nullptr)
			return nullptr;
		item = menu->ItemAt(index);
		if (item == nullptr)
			return nullptr;
		menu = item->Submenu();
	}
	// The menu changed since the copy: its item there is another one.
	if (item == nullptr || entry->separator || entry->label != item->Label())
		return nullptr;
	return item;
}

// Private: a copy of a pop-up menu's entries, as a tray host that shows the
// menu itself (a StatusNotifierItem host) needs them. Entry 0 is the menu;
// the others are numbered in display order, depth first, and each keeps the
// path of item indexes that leads to it, so that a choice made later finds
// the item again in the menu as it is then.
#pragma once

#include <string>
#include <vector>

#include "SupportDefs.h"

class BMenu;
class BMenuItem;

struct TrayMenuEntry {
	std::string label;
	bool enabled = true;
	bool marked = false;
	bool radio = false;
	bool separator = false;
	bool submenu = false;
	std::vector<int32> children;
	std::vector<int32> path;

	bool operator==(const TrayMenuEntry& other) const = default;
};

class TrayMenu {
public:
	TrayMenu();

	void Capture(const BMenu* menu);
	void Clear();

	bool IsEmpty() const { return fEntries.size() <= 1; }
	int32 CountEntries() const { return int32(fEntries.size()); }
	// Null for an id that names no entry.
	const TrayMenuEntry* EntryAt(int32 id) const;
	// The item of menu that the entry's path leads to, or null.
	BMenuItem* ItemFor(int32 id, const BMenu* menu) const;

	bool operator==(const TrayMenu& other) const = default;

private:
	void CaptureLevel(const BMenu* menu, int32 parent, std::vector<int32> path);

	std::vector<TrayMenuEntry> fEntries;
};

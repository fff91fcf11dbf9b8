// The tray of the desktop. Each item is a view that lives in a host process
// of its own (the view's program run as a replicant host) and shows as a
// system-tray icon. Items are known by the view's name.
#pragma once

#include "SupportDefs.h"

class BView;
struct entry_ref;

class BDeskbar {
public:
	BDeskbar();
	~BDeskbar();

	// True when the display offers a system tray.
	bool IsRunning() const;

	// Archives the view and starts its host. The archive must name the
	// signature of the view's program in "add_on". Returns once the host
	// reports the item installed, or an error: B_NO_TRAY without a system
	// tray, B_NAME_IN_USE when an item of that name exists, B_BAD_VALUE for
	// an archive without "add_on" or name, B_LAUNCH_FAILED_APP_NOT_FOUND when
	// the program cannot be found, B_MISMATCHED_VALUES when the host refuses
	// the archive, B_TIMED_OUT when the host does not answer in time.
	// The id, when given, is set to a number for the item.
	status_t AddItem(BView* archivableView, int32* id = nullptr);
	// Items made from an add-on file are not supported (B_NOT_SUPPORTED).
	status_t AddItem(entry_ref* addon, int32* id = nullptr);

	bool HasItem(const char* name) const;
	// Destroys the item's view and ends its host. B_NAME_NOT_FOUND when no
	// such item exists.
	status_t RemoveItem(const char* name);
	int32 CountItems() const;
};

// The system clipboard. Lock() reads what the desktop holds into Data();
// Commit() hands Data()'s "text/plain" (B_MIME_TYPE) text to the desktop.
#pragma once

#include <string>
#include <vector>

#include "BMessenger.h"
#include "SupportDefs.h"

class BMessage;

class BClipboard {
public:
	explicit BClipboard(const char* name, bool transient = false);
	~BClipboard();
	BClipboard(const BClipboard&) = delete;
	BClipboard& operator=(const BClipboard&) = delete;

	const char* Name() const { return fName.c_str(); }
	bool Lock();
	void Unlock();
	bool IsLocked() const { return fLockCount > 0; }
	status_t Clear();
	status_t Commit();
	status_t Commit(bool failIfChanged);
	status_t Revert();
	// The data while locked, else null.
	BMessage* Data() const;
	BMessenger DataSource() const { return BMessenger(); }
	uint32 LocalCount() const { return fCount; }
	uint32 SystemCount() const;
	// Watchers get B_CLIPBOARD_CHANGED when the desktop's clipboard changes.
	status_t StartWatching(BMessenger target);
	status_t StopWatching(BMessenger target);
	// For the layer: the desktop's clipboard changed.
	void _Changed();

private:
	void _Load();

	std::string fName;
	BMessage* fData;
	int32 fLockCount = 0;
	uint32 fCount = 0;
	std::vector<BMessenger> fWatchers;
	bool fConnected = false;
};

extern BClipboard* be_clipboard;

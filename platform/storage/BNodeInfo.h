// The type, icons, preferred application and application hint of a node,
// kept in its attributes: "BEOS:TYPE" (B_MIME_STRING_TYPE, with its NUL),
// "BEOS:L:STD_ICON" and "BEOS:M:STD_ICON" (B_CMAP8 bytes, type 'ICON'),
// "BEOS:PREF_APP" and "BEOS:PPATH".
#pragma once

#include "BNode.h"

class BBitmap;

enum : type_code { B_ICON_TYPE = 'ICON' };

class BNodeInfo {
public:
	BNodeInfo();
	explicit BNodeInfo(BNode* node);
	~BNodeInfo();

	status_t SetTo(BNode* node);
	status_t InitCheck() const { return fStatus; }

	// type needs B_MIME_TYPE_LENGTH bytes. Values stored under 'MIME' are
	// read as well.
	status_t GetType(char* type) const;
	// nullptr removes the type.
	status_t SetType(const char* type);

	// B_CMAP8 icon bytes: size * size of them (1024 large, 256 mini).
	status_t GetIcon(uint8* data, size_t length, icon_size which = B_LARGE_ICON) const;
	status_t SetIcon(const uint8* data, size_t length, icon_size which = B_LARGE_ICON);
	// nullptr removes the icon.
	status_t GetIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
	status_t SetIcon(const BBitmap* icon, icon_size which = B_LARGE_ICON);

	status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
	status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);
	status_t GetAppHint(entry_ref* ref) const;
	status_t SetAppHint(const entry_ref* ref);

private:
	BNode* fNode;
	status_t fStatus;
};

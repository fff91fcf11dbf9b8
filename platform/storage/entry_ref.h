// A reference to an entry of the file system: the folder that holds it and
// its leaf name. The entry need not exist. Besides the device and folder
// numbers, the layer keeps the folder's absolute path, which is what makes a
// reference resolvable on Linux.
#pragma once

#include <sys/types.h>

#include "SupportDefs.h"

struct entry_ref {
	entry_ref();
	// parentPath must be absolute; the numbers are read from the folder.
	entry_ref(const char* parentPath, const char* leafName);
	entry_ref(const entry_ref& other);
	entry_ref& operator=(const entry_ref& other);
	~entry_ref();

	status_t set_name(const char* leafName);
	status_t set_parent_path(const char* parentPath);
	const char* parent_path() const { return fParentPath; }
	// The absolute path of the entry into buffer; false when it does not fit
	// or the reference is empty.
	bool get_path(char* buffer, size_t size) const;
	bool is_valid() const { return name != nullptr && fParentPath != nullptr; }

	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const { return !(*this == other); }

	dev_t device;
	ino_t directory;
	char* name;

private:
	char* fParentPath;
};

// The reference of a path (absolute or relative to the working folder; "."
// and ".." are resolved, links in the leaf are not followed).
status_t get_ref_for_path(const char* path, entry_ref* ref);

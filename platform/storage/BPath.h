// An absolute path, always normalized: "." and ".." components, repeated
// and trailing slashes are resolved lexically; relative paths are taken
// against the working folder. Symbolic links are not resolved.
#pragma once

#include <string>

#include "StorageDefs.h"
#include "entry_ref.h"

class BEntry;
class BDirectory;

class BPath {
public:
	BPath();
	BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
	BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
	explicit BPath(const entry_ref* ref);
	explicit BPath(const BEntry* entry);
	BPath(const BPath& other);
	BPath& operator=(const BPath& other);
	BPath& operator=(const char* path);
	~BPath();

	status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const BDirectory* dir, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	// Appends a relative path; an absolute one is refused.
	status_t Append(const char* path, bool normalize = false);

	// nullptr when not initialized.
	const char* Path() const { return fStatus == B_OK ? fPath.c_str() : nullptr; }
	const char* Leaf() const;
	status_t GetParent(BPath* parent) const;

	bool operator==(const BPath& other) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& other) const { return !(*this == other); }
	bool operator!=(const char* path) const { return !(*this == path); }

private:
	std::string fPath;
	status_t fStatus;
};

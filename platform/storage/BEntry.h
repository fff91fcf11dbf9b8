// An entry of the file system, by its absolute path. The entry itself need
// not exist, but the folder that would hold it must.
#pragma once

#include <string>

#include "StorageDefs.h"
#include "entry_ref.h"

struct stat;
class BPath;
class BDirectory;

class BEntry {
public:
	BEntry();
	explicit BEntry(const char* path, bool traverse = false);
	explicit BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const BDirectory* directory, const char* path, bool traverse = false);
	BEntry(const BEntry& other);
	BEntry& operator=(const BEntry& other);
	~BEntry();

	status_t SetTo(const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const BDirectory* directory, const char* path, bool traverse = false);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	bool Exists() const;
	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;
	status_t GetStat(struct stat* st) const;

	status_t GetPath(BPath* path) const;
	status_t GetRef(entry_ref* ref) const;
	// The leaf name into buffer (at least B_FILE_NAME_LENGTH bytes).
	status_t GetName(char* buffer) const;
	status_t GetParent(BEntry* parent) const;
	status_t GetParent(BDirectory* parent) const;

	// Renames within the folder (newName is a leaf name) or moves to another
	// folder; an existing target is replaced only with clobber.
	status_t Rename(const char* newName, bool clobber = false);
	status_t MoveTo(const BDirectory* directory, const char* newName = nullptr,
		bool clobber = false);
	// Removes the file, link or empty folder.
	status_t Remove();

	// The absolute path (nullptr when not initialized).
	const char* EntryPath() const { return fStatus == B_OK ? fPath.c_str() : nullptr; }

	bool operator==(const BEntry& other) const;
	bool operator!=(const BEntry& other) const { return !(*this == other); }

private:
	status_t MoveToPath(const std::string& target, bool clobber);

	std::string fPath;
	status_t fStatus;
};

// A folder: its entries, and making files and folders in it.
#pragma once

#include "BNode.h"
#include "FindDirectory.h"

class BEntry;
class BFile;
struct __dirstream;

class BDirectory : public BNode {
public:
	BDirectory();
	explicit BDirectory(const char* path);
	explicit BDirectory(const entry_ref* ref);
	explicit BDirectory(const BEntry* entry);
	BDirectory(const BDirectory* directory, const char* path);
	BDirectory(const BDirectory& other);
	BDirectory& operator=(const BDirectory& other);
	~BDirectory() override;

	status_t SetTo(const char* path);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const BDirectory* directory, const char* path);
	void Unset() override;

	status_t GetEntry(BEntry* entry) const;
	bool IsRootDirectory() const;

	// path is relative to this folder (or absolute).
	status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;

	// Entries in folder order, without "." and ".."; B_ENTRY_NOT_FOUND after
	// the last.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t GetNextRef(entry_ref* ref);
	status_t Rewind();
	int32 CountEntries() const;

	// Creates (or, unless failIfExists, opens and empties) a file, open
	// read-write in file when given.
	status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);
	// Creates a folder; B_FILE_EXISTS when the entry exists.
	status_t CreateDirectory(const char* path, BDirectory* directory);

private:
	std::string Resolve(const char* path) const;

	__dirstream* fDir;
};

// A file-system node with its attributes. An attribute NAME is the extended
// attribute "user.NAME": the 4-byte type code (most significant byte first)
// followed by the value. Values the file system refuses for their size live
// in a content-addressed store; reading, listing and copying stay
// transparent.
#pragma once

#include <string>
#include <vector>

#include "BString.h"
#include "StorageDefs.h"
#include "entry_ref.h"

struct stat;
class BEntry;
class BDirectory;

class BNode {
public:
	BNode();
	explicit BNode(const char* path);
	explicit BNode(const entry_ref* ref);
	explicit BNode(const BEntry* entry);
	BNode(const BDirectory* directory, const char* path);
	BNode(const BNode& other);
	BNode& operator=(const BNode& other);
	virtual ~BNode();

	status_t SetTo(const char* path);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const BDirectory* directory, const char* path);
	virtual void Unset();
	status_t InitCheck() const { return fStatus; }

	status_t GetStat(struct stat* st) const;
	// The permission bits of the node (mode & 07777), and setting them.
	status_t GetPermissions(mode_t* permissions) const;
	status_t SetPermissions(mode_t permissions);
	status_t Sync();

	// The bytes read or written, or a negative status. ReadAttr returns the
	// stored bytes whatever type is asked for; a missing attribute gives
	// B_ENTRY_NOT_FOUND. A write replaces the whole value in one step; with
	// an offset the bytes are placed into the existing value at that offset.
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
		size_t size) const;
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
		size_t size);
	status_t RemoveAttr(const char* name);
	// A value kept in the attribute store is checked against its store file
	// first: a damaged or forged reference gives B_BAD_DATA (info->type is
	// still set then).
	status_t GetAttrInfo(const char* name, attr_info* info) const;

	// Names of the node's attributes, one per call into buffer (at least
	// B_ATTR_NAME_LENGTH bytes); B_ENTRY_NOT_FOUND after the last.
	status_t GetNextAttrName(char* buffer);
	status_t RewindAttrs();

	// String attributes are stored with their terminating NUL.
	status_t ReadAttrString(const char* name, BString* result) const;
	status_t WriteAttrString(const char* name, const BString* data);

	// The absolute path the node was opened by (nullptr when unset).
	const char* NodePath() const { return fPath.empty() ? nullptr : fPath.c_str(); }
	// The open file descriptor (-1 when unset); owned by the node.
	int Descriptor() const { return fFd; }

	bool operator==(const BNode& other) const;
	bool operator!=(const BNode& other) const { return !(*this == other); }

protected:
	// Opens path with the given open(2) flags; used by BFile and BDirectory.
	status_t OpenPath(const char* path, int openFlags);
	void CloseNode();

	int fFd;
	status_t fStatus;
	std::string fPath;

private:
	std::vector<std::string> fAttrNames;
	size_t fAttrCursor;
	bool fAttrsListed;
};

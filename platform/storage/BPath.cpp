/*
 * Holds one absolute path as text together with a status. Constructors and the other SetTo
 * overloads lead to the text form of SetTo, which joins path and leaf and has the result
 * normalized. A failed SetTo leaves the path empty, with the error in fStatus. The normalize
 * argument changes nothing, since normalizing is done in any case.
 */
#include "BPath.h"

#include "BDirectory.h"
#include "BEntry.h"
#include "PathUtils.h"

BPath::BPath() : fStatus(B_NO_INIT) {}

BPath::BPath(const char* dir, const char* leaf, bool normalize) : BPath()
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize) : BPath()
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const entry_ref* ref) : BPath()
{
	SetTo(ref);
}

BPath::BPath(const BEntry* entry) : BPath()
{
	SetTo(entry);
}

BPath::BPath(const BPath& other) : fPath(other.fPath), fStatus(other.fStatus) {}

BPath& BPath::operator=(const BPath& other)
{
	fPath = other.fPath;
	fStatus = other.fStatus;
	return *this;
}

BPath& BPath::operator=(const char* path)
{
	SetTo(path);
	return *this;
}

BPath::~BPath() {}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
	Unset();
	if (!path || !*path)
		return fStatus = B_BAD_VALUE;
	// An absolute leaf would be silently placed below path by the joining, so it is refused.
	if (leaf && leaf[0] == '/')
		return fStatus = B_BAD_VALUE;
	std::string full = path;
	if (leaf && *leaf)
		full += std::string("/") + leaf;
	fPath = storage_paths::Normalize(full);
	if (fPath.empty())
		return fStatus = B_BAD_VALUE;
	return fStatus = B_OK;
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
	// Unset comes before the error is stored, as it sets the status to B_NO_INIT itself.
	if (!dir || dir->InitCheck() != B_OK) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(dir->NodePath(), leaf, normalize);
}

status_t BPath::SetTo(const entry_ref* ref)
{
	std::string path = storage_paths::FromRef(ref);
	if (path.empty()) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(path.c_str());
}

status_t BPath::SetTo(const BEntry* entry)
{
	if (!entry || !entry->EntryPath()) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(entry->EntryPath());
}

void BPath::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return fStatus;
	if (!path || path[0] == '/')
		return B_BAD_VALUE;
	if (!*path)
		return B_OK;
	// A copy is needed: SetTo clears fPath before it reads its argument.
	std::string current = fPath;
	return SetTo(current.c_str(), path, normalize);
}

const char* BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	if (fPath == "/")
		return "";
	// In "/boot/home" the last slash is at 5, so the leaf starts at 6: "home". The pointer is into
	// fPath and ends with the next change of the path.
	return fPath.c_str() + fPath.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
	if (!parent)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fPath == "/") {
		// The root has no parent.
		parent->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	return parent->SetTo(storage_paths::Parent(fPath).c_str());
}

bool BPath::operator==(const BPath& other) const
{
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return fPath == other.fPath;
}

bool BPath::operator==(const char* path) const
{
	// An unset path equals a null pointer, and nothing else.
	if (fStatus != B_OK)
		return path == nullptr;
	return path && fPath == path;
}

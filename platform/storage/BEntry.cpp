/*
 * Names a place in the file system by its normalized path and examines, moves or removes what is
 * there. SetTo checks the parent folder but not the entry, so an entry can stand for something not
 * yet made. No descriptor is held: each query goes to the path again, after a look at fStatus.
 * Rename and MoveTo work out a target and share MoveToPath, which also keeps the index informed.
 */
#include "BEntry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BDirectory.h"
#include "BPath.h"
#include "IndexUpdates.h"
#include "PathUtils.h"

namespace {

// Sets parent (an entry or a folder) to the folder that holds path.
template <typename Target>
status_t set_to_parent(const std::string& path, status_t status, Target* parent)
{
	if (!parent)
		return B_BAD_VALUE;
	if (status != B_OK)
		return status;
	// The root has no folder above it.
	if (path == "/")
		return B_ENTRY_NOT_FOUND;
	return parent->SetTo(storage_paths::Parent(path).c_str());
}

} // namespace

BEntry::BEntry() : fStatus(B_NO_INIT) {}

BEntry::BEntry(const char* path, bool traverse) : BEntry()
{
	SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) : BEntry()
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const BDirectory* directory, const char* path, bool traverse) : BEntry()
{
	SetTo(directory, path, traverse);
}

BEntry::BEntry(const BEntry& other) : fPath(other.fPath), fStatus(other.fStatus) {}

BEntry& BEntry::operator=(const BEntry& other)
{
	fPath = other.fPath;
	fStatus = other.fStatus;
	return *this;
}

BEntry::~BEntry() {}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	// Cleared first, so a failed SetTo leaves no old path behind.
	Unset();
	if (!path || !*path)
		return fStatus = B_BAD_VALUE;
	std::string normal = storage_paths::Normalize(path);
	if (normal.empty())
		return fStatus = B_BAD_VALUE;
	// Links are followed before the checks, so the name and parent tested below are those of the
	// target.
	if (traverse)
		normal = storage_paths::FollowLinks(normal);
	// A name of exactly this length is refused too, as a buffer of that size also has to hold the
	// closing NUL.
	if (storage_paths::Leaf(normal).size() >= B_FILE_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;
	struct stat st;
	std::string parent = storage_paths::Parent(normal);
	// Uses stat and not lstat, so the parent may itself be a link to a folder.
	if (stat(parent.c_str(), &st) != 0)
		return fStatus = status_from_errno(errno);
	if (!S_ISDIR(st.st_mode))
		return fStatus = B_NOT_A_DIRECTORY;
	fPath = normal;
	return fStatus = B_OK;
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	std::string path = storage_paths::FromRef(ref);
	if (path.empty()) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(path.c_str(), traverse);
}

status_t BEntry::SetTo(const BDirectory* directory, const char* path, bool traverse)
{
	if (!directory || directory->InitCheck() != B_OK) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	// Without a path the entry becomes the folder itself.
	if (!path || !*path)
		return directory->GetEntry(this);
	std::string full = storage_paths::Normalize(path, directory->NodePath());
	return SetTo(full.c_str(), traverse);
}

void BEntry::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

bool BEntry::Exists() const
{
	struct stat st;
	// With lstat a link exists even when its target does not.
	return fStatus == B_OK && lstat(fPath.c_str(), &st) == 0;
}

status_t BEntry::GetStat(struct stat* st) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (!st)
		return B_BAD_VALUE;
	// Describes a link and not its target, so for a link to a folder IsSymLink is true and
	// IsDirectory false.
	return lstat(fPath.c_str(), st) == 0 ? B_OK : status_from_errno(errno);
}

bool BEntry::IsFile() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BEntry::IsDirectory() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BEntry::IsSymLink() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}

status_t BEntry::GetPath(BPath* path) const
{
	if (!path)
		return B_BAD_VALUE;
	if (fStatus != B_OK) {
		path->Unset();
		return fStatus;
	}
	return path->SetTo(fPath.c_str());
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (!ref)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return get_ref_for_path(fPath.c_str(), ref);
}

status_t BEntry::GetName(char* buffer) const
{
	if (!buffer)
		return B_BAD_VALUE;
	if (fStatus != B_OK) {
		// Leaves an empty string, so a caller that ignores the status does not read an unset
		// buffer.
		buffer[0] = '\0';
		return fStatus;
	}
	storage_paths::CopyName(fPath, buffer);
	return B_OK;
}

status_t BEntry::GetParent(BEntry* parent) const
{
	return set_to_parent(fPath, fStatus, parent);
}

status_t BEntry::GetParent(BDirectory* parent) const
{
	return set_to_parent(fPath, fStatus, parent);
}

// Expects a set entry and a normalized target, which both callers see to. On success this object
// follows the item to its new path; on failure fPath stays.
status_t BEntry::MoveToPath(const std::string& target, bool clobber)
{
	if (target == fPath)
		return B_OK;
	struct stat st;
	if (lstat(fPath.c_str(), &st) != 0)
		return status_from_errno(errno);
	if (clobber) {
		// rename replaces an existing file in one step.
		if (rename(fPath.c_str(), target.c_str()) != 0)
			return status_from_errno(errno);
	} else {
		// Refuses an existing target without a window between test and move.
		if (renameat2(AT_FDCWD, fPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
			// These two mean that the kernel or file system does not know the flag, and the test
			// and plain rename below take over. Other errors, among them EEXIST for a taken
			// target, go to the caller.
			if (errno != EINVAL && errno != ENOSYS)
				return status_from_errno(errno);
			if (lstat(target.c_str(), &st) == 0)
				return B_FILE_EXISTS;
			if (rename(fPath.c_str(), target.c_str()) != 0)
				return status_from_errno(errno);
		}
	}
	// Must come before the assignment, since the old path is still needed here.
	index_note_renamed(fPath.c_str(), target.c_str());
	fPath = target;
	return B_OK;
}

status_t BEntry::Rename(const char* newName, bool clobber)
{
	if (fStatus != B_OK)
		return fStatus;
	if (!newName || !*newName)
		return B_BAD_VALUE;
	// A plain name stays in the same folder: "b" for "/home/a" gives "/home/b". A newName with
	// folders in it moves the entry.
	std::string target = storage_paths::Normalize(newName, storage_paths::Parent(fPath));
	if (target.empty() || target == "/")
		return B_BAD_VALUE;
	return MoveToPath(target, clobber);
}

status_t BEntry::MoveTo(const BDirectory* directory, const char* newName, bool clobber)
{
	if (fStatus != B_OK)
		return fStatus;
	if (!directory || directory->InitCheck() != B_OK)
		return B_BAD_VALUE;
	// Without a new name the entry keeps its present one in the other folder.
	std::string leaf = newName && *newName ? std::string(newName) : storage_paths::Leaf(fPath);
	std::string target = storage_paths::Normalize(leaf, directory->NodePath());
	if (target.empty() || target == "/")
		return B_BAD_VALUE;
	return MoveToPath(target, clobber);
}

status_t BEntry::Remove()
{
	if (fStatus != B_OK)
		return fStatus;
	struct stat st;
	if (lstat(fPath.c_str(), &st) != 0)
		return status_from_errno(errno);
	// rmdir takes only an empty folder. A link to a folder goes to unlink, as lstat did not follow
	// it, and the target stays.
	int result = S_ISDIR(st.st_mode) ? rmdir(fPath.c_str()) : unlink(fPath.c_str());
	if (result != 0)
		return status_from_errno(errno);
	// Path and status are kept, so the entry still names the place and Exists() turns false.
	index_note_removed(fPath.c_str());
	return B_OK;
}

bool BEntry::operator==(const BEntry& other) const
{
	// Two entries that are not set are equal whatever their errors; one set and one not set are
	// unequal.
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	// Compares paths and not files, so two hard links to one file are different entries.
	return fPath == other.fPath;
}

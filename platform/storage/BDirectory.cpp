/*
 * Represents an open folder, on top of BNode's path and status, and lists, looks up and creates
 * entries in it. The SetTo variants turn their argument into a path and end in the one that opens
 * it. Lookups and creation go through Resolve, which makes a full path. Listing uses a separate
 * stream, fDir, opened by the first GetNextEntry and closed by Unset.
 */
#include "BDirectory.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BEntry.h"
#include "BFile.h"
#include "IndexUpdates.h"
#include "PathUtils.h"

namespace {

bool is_dot(const char* name)
{
	return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// Expects the result of lstat, so a link is judged as a link and not by its target. Whatever is
// neither link nor folder, such as a pipe, counts as a file.
bool matches_flavor(const struct stat& st, int32 nodeFlags)
{
	if (S_ISLNK(st.st_mode))
		return nodeFlags & B_SYMLINK_NODE;
	if (S_ISDIR(st.st_mode))
		return nodeFlags & B_DIRECTORY_NODE;
	return nodeFlags & B_FILE_NODE;
}

} // namespace

BDirectory::BDirectory() : fDir(nullptr) {}

BDirectory::BDirectory(const char* path) : BDirectory()
{
	SetTo(path);
}

BDirectory::BDirectory(const entry_ref* ref) : BDirectory()
{
	SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry) : BDirectory()
{
	SetTo(entry);
}

BDirectory::BDirectory(const BDirectory* directory, const char* path) : BDirectory()
{
	SetTo(directory, path);
}

// The stream is not shared, as both objects would close it; the copy lists from the beginning.
BDirectory::BDirectory(const BDirectory& other) : BNode(other), fDir(nullptr) {}

BDirectory& BDirectory::operator=(const BDirectory& other)
{
	// Without this test, assigning an object to itself would clear it before the copy.
	if (this != &other) {
		Unset();
		BNode::operator=(other);
	}
	return *this;
}

BDirectory::~BDirectory()
{
	Unset();
}

status_t BDirectory::SetTo(const char* path)
{
	Unset();
	// O_DIRECTORY makes the open fail for anything but a folder.
	return OpenPath(path, O_RDONLY | O_DIRECTORY);
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
	std::string path = storage_paths::FromRef(ref);
	if (path.empty()) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(path.c_str());
}

status_t BDirectory::SetTo(const BEntry* entry)
{
	if (!entry || !entry->EntryPath()) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(entry->EntryPath());
}

status_t BDirectory::SetTo(const BDirectory* directory, const char* path)
{
	if (!directory || directory->InitCheck() != B_OK || !path) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	// The full path is built before SetTo clears this object, so directory may be this same
	// object.
	std::string full = storage_paths::Normalize(path, directory->NodePath());
	return SetTo(full.c_str());
}

void BDirectory::Unset()
{
	if (fDir)
		closedir(fDir);
	fDir = nullptr;
	BNode::Unset();
}

// An empty string stands for a missing path or a folder that is not set; callers test for it
// before any system call.
std::string BDirectory::Resolve(const char* path) const
{
	if (!path || !*path || fStatus != B_OK)
		return std::string();
	return storage_paths::Normalize(path, fPath);
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
	if (!entry)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fPath == "/") {
		// The root has no folder above it; its entry is kept by path.
		return entry->SetTo("/");
	}
	return entry->SetTo(fPath.c_str());
}

bool BDirectory::IsRootDirectory() const
{
	return fStatus == B_OK && fPath == "/";
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (!entry)
		return B_BAD_VALUE;
	std::string full = Resolve(path);
	if (full.empty())
		return fStatus != B_OK ? fStatus : B_BAD_VALUE;
	struct stat st;
	// The entry itself must exist here, while BEntry::SetTo asks only for its parent folder. With
	// lstat a link whose target is gone is still found.
	if (lstat(full.c_str(), &st) != 0) {
		entry->Unset();
		return status_from_errno(errno);
	}
	return entry->SetTo(full.c_str(), traverse);
}

bool BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	std::string full = Resolve(path);
	if (full.empty())
		return false;
	struct stat st;
	return lstat(full.c_str(), &st) == 0 && matches_flavor(st, nodeFlags);
}

bool BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	if (!entry || !entry->EntryPath() || fStatus != B_OK)
		return false;
	std::string path = entry->EntryPath();
	// The slash keeps "/home/ab" from passing as part of "/home/a". Only the prefix is compared,
	// so entries deeper down count too.
	std::string prefix = fPath == "/" ? fPath : fPath + "/";
	if (path.compare(0, prefix.size(), prefix) != 0)
		return false;
	struct stat st;
	return lstat(path.c_str(), &st) == 0 && matches_flavor(st, nodeFlags);
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (!entry)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (!fDir) {
		// Opens a descriptor of its own, because fdopendir takes it over and closedir closes it
		// with the stream.
		int fd = open(fPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (fd < 0)
			return status_from_errno(errno);
		fDir = fdopendir(fd);
		if (!fDir) {
			close(fd);
			return status_from_errno(errno);
		}
	}
	for (;;) {
		// readdir returns null both at the end and on failure; only errno tells them apart, so it
		// must be cleared first.
		errno = 0;
		struct dirent* item = readdir(fDir);
		if (!item) {
			entry->Unset();
			return errno ? status_from_errno(errno) : B_ENTRY_NOT_FOUND;
		}
		if (is_dot(item->d_name))
			continue;
		std::string full = fPath == "/" ? "/" + std::string(item->d_name)
										: fPath + "/" + item->d_name;
		// The stream has already moved on, so after an error from SetTo the next call goes on with
		// the following entry.
		return entry->SetTo(full.c_str(), traverse);
	}
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
	if (!ref)
		return B_BAD_VALUE;
	// Shares the stream with GetNextEntry, so mixed calls continue one listing.
	BEntry entry;
	status_t status = GetNextEntry(&entry);
	if (status != B_OK)
		return status;
	return entry.GetRef(ref);
}

status_t BDirectory::Rewind()
{
	if (fStatus != B_OK)
		return fStatus;
	// Without a stream there is nothing to do, as the next listing starts at the beginning anyway.
	if (fDir)
		rewinddir(fDir);
	return B_OK;
}

int32 BDirectory::CountEntries() const
{
	if (fStatus != B_OK)
		return fStatus;
	// A second stream, so counting does not move the position of GetNextEntry. An error code is
	// returned in place of the count.
	DIR* dir = opendir(fPath.c_str());
	if (!dir)
		return status_from_errno(errno);
	int32 count = 0;
	while (struct dirent* item = readdir(dir)) {
		if (!is_dot(item->d_name))
			count++;
	}
	closedir(dir);
	return count;
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string full = Resolve(path);
	if (full.empty())
		return B_BAD_VALUE;
	uint32 mode = B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE;
	if (failIfExists)
		mode |= B_FAIL_IF_EXISTS;
	// Without a file from the caller the local one does the creating and is gone on return.
	BFile local;
	BFile* target = file ? file : &local;
	return target->SetTo(full.c_str(), mode);
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* directory)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string full = Resolve(path);
	if (full.empty())
		return B_BAD_VALUE;
	// Makes only the last part of the path; the folders above must exist. The process's umask may
	// take away some of the mode bits.
	if (mkdir(full.c_str(), 0755) != 0)
		return status_from_errno(errno);
	// Noted before opening, so the index hears of the folder even if SetTo then fails.
	index_note_created(full.c_str());
	if (directory)
		return directory->SetTo(full.c_str());
	return B_OK;
}

/*
 * Opens a regular file and moves bytes through its descriptor, fFd. The constructors that take a
 * location, and the SetTo overloads for a ref, an entry or a folder, turn it into a path and lead
 * to SetTo(path, openMode), which opens the file and records the mode. The transfer, seek and size
 * methods test fStatus first and return it when nothing is open, so a caller has to tell a
 * negative status from a count or position.
 */
#include "BFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BDirectory.h"
#include "BEntry.h"
#include "IndexUpdates.h"
#include "PathUtils.h"

namespace {

// Runs a read or write again while a signal interrupts it: the bytes moved,
// or the error.
template <typename Call>
ssize_t transfer(Call call)
{
	ssize_t n;
	do
		n = call();
	while (n < 0 && errno == EINTR);
	// A short count is passed on as it is: the loop repeats a call only when it failed with EINTR,
	// not to fill the buffer.
	return n < 0 ? status_from_errno(errno) : n;
}

} // namespace

BFile::BFile() : fMode(0) {}

// Delegating to BFile() sets fMode before SetTo runs. The result of SetTo is dropped here, so
// callers learn of a failure from InitCheck.
BFile::BFile(const char* path, uint32 openMode) : BFile()
{
	SetTo(path, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode) : BFile()
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode) : BFile()
{
	SetTo(entry, openMode);
}

BFile::BFile(const BDirectory* directory, const char* path, uint32 openMode) : BFile()
{
	SetTo(directory, path, openMode);
}

BFile::BFile(const BFile& other) : BNode(other), fMode(other.fMode) {}

BFile& BFile::operator=(const BFile& other)
{
	BNode::operator=(other);
	fMode = other.fMode;
	return *this;
}

BFile::~BFile() {}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	Unset();
	if (!path || !*path)
		return fStatus = B_BAD_VALUE;
	int flags = 0;
	switch (openMode & B_ACCESS_MODE_MASK) {
		case B_READ_ONLY: flags = O_RDONLY; break;
		case B_WRITE_ONLY: flags = O_WRONLY; break;
		case B_READ_WRITE: flags = O_RDWR; break;
		default: return fStatus = B_BAD_VALUE;
	}
	if (openMode & B_ERASE_FILE)
		flags |= O_TRUNC;
	std::string normal = storage_paths::Normalize(path);
	if (normal.empty())
		return fStatus = B_BAD_VALUE;

	bool created = false;
	status_t status;
	if (openMode & B_CREATE_FILE) {
		// O_EXCL makes the open fail for an existing file, which is the only way to know whether
		// this call created it. An existing file is then opened without O_CREAT, unless
		// B_FAIL_IF_EXISTS asks for the error.
		status = OpenPath(normal.c_str(), flags | O_CREAT | O_EXCL);
		if (status == B_OK)
			created = true;
		else if (status == B_FILE_EXISTS && !(openMode & B_FAIL_IF_EXISTS))
			status = OpenPath(normal.c_str(), flags);
	} else {
		status = OpenPath(normal.c_str(), flags);
	}
	if (status != B_OK)
		return status;
	struct stat st;
	// A folder can be opened read-only like a file, so the kind is checked on the open descriptor,
	// not on the path, which could change meanwhile.
	if (fstat(fFd, &st) == 0 && S_ISDIR(st.st_mode)) {
		Unset();
		return fStatus = B_IS_A_DIRECTORY;
	}
	// Opening at the end only places the position there; positioned writes
	// still go where they are asked to.
	if ((openMode & B_OPEN_AT_END) && lseek(fFd, 0, SEEK_END) < 0) {
		status_t seekStatus = status_from_errno(errno);
		Unset();
		return fStatus = seekStatus;
	}
	// Recorded only once all checks have passed; the failure paths above leave the 0 set by Unset.
	fMode = openMode;
	// The index hears only of files made by this call, not of existing ones that were opened or
	// truncated.
	if (created)
		index_note_created(fPath.c_str());
	return B_OK;
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	std::string path = storage_paths::FromRef(ref);
	if (path.empty()) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(path.c_str(), openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	if (!entry || !entry->EntryPath()) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(entry->EntryPath(), openMode);
}

status_t BFile::SetTo(const BDirectory* directory, const char* path, uint32 openMode)
{
	if (!directory || directory->InitCheck() != B_OK || !path) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	// A path that cannot be normalized comes back empty, and SetTo turns that into B_BAD_VALUE.
	std::string full = storage_paths::Normalize(path, directory->NodePath());
	return SetTo(full.c_str(), openMode);
}

void BFile::Unset()
{
	BNode::Unset();
	fMode = 0;
}

bool BFile::IsReadable() const
{
	// fMode is 0 while nothing is open, so the mode alone does not prove access; the status must
	// be B_OK too.
	uint32 access = fMode & B_ACCESS_MODE_MASK;
	return fStatus == B_OK && (access == B_READ_ONLY || access == B_READ_WRITE);
}

bool BFile::IsWritable() const
{
	uint32 access = fMode & B_ACCESS_MODE_MASK;
	return fStatus == B_OK && (access == B_WRITE_ONLY || access == B_READ_WRITE);
}

ssize_t BFile::Read(void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	return transfer([&]() { return read(fFd, buffer, size); });
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	return transfer([&]() { return write(fFd, buffer, size); });
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (position < 0)
		return B_BAD_VALUE;
	// pread takes its own offset and leaves the position used by Read, Write and Seek where it
	// was.
	return transfer([&]() { return pread(fFd, buffer, size, position); });
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (position < 0)
		return B_BAD_VALUE;
	return transfer([&]() { return pwrite(fFd, buffer, size, position); });
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
	if (fStatus != B_OK)
		return fStatus;
	// Checked here because lseek may accept further modes on some platforms. In a file of 100
	// bytes, Seek(-10, SEEK_END) returns 90.
	if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END)
		return B_BAD_VALUE;
	off_t result = lseek(fFd, position, int(seekMode));
	return result < 0 ? off_t(status_from_errno(errno)) : result;
}

off_t BFile::Position() const
{
	if (fStatus != B_OK)
		return fStatus;
	// Moving by 0 from the current position reports it without changing it.
	off_t result = lseek(fFd, 0, SEEK_CUR);
	return result < 0 ? off_t(status_from_errno(errno)) : result;
}

status_t BFile::GetSize(off_t* size) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (!size)
		return B_BAD_VALUE;
	struct stat st;
	if (fstat(fFd, &st) != 0)
		return status_from_errno(errno);
	*size = st.st_size;
	return B_OK;
}

status_t BFile::SetSize(off_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (size < 0)
		return B_BAD_VALUE;
	// Gives a file opened read-only a clear permission error before ftruncate is tried. Growing
	// the file fills the new part with zeros, and the position stays where it was.
	if (!IsWritable())
		return B_PERMISSION_DENIED;
	return ftruncate(fFd, size) == 0 ? B_OK : status_from_errno(errno);
}

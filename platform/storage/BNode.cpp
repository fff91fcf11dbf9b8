/*
 * Opens a file or folder and keeps its descriptor, then reads, writes, lists and removes typed
 * attributes through that descriptor. The SetTo overloads reduce their argument to a path and end
 * in OpenPath, which replaces the descriptor, path and status together. Other calls look at
 * fStatus before they touch the descriptor. Attribute calls go through read_value and write_value,
 * which add and strip the type code and move values between the extended attribute and the store.
 * After a successful write or removal the index is told, under fPath.
 */
#include "BNode.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "AttrReader.h"
#include "AttrStore.h"
#include "BDirectory.h"
#include "BEntry.h"
#include "IndexUpdates.h"
#include "PathUtils.h"

namespace {

constexpr char kPrefix[] = "user.";
// Leaves out the terminating NUL: 5 for "user.".
constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;

bool xattr_name(const char* name, std::string* full)
{
	return AttrReader::XattrName(name, full);
}

// To be called once XattrName has refused the name: a name that is neither null nor empty is then
// reported as too long.
status_t name_status(const char* name)
{
	return (!name || !*name) ? B_BAD_VALUE : B_NAME_TOO_LONG;
}

// Shifting, rather than copying the integer's memory, keeps the byte order the same on any
// processor: 0x4D494D45 is written as the bytes 4D 49 4D 45, "MIME".
void put_type(std::string* out, type_code type)
{
	out->push_back(char(type >> 24));
	out->push_back(char(type >> 16));
	out->push_back(char(type >> 8));
	out->push_back(char(type));
}

// The raw extended attribute; B_ENTRY_NOT_FOUND when missing.
status_t read_xattr(int fd, const std::string& name, std::string* raw)
{
	// One call for a value that fits the buffer; a larger one is asked for
	// its size first.
	thread_local char buffer[AttrReader::kInlineBuffer];
	// ERANGE means the value is larger than the buffer; any other error is final. The buffer is
	// per thread, so that calls on several threads do not overwrite each other's bytes.
	ssize_t first = fgetxattr(fd, name.c_str(), buffer, sizeof buffer);
	if (first >= 0) {
		raw->assign(buffer, size_t(first));
		return B_OK;
	}
	if (errno != ERANGE)
		return status_from_errno(errno);
	// The value can grow between the call that asks for its size and the call that reads it, which
	// gives ERANGE again. The size is then asked for anew, and after eight rounds the caller gets
	// B_BUSY.
	for (int attempt = 0; attempt < 8; attempt++) {
		ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
		if (size < 0)
			return status_from_errno(errno);
		raw->resize(size_t(size));
		ssize_t got = fgetxattr(fd, name.c_str(), raw->data(), raw->size());
		if (got >= 0) {
			// The value may also have shrunk since its size was asked for; the spare bytes are cut
			// off.
			raw->resize(size_t(got));
			return B_OK;
		}
		if (errno != ERANGE)
			return status_from_errno(errno);
	}
	return B_BUSY;
}

// Type and bytes of an attribute, resolving store references.
status_t read_value(int fd, const char* name, type_code* type, std::string* bytes,
	bool sizeOnly = false, uint64* size = nullptr)
{
	std::string full;
	if (!xattr_name(name, &full))
		return name_status(name);
	std::string raw;
	status_t status = read_xattr(fd, full, &raw);
	if (status != B_OK)
		return status;
	return AttrReader::Decode(raw, type, bytes, sizeOnly, size);
}

// Tells errors that the store can get round, where the value takes too much room, from those that
// would hit a reference as well. Must be given errno before another call changes it.
bool refused_for_size(int error)
{
	return error == E2BIG || error == ENOSPC || error == ERANGE || error == EDQUOT;
}

// Writes the whole value with one setxattr call; a value too large for
// the file system goes to the store and the attribute names it.
status_t write_value(int fd, const char* name, type_code type, const std::string& bytes)
{
	std::string full;
	if (!xattr_name(name, &full))
		return name_status(name);
	std::string raw;
	// Room for the 4 bytes of the type code and the value.
	raw.reserve(bytes.size() + 4);
	put_type(&raw, type);
	raw += bytes;
	// An inline value that reads like a reference is stored out of line, so
	// that the two can never be confused.
	bool inlineOk = !AttrReader::IsReference(raw);
	if (inlineOk) {
		if (fsetxattr(fd, full.c_str(), raw.data(), raw.size(), 0) == 0)
			return B_OK;
		if (!refused_for_size(errno))
			return status_from_errno(errno);
	}
	std::string hash;
	// The bytes are in the store before the attribute names them. When Put fails, the attribute
	// has not been changed and keeps its old value.
	status_t status = AttrStore::Put(bytes, &hash);
	if (status != B_OK)
		return status;
	std::string reference = AttrReader::Reference(type, bytes.size(), hash);
	// A reference that is itself refused for its size has nowhere else to go, so this is reported
	// as a full device.
	if (fsetxattr(fd, full.c_str(), reference.data(), reference.size(), 0) != 0)
		return refused_for_size(errno) ? B_DEVICE_FULL : status_from_errno(errno);
	return B_OK;
}

} // namespace

BNode::BNode() : fFd(-1), fStatus(B_NO_INIT), fAttrCursor(0), fAttrsListed(false) {}

// Delegating to BNode() first sets fFd to -1, so that the CloseNode inside SetTo finds nothing to
// close. A failure shows in InitCheck.
BNode::BNode(const char* path) : BNode()
{
	SetTo(path);
}

BNode::BNode(const entry_ref* ref) : BNode()
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry) : BNode()
{
	SetTo(entry);
}

BNode::BNode(const BDirectory* directory, const char* path) : BNode()
{
	SetTo(directory, path);
}

BNode::BNode(const BNode& other) : BNode()
{
	*this = other;
}

// The copy gets a descriptor of its own, so both nodes can close theirs independently. The two
// still share one open file description, and with it the file offset. The attribute listing is not
// copied; it starts from the beginning.
BNode& BNode::operator=(const BNode& other)
{
	if (this == &other)
		return *this;
	CloseNode();
	fStatus = other.fStatus;
	fPath = other.fPath;
	if (other.fFd >= 0) {
		fFd = fcntl(other.fFd, F_DUPFD_CLOEXEC, 0);
		if (fFd < 0) {
			// Without a descriptor the copy must not look usable: it takes the error as its status
			// and loses the path.
			fStatus = status_from_errno(errno);
			fPath.clear();
		}
	}
	return *this;
}

BNode::~BNode()
{
	CloseNode();
}

// Leaves fStatus alone, so a caller that goes on using the object has to set it afterwards. Can be
// called repeatedly, as fFd is -1 after the first time.
void BNode::CloseNode()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fPath.clear();
	fAttrNames.clear();
	fAttrCursor = 0;
	fAttrsListed = false;
}

// Closes the old node first, so a failed open leaves the object without a descriptor or path and
// with the error as its status.
status_t BNode::OpenPath(const char* path, int openFlags)
{
	CloseNode();
	if (!path || !*path)
		return fStatus = B_BAD_VALUE;
	std::string normal = storage_paths::Normalize(path);
	if (normal.empty())
		return fStatus = B_BAD_VALUE;
	// The mode 0644 counts only when openFlags asks for the file to be created. O_CLOEXEC keeps
	// the descriptor from programs started later.
	int fd = open(normal.c_str(), openFlags | O_CLOEXEC, 0644);
	if (fd < 0)
		return fStatus = status_from_errno(errno);
	fFd = fd;
	fPath = normal;
	// A file opened through a link is the link's target: its attributes are
	// indexed there. Folders keep the path they were opened by, so that the
	// paths of their entries stay those the caller knows.
	struct stat st;
	if (fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode))
		fPath = storage_paths::FollowLinks(normal);
	return fStatus = B_OK;
}

status_t BNode::SetTo(const char* path)
{
	// A node is opened for its attributes only: never wait on a pipe or a
	// device.
	return OpenPath(path, O_RDONLY | O_NONBLOCK);
}

status_t BNode::SetTo(const entry_ref* ref)
{
	std::string path = storage_paths::FromRef(ref);
	if (path.empty()) {
		// The previous node is closed here because OpenPath, which otherwise does it, is not
		// reached.
		CloseNode();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(path.c_str());
}

status_t BNode::SetTo(const BEntry* entry)
{
	if (!entry || !entry->EntryPath()) {
		CloseNode();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(entry->EntryPath());
}

status_t BNode::SetTo(const BDirectory* directory, const char* path)
{
	if (!directory || directory->InitCheck() != B_OK || !path) {
		CloseNode();
		return fStatus = B_BAD_VALUE;
	}
	// A relative path is taken against the folder's path. Should the result be empty, OpenPath
	// turns it into B_BAD_VALUE.
	std::string full = storage_paths::Normalize(path, directory->NodePath());
	return SetTo(full.c_str());
}

void BNode::Unset()
{
	CloseNode();
	fStatus = B_NO_INIT;
}

status_t BNode::GetStat(struct stat* st) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (!st)
		return B_BAD_VALUE;
	return fstat(fFd, st) == 0 ? B_OK : status_from_errno(errno);
}

status_t BNode::GetPermissions(mode_t* permissions) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (!permissions)
		return B_BAD_VALUE;
	struct stat st;
	if (fstat(fFd, &st) != 0)
		return status_from_errno(errno);
	*permissions = st.st_mode & 07777;
	return B_OK;
}

status_t BNode::SetPermissions(mode_t permissions)
{
	if (fStatus != B_OK)
		return fStatus;
	// The mask lets a caller pass a whole st_mode: 0100644 becomes 0644.
	return fchmod(fFd, permissions & 07777) == 0 ? B_OK : status_from_errno(errno);
}

status_t BNode::Sync()
{
	if (fStatus != B_OK)
		return fStatus;
	// fsync gives EINVAL for files that cannot be synchronized, such as a pipe; this counts as
	// success, as does EBADF.
	if (fsync(fFd) == 0 || errno == EBADF || errno == EINVAL)
		return B_OK;
	return status_from_errno(errno);
}

// Fetches the whole value on each call and copies out the part asked for. With a value of 10
// bytes, offset 4 and size 20, it copies 6 bytes and returns 6.
ssize_t BNode::ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
	size_t size) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (offset < 0 || (!buffer && size > 0))
		return B_BAD_VALUE;
	type_code stored;
	std::string bytes;
	status_t status = read_value(fFd, name, &stored, &bytes);
	if (status != B_OK)
		return status;
	// An offset at or past the end reads nothing. This also keeps the subtraction below from
	// wrapping round.
	if (uint64(offset) >= bytes.size())
		return 0;
	size_t count = std::min(size, bytes.size() - size_t(offset));
	if (count > 0)
		memcpy(buffer, bytes.data() + offset, count);
	return ssize_t(count);
}

// At offset 0 the old value is dropped, even when it was longer. At a later offset the old value
// is read, patched and written back whole: "abcdef" with "XY" at offset 2 becomes "abXYef". In
// both cases the attribute takes the type given here.
ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
	size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (offset < 0 || (!buffer && size > 0))
		return B_BAD_VALUE;
	std::string bytes;
	if (offset > 0) {
		type_code stored;
		status_t status = read_value(fFd, name, &stored, &bytes);
		// A missing attribute counts as an empty value. Other errors stop the write, since the old
		// bytes would be lost.
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			return status;
		// Bytes between the old end and the offset become zero: one byte at offset 5 of a 2-byte
		// value gives 6 bytes, with zeros at 2 to 4.
		if (bytes.size() < size_t(offset) + size)
			bytes.resize(size_t(offset) + size, '\0');
		if (size > 0)
			memcpy(bytes.data() + offset, buffer, size);
	} else if (size > 0) {
		bytes.assign(static_cast<const char*>(buffer), size);
	}
	status_t status = write_value(fFd, name, type, bytes);
	if (status != B_OK)
		return status;
	index_note_attr_written(fPath.c_str(), name);
	return ssize_t(size);
}

// Removes the extended attribute by itself; a value it refers to in the store is not touched here.
status_t BNode::RemoveAttr(const char* name)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string full;
	if (!xattr_name(name, &full))
		return name_status(name);
	if (fremovexattr(fFd, full.c_str()) != 0)
		return status_from_errno(errno);
	index_note_attr_removed(fPath.c_str(), name);
	return B_OK;
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (!info)
		return B_BAD_VALUE;
	type_code type = 0;
	uint64 size = 0;
	status_t status = read_value(fFd, name, &type, nullptr, true, &size);
	// type started as 0, so a nonzero one was filled in by Decode before it found the data bad.
	if (status == B_BAD_DATA && type != 0)
		info->type = type;
	if (status != B_OK)
		return status;
	info->type = type;
	info->size = off_t(size);
	return B_OK;
}

// The first call takes a snapshot of the names and later calls walk through it. Attributes added
// or removed meanwhile show up after RewindAttrs or after the node is opened again.
status_t BNode::GetNextAttrName(char* buffer)
{
	if (fStatus != B_OK)
		return fStatus;
	if (!buffer)
		return B_BAD_VALUE;
	if (!fAttrsListed) {
		fAttrNames.clear();
		fAttrCursor = 0;
		std::string list;
		for (int attempt = 0; attempt < 8; attempt++) {
			ssize_t size = flistxattr(fFd, nullptr, 0);
			if (size < 0)
				return status_from_errno(errno);
			list.resize(size_t(size));
			ssize_t got = flistxattr(fFd, list.data(), list.size());
			if (got >= 0) {
				list.resize(size_t(got));
				break;
			}
			if (errno != ERANGE)
				return status_from_errno(errno);
		}
		size_t start = 0;
		// The list holds names that each end in NUL. From "user.A" the name "A" is kept; names
		// from other namespaces and a bare "user." are passed over.
		while (start < list.size()) {
			size_t end = list.find('\0', start);
			if (end == std::string::npos)
				end = list.size();
			std::string entry = list.substr(start, end - start);
			if (entry.size() > kPrefixLength && entry.compare(0, kPrefixLength, kPrefix) == 0)
				fAttrNames.push_back(entry.substr(kPrefixLength));
			start = end + 1;
		}
		fAttrsListed = true;
	}
	if (fAttrCursor >= fAttrNames.size())
		return B_ENTRY_NOT_FOUND;
	const std::string& next = fAttrNames[fAttrCursor++];
	// Leaves one byte of the caller's buffer for the NUL.
	size_t length = std::min(next.size(), size_t(B_ATTR_NAME_LENGTH - 1));
	memcpy(buffer, next.data(), length);
	buffer[length] = '\0';
	return B_OK;
}

status_t BNode::RewindAttrs()
{
	if (fStatus != B_OK)
		return fStatus;
	fAttrsListed = false;
	fAttrNames.clear();
	fAttrCursor = 0;
	return B_OK;
}

status_t BNode::ReadAttrString(const char* name, BString* result) const
{
	if (!result)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	type_code type;
	std::string bytes;
	status_t status = read_value(fFd, name, &type, &bytes);
	if (status != B_OK)
		return status;
	// Takes the text up to the first NUL, or all of it when the value was stored without one.
	size_t nul = bytes.find('\0');
	if (nul != std::string::npos)
		bytes.resize(nul);
	result->SetTo(bytes.c_str());
	return B_OK;
}

status_t BNode::WriteAttrString(const char* name, const BString* data)
{
	if (!data)
		return B_BAD_VALUE;
	// The added 1 stores the terminating NUL: "abc" is written as 4 bytes.
	ssize_t written = WriteAttr(name, B_STRING_TYPE, 0, data->String(), size_t(data->Length()) + 1);
	return written < 0 ? status_t(written) : B_OK;
}

// Compares device and inode, so two paths to one file, such as hard links, are equal. Two unusable
// nodes are equal too, whatever their errors.
bool BNode::operator==(const BNode& other) const
{
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	struct stat a, b;
	if (fstat(fFd, &a) != 0 || fstat(other.fFd, &b) != 0)
		return false;
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

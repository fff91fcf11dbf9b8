/*
 * Carries a view's archive from its file into a BMessage and derives the bus signature of an
 * item's host. Reading and removing share one path: the text of the path is checked first, then
 * each folder is opened and checked by descriptor, and the file is reached relative to that
 * descriptor. CheckArchive takes the bytes read and yields the item name from which HostSignature
 * builds the signature.
 */
#include "ReplicantProtocol.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BMessage.h"

namespace replicant {

const char* const kHostVariable = "AGENDO_REPLICANT_HOST";
const char* const kStatusVariable = "AGENDO_REPLICANT_STATUS_FD";
const char* const kHostSignaturePrefix = "application/x-vnd.agendo-tray-";
const char* const kArchiveFolderPrefix = "replicant-";
const char* const kArchiveFileName = "archive";

namespace {

// Closes its descriptor on every return path; a negative value stands for a failed open and is
// left alone. Keep a single owner, as a copy would close the same number twice.
struct Fd {
	int fd;
	explicit Fd(int value) : fd(value) {}
	~Fd()
	{
		if (fd >= 0)
			close(fd);
	}
};

// Looks at the open descriptor, not at a path, so the folder checked is the one used afterwards.
// With privateMode, 0700 passes and 0750 fails, because 0750 & 0077 leaves 0050.
bool owned_folder(int fd, bool privateMode)
{
	struct stat st;
	return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
		&& (!privateMode || (st.st_mode & 0077) == 0);
}

// The name of the private folder when path is BUS/replicant-XXXXXX/archive.
bool split_archive_path(const std::string& busFolder, const std::string& path,
	std::string* folderName)
{
	// The length test comes first so that indexing the separator stays in range. The separator
	// test keeps "/run/bus/x" from matching a bus folder "/run/b".
	if (busFolder.empty() || path.size() <= busFolder.size() + 1
		|| path.compare(0, busFolder.size(), busFolder) != 0 || path[busFolder.size()] != '/')
		return false;
	std::string rest = path.substr(busFolder.size() + 1);
	size_t slash = rest.find('/');
	// Everything after the first slash must equal the file name, so a deeper path is refused.
	if (slash == std::string::npos || rest.substr(slash + 1) != kArchiveFileName)
		return false;
	std::string folder = rest.substr(0, slash);
	size_t prefix = strlen(kArchiveFolderPrefix);
	if (folder.size() != prefix + 6 || folder.compare(0, prefix, kArchiveFolderPrefix) != 0)
		return false;
	for (size_t i = prefix; i < folder.size(); i++) {
		char c = folder[i];
		if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
			return false;
	}
	*folderName = folder;
	return true;
}

// Opens the private folder of an archive path; -1 when it is not one.
int open_archive_folder(const std::string& busFolder, const std::string& path)
{
	std::string folderName;
	if (!split_archive_path(busFolder, path, &folderName))
		return -1;
	Fd bus(open(busFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
	if (bus.fd < 0 || !owned_folder(bus.fd, false))
		return -1;
	// On success the caller owns the returned descriptor and must close it.
	int folder = openat(bus.fd, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (folder >= 0 && !owned_folder(folder, true)) {
		close(folder);
		return -1;
	}
	return folder;
}

} // namespace

status_t ReadArchiveFile(const std::string& busFolder, const std::string& path,
	std::string* flat)
{
	Fd folder(open_archive_folder(busFolder, path));
	if (folder.fd < 0)
		return B_NOT_ALLOWED;
	// O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG test below then refuses.
	Fd file(openat(folder.fd, kArchiveFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
	if (file.fd < 0)
		return errno == ENOENT ? B_ENTRY_NOT_FOUND : B_BAD_DATA;
	struct stat st;
	if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()
		|| uint64(st.st_size) > kMaxArchiveSize)
		return B_BAD_DATA;
	std::string data(size_t(st.st_size), '\0');
	size_t done = 0;
	while (done < data.size()) {
		ssize_t n = read(file.fd, data.data() + done, data.size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		// End of file before st_size bytes counts as an error, so flat is set only from a complete
		// read. An empty file skips the loop and gives an empty string with B_OK.
		if (n <= 0)
			return B_IO_ERROR;
		done += size_t(n);
	}
	*flat = std::move(data);
	return B_OK;
}

status_t RemoveArchiveFile(const std::string& busFolder, const std::string& path)
{
	Fd folder(open_archive_folder(busFolder, path));
	if (folder.fd < 0)
		return B_NOT_ALLOWED;
	return unlinkat(folder.fd, kArchiveFileName, 0) == 0 ? B_OK : status_from_errno(errno);
}

// On B_BAD_VALUE the archive is already filled but itemName is untouched.
status_t CheckArchive(const std::string& flat, BMessage* archive, std::string* itemName)
{
	status_t status = archive->Unflatten(flat);
	if (status != B_OK)
		return status;
	const char* name = nullptr;
	const char* className = nullptr;
	if (archive->FindString("_name", &name) != B_OK || name == nullptr || name[0] == '\0'
		|| archive->FindString("class", &className) != B_OK || className == nullptr
		|| className[0] == '\0')
		return B_BAD_VALUE;
	*itemName = name;
	return B_OK;
}

std::string HostSignature(const char* itemName)
{
	static const char kHex[] = "0123456789abcdef";
	std::string encoded;
	// The hash runs over the raw bytes of the whole name, so it also reflects the part that is cut
	// off below.
	uint64 hash = 1469598103934665603ull;
	for (const char* p = itemName ? itemName : ""; *p; p++) {
		unsigned char c = static_cast<unsigned char>(*p);
		hash = (hash ^ c) * 1099511628211ull;
		if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
			encoded += char(c);
		} else {
			// "My-App" becomes "_4dy-_41pp". An underscore is itself escaped, as "_5f", so it
			// cannot be mistaken for the start of an escape.
			encoded += '_';
			encoded += kHex[c >> 4];
			encoded += kHex[c & 0xf];
		}
	}
	const size_t kMaxEncoded = 120;
	// The tail is a dot and 16 hex digits, 17 characters, so 103 encoded ones remain and the total
	// is exactly 120. Forty capitals encode to 120 and stay whole; 41 give 123 and are cut.
	if (encoded.size() > kMaxEncoded) {
		char tail[24];
		snprintf(tail, sizeof(tail), ".%016llx", static_cast<unsigned long long>(hash));
		encoded = encoded.substr(0, kMaxEncoded - strlen(tail)) + tail;
	}
	return std::string(kHostSignaturePrefix) + encoded;
}

} // namespace replicant

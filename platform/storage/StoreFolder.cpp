/*
 * Keeps values as files named by their SHA-256, reached from the root folder through open
 * descriptors. Write fills a locked temporary file in the prefix folder, syncs it and renames it
 * to its hash; Read and Check go through OpenStoreFile, and Read then hashes what it got.
 * Processes coordinate with flock: a prefix folder is held shared while a temporary file is made
 * and exclusively while CleanPrefix or Collect removes files, and a temporary file stays locked
 * while its writer has it open. Fd closes descriptors on early returns, which also drops their
 * locks.
 */
#include "StoreFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "Sha256.h"
#include "StoreReference.h"

namespace {

constexpr char kTempPrefix[] = ".tmp-";

// Closes a descriptor at the end of a scope.
struct Fd {
	int fd;
	explicit Fd(int value = -1) : fd(value) {}
	~Fd()
	{
		if (fd >= 0)
			close(fd);
	}
	Fd(const Fd&) = delete;
	Fd& operator=(const Fd&) = delete;
};

void say_refused_once(const std::string& path, const char* why)
{
	static std::mutex lock;
	static std::set<std::string> said;
	std::lock_guard<std::mutex> guard(lock);
	if (said.insert(path).second)
		fprintf(stderr, "agendo: refusing the attribute store folder %s: %s\n", path.c_str(), why);
}

// Makes the folders of path that are missing (mode 0700).
void make_parents(const std::string& path)
{
	// Starts past the leading slash and stops at the last one: "/a/b/store" makes "/a" and "/a/b"
	// and leaves "store" to open_private. Failures are not looked at here; opening the parent
	// afterwards reports them.
	for (size_t slash = path.find('/', 1); slash != std::string::npos;
		 slash = path.find('/', slash + 1))
		mkdir(path.substr(0, slash).c_str(), 0700);
}

// Opens name in parent as a private folder of ours (see the header).
int open_private(int parent, const char* name, const std::string& shown, bool create,
	status_t* status)
{
	if (create && mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
		*status = status_from_errno(errno);
		return -1;
	}
	// Owner and mode are checked on the open descriptor and not on the name, so the folder that
	// was checked is the one later calls use.
	int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0) {
		// Saved because fstatat may overwrite errno. A link opened this way fails with ELOOP or
		// ENOTDIR, and a plain file with ENOTDIR too; fstatat tells them apart.
		int error = errno;
		struct stat st;
		if ((error == ELOOP || error == ENOTDIR) && fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0
			&& S_ISLNK(st.st_mode)) {
			say_refused_once(shown, "it is a link");
			*status = B_PERMISSION_DENIED;
		} else {
			*status = status_from_errno(error);
		}
		return -1;
	}
	struct stat st;
	if (fstat(fd, &st) != 0) {
		*status = status_from_errno(errno);
		close(fd);
		return -1;
	}
	if (st.st_uid != geteuid()) {
		say_refused_once(shown, "it belongs to another user");
		*status = B_PERMISSION_DENIED;
		close(fd);
		return -1;
	}
	// The mask covers the set-id and sticky bits as well, so 0755 and 01700 are both set back to
	// 0700.
	if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0) {
		say_refused_once(shown, "its mode lets other users in and cannot be narrowed");
		*status = B_PERMISSION_DENIED;
		close(fd);
		return -1;
	}
	*status = B_OK;
	return fd;
}

bool is_hex_name(const char* name, size_t length)
{
	if (strlen(name) != length)
		return false;
	for (const char* p = name; *p; p++) {
		if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f')))
			return false;
	}
	return true;
}

// Needs lower-case hex digits in pairs, which is_hex_name has checked before: "7f" gives (7 << 4)
// | 15 = 127.
std::string unhex(const char* text)
{
	std::string bytes;
	for (size_t i = 0; text[i] && text[i + 1]; i += 2) {
		auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
		bytes.push_back(char((nibble(text[i]) << 4) | nibble(text[i + 1])));
	}
	return bytes;
}

std::string random_name()
{
	unsigned char bytes[9];
	// Nine bytes give 18 hex digits. The fallback from clock and process id may repeat a name,
	// which O_EXCL in Write catches.
	if (getrandom(bytes, sizeof(bytes), 0) != ssize_t(sizeof(bytes))) {
		struct timespec ts;
		clock_gettime(CLOCK_REALTIME, &ts);
		uint64 mix = uint64(ts.tv_nsec) ^ (uint64(getpid()) << 32) ^ uint64(ts.tv_sec);
		memcpy(bytes, &mix, 8);
		bytes[8] = 0;
	}
	return kTempPrefix + StoreFolder::Hex(std::string(reinterpret_cast<char*>(bytes), sizeof(bytes)));
}

status_t write_all(int fd, const char* data, size_t size)
{
	while (size > 0) {
		ssize_t n = write(fd, data, size);
		if (n < 0) {
			if (errno == EINTR)
				continue;
			return status_from_errno(errno);
		}
		data += n;
		size -= size_t(n);
	}
	return B_OK;
}

// Calls use(name) for every entry of the folder fd.
template <typename Use>
void each_entry(int fd, Use use)
{
	// closedir closes the descriptor it was given, so it gets a copy; an flock belongs to the open
	// file both share and survives that close.
	int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
	if (copy < 0)
		return;
	DIR* dir = fdopendir(copy);
	if (!dir) {
		close(copy);
		return;
	}
	// The copy shares its position with fd: start from the top.
	rewinddir(dir);
	while (struct dirent* entry = readdir(dir)) {
		if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
			use(entry->d_name);
	}
	closedir(dir);
}

} // namespace

StoreFolder::StoreFolder(std::string path) : fPath(std::move(path)) {}

std::string StoreFolder::Hex(const std::string& bytes)
{
	static const char digits[] = "0123456789abcdef";
	std::string text;
	for (unsigned char c : bytes) {
		text += digits[c >> 4];
		text += digits[c & 15];
	}
	return text;
}

int StoreFolder::OpenRoot(bool create, status_t* status) const
{
	if (fPath.size() < 2 || fPath[0] != '/') {
		*status = B_ENTRY_NOT_FOUND;
		return -1;
	}
	// "/var/store" splits into "/var" and "store", "/store" into "/" and "store". Links in the
	// parent's path are followed; the last part must be a real folder.
	size_t slash = fPath.find_last_of('/');
	std::string parent = slash == 0 ? "/" : fPath.substr(0, slash);
	if (create)
		make_parents(fPath);
	Fd parentFd(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
	if (parentFd.fd < 0) {
		*status = status_from_errno(errno);
		return -1;
	}
	return open_private(parentFd.fd, fPath.c_str() + slash + 1, fPath, create, status);
}

int StoreFolder::OpenPrefix(int root, const std::string& hex, bool create, status_t* status) const
{
	std::string name = hex.substr(0, 2);
	return open_private(root, name.c_str(), fPath + "/" + name, create, status);
}

int StoreFolder::OpenStoreFile(const std::string& hash, uint64 size, status_t* status) const
{
	*status = B_BAD_DATA;
	if (hash.size() != StoreReference::kHashSize || size > StoreReference::kMaxValueSize)
		return -1;
	std::string hex = Hex(hash);
	status_t folderStatus;
	Fd root(OpenRoot(false, &folderStatus));
	if (root.fd < 0) {
		// A missing store folder means a missing value, which is B_BAD_DATA; a refusal or another
		// error keeps its own status.
		if (folderStatus != B_ENTRY_NOT_FOUND)
			*status = folderStatus;
		return -1;
	}
	Fd prefix(OpenPrefix(root.fd, hex, false, &folderStatus));
	if (prefix.fd < 0) {
		if (folderStatus != B_ENTRY_NOT_FOUND)
			*status = folderStatus;
		return -1;
	}
	// Without O_NONBLOCK, opening a FIFO of this name would wait for a writer; fstat then turns it
	// away as no regular file.
	int fd = openat(prefix.fd, hex.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return -1;
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()
		|| uint64(st.st_size) != size) {
		close(fd);
		return -1;
	}
	*status = B_OK;
	return fd;
}

status_t StoreFolder::Check(const std::string& hash, uint64 size) const
{
	status_t status;
	Fd fd(OpenStoreFile(hash, size, &status));
	return status;
}

status_t StoreFolder::Read(const std::string& hash, uint64 size, std::string* bytes) const
{
	status_t status;
	Fd fd(OpenStoreFile(hash, size, &status));
	if (fd.fd < 0)
		return status;
	std::string data;
	data.resize(size_t(size));
	size_t done = 0;
	while (done < size) {
		ssize_t n = read(fd.fd, data.data() + done, size_t(size) - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return n < 0 ? status_from_errno(errno) : B_BAD_DATA;
		done += size_t(n);
	}
	// One byte more shows a file that grew after OpenStoreFile compared its size.
	char extra;
	if (read(fd.fd, &extra, 1) != 0)
		return B_BAD_DATA;
	// *bytes is set only once the hash agrees, so a failed Read leaves the caller's string alone.
	if (Sha256::Of(data) != hash)
		return B_BAD_DATA;
	*bytes = std::move(data);
	return B_OK;
}

int StoreFolder::CleanPrefix(int prefix)
{
	// Writers hold the folder shared while they make and lock a temporary
	// file, so every unlocked one seen here is left over.
	if (flock(prefix, LOCK_EX) != 0)
		return 0;
	int removed = 0;
	each_entry(prefix, [&](const char* name) {
		if (strncmp(name, kTempPrefix, sizeof(kTempPrefix) - 1) != 0)
			return;
		Fd temp(openat(prefix, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
		struct stat st;
		if (temp.fd < 0 || fstat(temp.fd, &st) != 0 || !S_ISREG(st.st_mode)
			|| st.st_uid != geteuid())
			return;
		// A writer still at work holds its lock, so LOCK_NB fails and its file stays.
		if (flock(temp.fd, LOCK_EX | LOCK_NB) == 0 && unlinkat(prefix, name, 0) == 0)
			removed++;
	});
	flock(prefix, LOCK_UN);
	return removed;
}

status_t StoreFolder::RemoveStaleTemporaries(int* removed)
{
	status_t status;
	Fd root(OpenRoot(false, &status));
	if (removed)
		*removed = 0;
	if (root.fd < 0)
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	int count = 0;
	each_entry(root.fd, [&](const char* name) {
		if (!is_hex_name(name, 2))
			return;
		status_t prefixStatus;
		Fd prefix(open_private(root.fd, name, fPath + "/" + name, false, &prefixStatus));
		if (prefix.fd >= 0)
			count += CleanPrefix(prefix.fd);
	});
	if (removed)
		*removed = count;
	return B_OK;
}

status_t StoreFolder::Write(const std::string& bytes, std::string* hash)
{
	if (bytes.size() > StoreReference::kMaxValueSize)
		return B_BAD_VALUE;
	// Left-overs of killed writes anywhere in the store go at the first write
	// of each process (a forked one too) and then every ten minutes; those
	// of this value's folder at every write.
	{
		static std::mutex lock;
		static pid_t cleanedBy = 0;
		static time_t cleanedAt = 0;
		std::lock_guard<std::mutex> guard(lock);
		// The monotonic clock keeps the ten minutes right when the system time is set; the process
		// id differs after a fork, where cleanedBy was copied from the parent.
		struct timespec monotonic;
		clock_gettime(CLOCK_MONOTONIC, &monotonic);
		time_t now = monotonic.tv_sec;
		if (cleanedBy != getpid() || now - cleanedAt > 600) {
			cleanedBy = getpid();
			cleanedAt = now;
			RemoveStaleTemporaries();
		}
	}

	*hash = Sha256::Of(bytes);
	std::string hex = Hex(*hash);
	status_t status;
	Fd root(OpenRoot(true, &status));
	if (root.fd < 0)
		return status;
	Fd prefix(OpenPrefix(root.fd, hex, true, &status));
	if (prefix.fd < 0)
		return status;
	CleanPrefix(prefix.fd);

	// A file already there is kept only when it holds the value whole; its
	// time is renewed so that a collection running now leaves it alone.
	std::string existing;
	if (Read(*hash, bytes.size(), &existing) == B_OK) {
		Fd kept(openat(prefix.fd, hex.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
		if (kept.fd >= 0)
			futimens(kept.fd, nullptr);
		return B_OK;
	}

	std::string temp;
	Fd fd;
	// Held shared from before the file is made until the file itself is locked. Let go earlier,
	// CleanPrefix in another process could find the new file unlocked and remove it. Several
	// writers can hold it at once.
	flock(prefix.fd, LOCK_SH);
	for (int attempt = 0; attempt < 8 && fd.fd < 0; attempt++) {
		temp = random_name();
		fd.fd = openat(prefix.fd, temp.c_str(),
			O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
		// A taken name is worth another try; any other error ends the loop and stays in errno for
		// the status below.
		if (fd.fd < 0 && errno != EEXIST)
			break;
	}
	if (fd.fd < 0) {
		status = status_from_errno(errno);
		flock(prefix.fd, LOCK_UN);
		return status;
	}
	flock(fd.fd, LOCK_EX);
	flock(prefix.fd, LOCK_UN);

	status = write_all(fd.fd, bytes.data(), bytes.size());
	// Synced before the rename, so that after a crash the hash does not name a file whose data
	// never reached the disk.
	if (status == B_OK && fsync(fd.fd) != 0)
		status = status_from_errno(errno);
	// Whatever else holds the name (a folder, a special file) makes way.
	struct stat st;
	// A rename cannot put a file in place of a folder, so the folder goes first. AT_REMOVEDIR
	// takes only an empty one; otherwise the rename fails and its error is returned.
	if (status == B_OK && fstatat(prefix.fd, hex.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
		&& S_ISDIR(st.st_mode))
		unlinkat(prefix.fd, hex.c_str(), AT_REMOVEDIR);
	if (status == B_OK && renameat(prefix.fd, temp.c_str(), prefix.fd, hex.c_str()) != 0)
		status = status_from_errno(errno);
	if (status != B_OK) {
		unlinkat(prefix.fd, temp.c_str(), 0);
		return status;
	}
	// Makes the new name last through a crash; the file's own sync covers its contents.
	fsync(prefix.fd);
	return B_OK;
}

status_t StoreFolder::Collect(const std::set<std::string>& keep, int64 graceSeconds,
	CollectResult* result)
{
	CollectResult counts;
	status_t status;
	Fd root(OpenRoot(false, &status));
	if (root.fd < 0) {
		if (result)
			*result = counts;
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	struct timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	each_entry(root.fd, [&](const char* prefixName) {
		if (!is_hex_name(prefixName, 2))
			return;
		status_t prefixStatus;
		Fd prefix(open_private(root.fd, prefixName, fPath + "/" + prefixName, false,
			&prefixStatus));
		if (prefix.fd < 0)
			return;
		// These count as removed but add nothing to bytes. CleanPrefix lets go of its lock, so the
		// folder is locked again for the pass over the store files.
		counts.removed += CleanPrefix(prefix.fd);
		flock(prefix.fd, LOCK_EX);
		each_entry(prefix.fd, [&](const char* name) {
			// Leaves alone names that Write would not give: a store file has 64 hex digits and
			// begins with its folder's two.
			if (!is_hex_name(name, 2 * StoreReference::kHashSize)
				|| strncmp(name, prefixName, 2) != 0)
				return;
			if (keep.count(unhex(name))) {
				counts.kept++;
				return;
			}
			struct stat st;
			if (fstatat(prefix.fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
				|| st.st_uid != geteuid())
				return;
			// With a grace of 3600 s, a file written 1800 s ago is kept and one 3600 s old is
			// removed. This spares a value just written whose reference is not in keep yet.
			if (int64(now.tv_sec) - int64(st.st_mtime) < graceSeconds) {
				counts.kept++;
				return;
			}
			if (unlinkat(prefix.fd, name, 0) == 0) {
				counts.removed++;
				counts.bytes += uint64(st.st_size);
			}
		});
		flock(prefix.fd, LOCK_UN);
	});
	if (result)
		*result = counts;
	return B_OK;
}

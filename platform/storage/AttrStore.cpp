/*
 * Keeps large attribute values in one folder of the user's data and clears out those no longer
 * named. Put, Get and Check find the folder anew on each call and leave the work to a StoreFolder.
 * Collect first walks the given trees, gathering the hashes that references name, and lets
 * StoreFolder delete only when every path it reports on was readable.
 */
#include "AttrStore.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "BPath.h"
#include "FindDirectory.h"
#include "Sha256.h"
#include "StoreReference.h"

namespace {

// Adds the hashes of the store references among the attributes of fd.
bool add_references(int fd, std::set<std::string>* hashes)
{
	// False means that some attribute could not be read, so the hashes may be incomplete; walk
	// then reports the path as skipped.
	std::string list;
	for (int attempt = 0;; attempt++) {
		ssize_t size = flistxattr(fd, nullptr, 0);
		if (size < 0)
			return errno == ENOTSUP;
		list.resize(size_t(size));
		ssize_t got = flistxattr(fd, list.data(), list.size());
		if (got >= 0) {
			list.resize(size_t(got));
			break;
		}
		// The list can grow between the two calls, which gives ERANGE; the size is asked again,
		// for nine tries in all.
		if (errno != ERANGE || attempt == 8)
			return false;
	}
	bool complete = true;
	// Names lie one after another, each ended by a NUL: for "user.a" the end is 6 and the next
	// name starts at 7.
	for (size_t start = 0; start < list.size();) {
		size_t end = list.find('\0', start);
		if (end == std::string::npos)
			end = list.size();
		std::string name = list.substr(start, end - start);
		start = end + 1;
		if (name.compare(0, 5, "user.") != 0)
			continue;
		// Just large enough for a reference, so a longer value fails with ERANGE without being
		// read.
		std::string raw(StoreReference::kSize, '\0');
		ssize_t got = fgetxattr(fd, name.c_str(), raw.data(), raw.size());
		if (got < 0) {
			// ERANGE: too long to be a reference.
			if (errno != ERANGE && errno != ENODATA)
				complete = false;
			continue;
		}
		raw.resize(size_t(got));
		StoreReference reference;
		if (StoreReference::Decode(raw, &reference))
			hashes->insert(reference.hash);
	}
	return complete;
}

void walk(const std::string& path, std::set<std::string>* hashes, std::vector<std::string>* skipped,
	int depth)
{
	// Only regular files and folders carry user attributes; links are not
	// followed.
	struct stat st;
	if (lstat(path.c_str(), &st) != 0) {
		// An entry that vanished since its folder was listed names nothing, so it does not block
		// the collection.
		if (errno != ENOENT)
			skipped->push_back(path);
		return;
	}
	if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
		return;
	// The entry may have been replaced since lstat: O_NOFOLLOW refuses a link and O_NONBLOCK keeps
	// a pipe from blocking the open.
	int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0) {
		if (errno != ENOENT)
			skipped->push_back(path);
		return;
	}
	if (fstat(fd, &st) != 0 || !add_references(fd, hashes)) {
		skipped->push_back(path);
		close(fd);
		return;
	}
	if (!S_ISDIR(st.st_mode) || depth > 256) {
		close(fd);
		return;
	}
	// On success the stream owns fd and closedir closes it; only on failure is it closed here.
	DIR* dir = fdopendir(fd);
	if (!dir) {
		skipped->push_back(path);
		close(fd);
		return;
	}
	// Names are gathered and the stream closed before going deeper, so descriptors do not pile up
	// with the depth.
	std::vector<std::string> children;
	while (struct dirent* entry = readdir(dir)) {
		if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
			children.push_back(entry->d_name);
	}
	closedir(dir);
	std::string prefix = path == "/" ? path : path + "/";
	for (const std::string& child : children)
		walk(prefix + child, hashes, skipped, depth + 1);
}

} // namespace

std::string AttrStore::Folder()
{
	BPath path;
	if (find_directory(B_USER_DATA_DIRECTORY, &path) != B_OK)
		return std::string();
	return std::string(path.Path()) + "/attr-store";
}

std::string AttrStore::Sha256(const std::string& bytes)
{
	return ::Sha256::Of(bytes);
}

std::string AttrStore::Hex(const std::string& bytes)
{
	return StoreFolder::Hex(bytes);
}

status_t AttrStore::Put(const std::string& bytes, std::string* hash)
{
	std::string folder = Folder();
	if (folder.empty())
		return B_ENTRY_NOT_FOUND;
	StoreFolder store(folder);
	return store.Write(bytes, hash);
}

status_t AttrStore::Get(const std::string& hash, uint64 size, std::string* bytes)
{
	std::string folder = Folder();
	if (folder.empty())
		return B_BAD_DATA;
	return StoreFolder(folder).Read(hash, size, bytes);
}

status_t AttrStore::Check(const std::string& hash, uint64 size)
{
	std::string folder = Folder();
	if (folder.empty())
		return B_BAD_DATA;
	return StoreFolder(folder).Check(hash, size);
}

status_t AttrStore::Collect(const std::vector<std::string>& roots, int64 graceSeconds,
	StoreFolder::CollectResult* result, std::vector<std::string>* skipped)
{
	std::string folder = Folder();
	if (folder.empty())
		return B_ENTRY_NOT_FOUND;
	std::set<std::string> hashes;
	std::vector<std::string> unread;
	for (const std::string& root : roots)
		walk(root, &hashes, &unread, 0);
	if (skipped)
		*skipped = unread;
	// One unread path is enough to stop here, with an empty result.
	if (!unread.empty()) {
		if (result)
			*result = StoreFolder::CollectResult();
		return B_PERMISSION_DENIED;
	}
	return StoreFolder(folder).Collect(hashes, graceSeconds, result);
}

/*
 * Turns paths into one absolute, lexical form, takes them apart, and finds and walks mounted
 * volumes. Parent and Leaf work on text alone and expect what Normalize returns; FollowLinks uses
 * both Parent and Normalize to resolve each link. MountPoint searches the table that Mounts reads
 * afresh on each call. WalkVolumeTree needs no mount table: it compares device numbers as it goes.
 */
#include "PathUtils.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "SupportDefs.h"
#include "entry_ref.h"

namespace storage_paths {

std::string FollowLinks(const std::string& path)
{
	std::string current = path;
	// The limit ends a cycle of links; after 32 hops the path reached so far is returned, even if
	// it is still a link.
	for (int hops = 0; hops < 32; hops++) {
		struct stat st;
		if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
			return current;
		char target[4096];
		ssize_t n = readlink(current.c_str(), target, sizeof(target) - 1);
		if (n < 0)
			return current;
		target[n] = '\0';
		// A relative target counts from the link's own folder: /a/b pointing to "../c" becomes
		// "/a/../c" and then "/c".
		current = Normalize(target, Parent(current));
	}
	return current;
}

std::string Normalize(const std::string& path, const std::string& base)
{
	if (path.empty())
		return std::string();
	std::string full;
	if (path[0] == '/') {
		full = path;
	} else {
		std::string root = base;
		if (root.empty()) {
			char buffer[B_PATH_NAME_LENGTH * 4];
			if (!getcwd(buffer, sizeof(buffer)))
				return std::string();
			root = buffer;
		}
		full = root + "/" + path;
	}
	std::vector<std::string> parts;
	size_t start = 0;
	// Empty parts and "." are dropped and ".." removes the part before it, so "/a/./b//../c" gives
	// "/a/c". At the root ".." has nothing to remove and is ignored. Links are not looked at, so
	// the result can differ from where the kernel would arrive.
	while (start <= full.size()) {
		size_t end = full.find('/', start);
		if (end == std::string::npos)
			end = full.size();
		std::string part = full.substr(start, end - start);
		if (part == "..") {
			if (!parts.empty())
				parts.pop_back();
		} else if (!part.empty() && part != ".") {
			parts.push_back(part);
		}
		start = end + 1;
	}
	std::string result;
	for (const std::string& part : parts)
		result += "/" + part;
	return result.empty() ? std::string("/") : result;
}

std::string Parent(const std::string& path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos || path == "/")
		return "/";
	// "/a" has its only slash at 0, where substr would give an empty string instead of the root.
	return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Leaf(const std::string& path)
{
	if (path == "/")
		return std::string();
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

void CopyName(const std::string& path, char* buffer)
{
	std::string leaf = path == "/" ? std::string("/") : Leaf(path);
	// One byte is kept for the terminator; the cut counts bytes, so it may fall inside a UTF-8
	// character.
	size_t length = std::min(leaf.size(), size_t(B_FILE_NAME_LENGTH - 1));
	memcpy(buffer, leaf.data(), length);
	buffer[length] = '\0';
}

std::string FromRef(const entry_ref* ref)
{
	if (!ref || !ref->is_valid())
		return std::string();
	std::string parent = ref->parent_path();
	// A reference named "." means the folder itself, so the parent path is already the answer.
	if (std::string(ref->name) == ".")
		return Normalize(parent);
	return Normalize(parent + "/" + ref->name);
}

namespace {

// Mount points in the mount table escape blanks and a few others as \ooo.
std::string unescape(const std::string& text)
{
	std::string result;
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] == '\\' && i + 3 < text.size()) {
			int value = 0;
			bool octal = true;
			for (size_t k = 1; k <= 3; k++) {
				char c = text[i + k];
				if (c < '0' || c > '7') {
					octal = false;
					break;
				}
				// Three octal digits build one byte: "\040" gives 0, then 4, then 32, a blank. A
				// backslash without three such digits after it is kept as it stands.
				value = value * 8 + (c - '0');
			}
			if (octal) {
				result += char(value);
				i += 3;
				continue;
			}
		}
		result += text[i];
	}
	return result;
}

} // namespace

std::vector<std::pair<dev_t, std::string>> Mounts()
{
	std::vector<std::pair<dev_t, std::string>> mounts;
	std::ifstream table("/proc/self/mountinfo");
	std::string line;
	while (std::getline(table, line)) {
		std::istringstream fields(line);
		std::string id, parent, numbers, root, point;
		// The third field is the device as major:minor and the fifth the mount point; a line that
		// lacks them is skipped.
		if (!(fields >> id >> parent >> numbers >> root >> point))
			continue;
		unsigned int major = 0, minor = 0;
		if (sscanf(numbers.c_str(), "%u:%u", &major, &minor) != 2)
			continue;
		mounts.emplace_back(makedev(major, minor), unescape(point));
	}
	return mounts;
}

std::string MountPoint(dev_t device)
{
	// Three attempts, from cheap to broad: the numbers in the table, then a stat of each mount
	// point, then the root folder. An empty result means that none of them matched.
	std::string found;
	for (const auto& [number, point] : Mounts()) {
		// The last mount of a device is the one that is visible.
		if (number == device)
			found = point;
	}
	if (!found.empty())
		return found;
	// Some file systems give their files device numbers of their own.
	for (const auto& mount : Mounts()) {
		struct stat st;
		if (stat(mount.second.c_str(), &st) == 0 && st.st_dev == device)
			found = mount.second;
	}
	if (!found.empty())
		return found;
	// Inside a chroot or a container the mount of the root folder may lie
	// outside what the mount table shows; the root folder then stands for it.
	struct stat root;
	if (stat("/", &root) == 0 && root.st_dev == device)
		found = "/";
	return found;
}

bool WalkVolumeTree(const std::string& root, dev_t device, const std::string& skip,
	const std::function<bool(const std::string&)>& folder,
	const std::function<void(const std::string&)>& file,
	const std::function<void(const std::string&, int)>& unreadable)
{
	// A stack of folders replaces recursion, so depth costs memory only and one directory is open
	// at a time.
	std::vector<std::string> pending{root};
	while (!pending.empty()) {
		std::string current = std::move(pending.back());
		pending.pop_back();
		if (!folder(current))
			return false;
		DIR* dir = opendir(current.c_str());
		if (!dir) {
			unreadable(current, errno);
			continue;
		}
		while (struct dirent* entry = readdir(dir)) {
			const char* leaf = entry->d_name;
			if (strcmp(leaf, ".") == 0 || strcmp(leaf, "..") == 0)
				continue;
			std::string child = current == "/" ? "/" + std::string(leaf) : current + "/" + leaf;
			unsigned char kind = entry->d_type;
			// Folders are checked with fstatat even when readdir gives their type, because another
			// file system may be mounted there. A regular file with a known type needs no such
			// call. Entries that vanished meanwhile are passed over.
			if (kind == DT_UNKNOWN || kind == DT_DIR) {
				struct stat st;
				if (fstatat(dirfd(dir), leaf, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != device)
					continue;
				kind = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
			}
			if (kind == DT_DIR) {
				// skip is compared as text, so it must be spelled the way the walk builds its
				// paths; root itself is not compared.
				if (child != skip)
					pending.push_back(child);
			} else if (kind == DT_REG) {
				file(child);
			}
		}
		closedir(dir);
	}
	return true;
}

} // namespace storage_paths

// Path helpers of the storage kit (private to its sources).
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct entry_ref;

namespace storage_paths {

// The absolute, lexically normalized form of path ("" for an empty or
// unusable one). Relative paths are taken against base, or against the
// working folder when base is empty.
std::string Normalize(const std::string& path, const std::string& base = std::string());
// The folder part and the leaf of a normalized path ("/" has leaf "").
std::string Parent(const std::string& path);
std::string Leaf(const std::string& path);
// The name of path (its leaf; "/" for the root) into a buffer of
// B_FILE_NAME_LENGTH bytes, cut to fit.
void CopyName(const std::string& path, char* buffer);
// The target of a chain of symbolic links (the path itself when it is no
// link), each resolved against its folder.
std::string FollowLinks(const std::string& path);
// path of a reference, "" when it has none.
std::string FromRef(const entry_ref* ref);

// The mounted file systems: device number and mount point, in mount order.
std::vector<std::pair<dev_t, std::string>> Mounts();
// The mount point of a device ("" when none).
std::string MountPoint(dev_t device);

// Walks the tree at root on the device only, without following links and
// without entering skip: folder is called for each folder before its entries
// are read (false ends the walk), file for each regular file, unreadable for
// a folder that cannot be opened (with errno). True when the walk ran to its
// end.
bool WalkVolumeTree(const std::string& root, dev_t device, const std::string& skip,
	const std::function<bool(const std::string&)>& folder,
	const std::function<void(const std::string&)>& file,
	const std::function<void(const std::string&, int)>& unreadable);

} // namespace storage_paths

#include "QueryMatcher.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "AttrReader.h"
#include "ResultAttrCache.h"

namespace {

// Attributes of one entry by its path, read once each.
class PathSource : public QueryAttrSource {
public:
	PathSource(const std::string& path, std::vector<QueryMatcher::Result::Read>* read)
		: fPath(path), fRead(read)
	{
	}

	bool GetAttr(const std::string& name, QueryAttrValue* value) override
	{
		for (const auto& entry : *fRead) {
			if (entry.name == name) {
				if (entry.present)
					*value = entry.value;
				return entry.present;
			}
		}
		QueryMatcher::Result::Read entry{name, false, {}};
		if (name == "name") {
			size_t slash = fPath.rfind('/');
			entry.value.type = B_STRING_TYPE;
			entry.value.data = slash == std::string::npos ? fPath : fPath.substr(slash + 1);
			entry.present = true;
		} else {
			bool gone = false;
			const status_t status = AttrReader::Read(fPath.c_str(), name.c_str(),
				&entry.value.type, &entry.value.data, &gone);
			entry.present = status == B_OK;
			if (entry.present)
				fReadAny = true;
			fFailed = fFailed || (status != B_OK && status != B_ENTRY_NOT_FOUND);
			fGone = fGone || gone;
		}
		fRead->push_back(entry);
		if (entry.present)
			*value = fRead->back().value;
		return entry.present;
	}

	// True when an attribute was read from the entry: then it is a file or a
	// folder (nothing else holds attributes).
	bool ReadAny() const { return fReadAny; }
	bool Gone() const { return fGone; }
	// True when a read failed for another reason than a missing attribute.
	bool Failed() const { return fFailed; }

private:
	const std::string& fPath;
	std::vector<QueryMatcher::Result::Read>* fRead;
	bool fReadAny = false;
	bool fGone = false;
	bool fFailed = false;
};

std::string folder_of(const std::string& path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return std::string();
	return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

QueryMatcher::QueryMatcher(const QueryNode& tree, dev_t device) : fTree(tree), fDevice(device) {}

bool QueryMatcher::Folder(const std::string& folder, dev_t* device, ino_t* inode, bool* gone)
{
	if (folder != fFolder || folder.empty()) {
		fFolder = folder;
		struct stat st;
		bool there = !folder.empty() && stat(folder.c_str(), &st) == 0;
		fFolderGone = !there && !folder.empty() && (errno == ENOENT || errno == ENOTDIR);
		fFolderOk = there && S_ISDIR(st.st_mode) && st.st_dev == fDevice;
		fFolderDevice = fFolderOk ? st.st_dev : -1;
		fFolderInode = fFolderOk ? st.st_ino : 0;
		fFolderStamps = fFolderOk && ResultAttrCache::StampsChanges(folder.c_str());
	}
	*device = fFolderDevice;
	*inode = fFolderInode;
	*gone = fFolderGone;
	return fFolderOk;
}

void QueryMatcher::Check(const std::string& path, Result* result,
	const std::vector<std::string>* extra)
{
	result->outcome = kNoMatch;
	result->read.clear();
	PathSource source(path, &result->read);
	bool matches = fTree.Evaluate(source);
	if (source.Gone()) {
		result->outcome = kGone;
		return;
	}
	if (!matches)
		return;
	bool folderGone = false;
	if (!Folder(folder_of(path), &result->device, &result->directory, &folderGone)) {
		if (folderGone)
			result->outcome = kGone;
		return;
	}
	if (!source.ReadAny()) {
		// Matched without reading an attribute: make sure the entry is a
		// file or folder of the volume.
		struct stat st;
		if (lstat(path.c_str(), &st) != 0) {
			if (errno == ENOENT || errno == ENOTDIR)
				result->outcome = kGone;
			return;
		}
		if (st.st_dev != fDevice || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
			return;
	}
	result->outcome = kMatch;
	if (extra) {
		// Values read while the entry stayed as it is now are handed over
		// again without reading them.
		ResultAttrCache::Stamp before;
		const bool stamped = fFolderStamps && ResultAttrCache::Take(path.c_str(), &before)
			&& before.device == fDevice;
		if (stamped && ResultAttrCache::Lookup(path, *extra, before, &result->read))
			return;
		const size_t readByCheck = result->read.size();
		// With several to read, one listing tells which are there at all.
		thread_local char names[4096];
		ssize_t listed = extra->size() > 1 ? llistxattr(path.c_str(), names, sizeof names) : -1;
		std::string_view list(names, listed > 0 ? size_t(listed) : 0);
		auto listedName = [&](const std::string& name) {
			for (size_t at = 0; at < list.size();) {
				size_t end = list.find('\0', at);
				if (end == std::string_view::npos)
					end = list.size();
				std::string_view entry = list.substr(at, end - at);
				if (entry.size() == name.size() + 5 && entry.substr(0, 5) == "user."
					&& entry.substr(5) == name)
					return true;
				at = end + 1;
			}
			return false;
		};
		QueryAttrValue ignored;
		for (const std::string& name : *extra) {
			if (listed >= 0 && !listedName(name))
				result->read.push_back({name, false, {}});
			else
				source.GetAttr(name, &ignored);
		}
		// Kept when the entry did not change while they were read (the
		// values the check read before the stamp are left out).
		ResultAttrCache::Stamp after;
		if (stamped && !source.Failed() && ResultAttrCache::Settled(before)
			&& ResultAttrCache::Take(path.c_str(), &after) && after == before) {
			std::vector<Result::Read> fresh(result->read.begin() + ptrdiff_t(readByCheck),
				result->read.end());
			ResultAttrCache::Store(path, *extra, before, fresh);
		}
	}
}

bool QueryMatcher::Matches(const QueryNode& tree, dev_t device, const std::string& path,
	bool* exists)
{
	QueryMatcher matcher(tree, device);
	Result result;
	matcher.Check(path, &result);
	if (exists) {
		*exists = result.outcome != kGone;
		if (result.outcome == kNoMatch) {
			struct stat st;
			*exists = lstat(path.c_str(), &st) == 0;
		}
	}
	return result.outcome == kMatch;
}

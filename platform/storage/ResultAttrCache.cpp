/*
 * Keeps attribute values in one table per process, under a reader-writer lock and bounded by
 * entries and bytes. The order of calls is left to the caller: StampsChanges for the folder, Take
 * before the values are read, then Lookup, and after a miss a fresh read with Store if Settled
 * accepts the stamp. Lookup and Store look at neither the file nor the margin, so a stamp taken
 * after reading could cover values older than itself.
 */
#include "ResultAttrCache.h"

#include <atomic>
#include <ctime>
#include <linux/magic.h>
#include <mutex>
#include <shared_mutex>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unordered_map>

namespace {

// Bounds of what is kept; past them everything is forgotten at once.
constexpr size_t kMaxEntries = 100000;
constexpr size_t kMaxBytes = 64 * 1024 * 1024;

std::atomic<int64> gMarginNs{1000000000};

struct Entry {
	ResultAttrCache::Stamp stamp;
	std::vector<QueryMatcher::Result::Read> values;
	size_t bytes = 0;
};

struct Cache {
	std::shared_mutex lock;
	std::unordered_map<std::string, Entry> entries;
	size_t bytes = 0;
};

Cache& TheCache()
{
	static Cache cache;
	return cache;
}

bool Holds(const std::vector<QueryMatcher::Result::Read>& read, const std::string& name)
{
	for (const auto& entry : read)
		if (entry.name == name)
			return true;
	return false;
}

} // namespace

bool ResultAttrCache::Take(const char* path, Stamp* stamp)
{
	struct stat st;
	if (lstat(path, &st) != 0)
		return false;
	stamp->device = st.st_dev;
	stamp->inode = st.st_ino;
	stamp->ctime = int64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
	return true;
}

bool ResultAttrCache::Settled(const Stamp& stamp)
{
	struct timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	// With a margin of 1 s and the clock at 10.0 s, a change time of 8.9 s is settled and one of
	// 9.5 s is not.
	return stamp.ctime < int64(now.tv_sec) * 1000000000 + now.tv_nsec - gMarginNs.load();
}

bool ResultAttrCache::StampsChanges(const char* folder)
{
	struct statfs fs;
	if (statfs(folder, &fs) != 0)
		return false;
	switch (static_cast<unsigned long>(fs.f_type)) {
		case EXT4_SUPER_MAGIC:	// also ext2 and ext3
		case XFS_SUPER_MAGIC:
		case BTRFS_SUPER_MAGIC:
		case TMPFS_MAGIC:
			return true;
		default:
			return false;
	}
}

bool ResultAttrCache::Lookup(const std::string& path, const std::vector<std::string>& names,
	const Stamp& stamp, std::vector<QueryMatcher::Result::Read>* read)
{
	Cache& cache = TheCache();
	std::shared_lock<std::shared_mutex> guard(cache.lock);
	auto found = cache.entries.find(path);
	if (found == cache.entries.end() || !(found->second.stamp == stamp))
		return false;
	const auto& values = found->second.values;
	const size_t before = read->size();
	for (const std::string& name : names) {
		if (Holds(*read, name))
			continue;
		bool kept = false;
		for (const auto& value : values) {
			if (value.name == name) {
				read->push_back(value);
				kept = true;
				break;
			}
		}
		if (!kept) {
			// All or nothing: one name that was not kept takes back what this call appended, so
			// the caller can read the names afresh without duplicates.
			read->resize(before);
			return false;
		}
	}
	return true;
}

void ResultAttrCache::Store(const std::string& path, const std::vector<std::string>& names,
	const Stamp& stamp, const std::vector<QueryMatcher::Result::Read>& read)
{
	Entry entry;
	entry.stamp = stamp;
	// A name that read lacks is left out of the entry, so a later Lookup for it misses unless its
	// caller holds the value already.
	for (const std::string& name : names) {
		for (const auto& value : read) {
			if (value.name == name) {
				entry.values.push_back(value);
				entry.bytes += name.size() + value.value.data.size();
				break;
			}
		}
	}
	entry.bytes += path.size() + sizeof(Entry);
	Cache& cache = TheCache();
	std::lock_guard<std::shared_mutex> guard(cache.lock);
	auto found = cache.entries.find(path);
	// The old entry goes whole, with the bytes it was counted at, before the bounds are tested;
	// names kept by an earlier Store and not given now are lost.
	if (found != cache.entries.end()) {
		cache.bytes -= found->second.bytes;
		cache.entries.erase(found);
	}
	if (cache.entries.size() >= kMaxEntries || cache.bytes + entry.bytes > kMaxBytes) {
		cache.entries.clear();
		cache.bytes = 0;
	}
	cache.bytes += entry.bytes;
	cache.entries.emplace(path, std::move(entry));
}

void ResultAttrCache::Clear()
{
	Cache& cache = TheCache();
	std::lock_guard<std::shared_mutex> guard(cache.lock);
	cache.entries.clear();
	cache.bytes = 0;
}

void ResultAttrCache::SetMarginNs(int64 margin)
{
	gMarginNs = margin;
}

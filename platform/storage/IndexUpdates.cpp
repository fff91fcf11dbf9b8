#include "IndexUpdates.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "LiveQueryWatcher.h"
#include "VolumeIndex.h"

// The notices run inside the storage kit's own calls: they must stay cheap
// and never fail the call. An index that could not be updated is said once
// per process on standard error (a reindex mends it) and remembered for
// index_update_failed(). A notice raised while the index itself works on
// the file system is ignored.
namespace {

thread_local bool tInsideIndex = false;
std::atomic<bool> sFailed{false};

void report_failure(const char* path, const std::string& why)
{
	static std::atomic<bool> said{false};
	sFailed = true;
	if (!said.exchange(true))
		fprintf(stderr, "agendo: the index could not be updated for %s: %s\n", path,
			why.c_str());
}

class Reentry {
public:
	Reentry() : fActive(!tInsideIndex) { tInsideIndex = true; }
	~Reentry()
	{
		if (fActive)
			tInsideIndex = false;
	}
	bool Active() const { return fActive; }

private:
	bool fActive;
};

template <typename F>
void with_index(const char* path, F&& work, const char* otherPath = nullptr)
{
	if (!path || path[0] != '/')
		return;
	Reentry guard;
	if (!guard.Active())
		return;
	VolumeIndex* index = VolumeIndex::ForPath(path);
	if (index) {
		index->TakeFailure(nullptr);
		work(*index);
		std::string why;
		if (index->TakeFailure(&why))
			report_failure(path, why);
	} else {
		report_failure(path, "the index cannot be opened");
	}
	LiveQueryWatcher::NoteLocalChange(path, otherPath);
}

} // namespace

void index_note_attr_written(const char* path, const char* attrName)
{
	with_index(path, [&](VolumeIndex& index) { index.NoteAttrWritten(path, attrName); });
}

void index_note_attr_removed(const char* path, const char* attrName)
{
	with_index(path, [&](VolumeIndex& index) { index.NoteAttrRemoved(path, attrName); });
}

void index_note_created(const char* path)
{
	with_index(path, [&](VolumeIndex& index) { index.NoteCreated(path); });
}

void index_note_renamed(const char* fromPath, const char* toPath)
{
	if (!fromPath || !toPath)
		return;
	with_index(toPath, [&](VolumeIndex& index) { index.NoteRenamed(fromPath, toPath); }, fromPath);
}

void index_note_removed(const char* path)
{
	with_index(path, [&](VolumeIndex& index) { index.NoteRemoved(path); });
}

bool index_update_failed()
{
	return sFailed;
}

#include "IndexUpdates.h"

#include <string>

#include "LiveQueryWatcher.h"
#include "VolumeIndex.h"

// The notices run inside the storage kit's own calls: they must stay cheap
// and never fail the call, so every problem of the index is dropped here
// (the index repairs itself on the next query or reindex). A notice raised
// while the index itself works on the file system is ignored.
namespace {

thread_local bool tInsideIndex = false;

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
	if (index)
		work(*index);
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

/*
 * Passes each index call on to the VolumeIndex of the given device and answers B_ERROR when there
 * is none. Reindexing starts from a path instead: it normalizes the path, looks up the volume by
 * it and reports a missing index as B_ENTRY_NOT_FOUND.
 */
#include "fs_index.h"

#include <string>

#include "PathUtils.h"
#include "VolumeIndex.h"

status_t fs_create_index(dev_t device, const char* name, uint32 type, uint32 flags)
{
	VolumeIndex* index = VolumeIndex::ForDevice(device);
	return index ? index->CreateIndex(name, type, flags) : B_ERROR;
}

status_t fs_wait_for_index_fill(dev_t device)
{
	VolumeIndex* index = VolumeIndex::ForDevice(device);
	if (!index)
		return B_ERROR;
	index->WaitForFills();
	return B_OK;
}

status_t fs_remove_index(dev_t device, const char* name)
{
	VolumeIndex* index = VolumeIndex::ForDevice(device);
	return index ? index->RemoveIndex(name) : B_ERROR;
}

status_t fs_stat_index(dev_t device, const char* name, index_info* info)
{
	VolumeIndex* index = VolumeIndex::ForDevice(device);
	return index ? index->StatIndex(name, info) : B_ERROR;
}

status_t fs_read_index_names(dev_t device, std::vector<std::string>* names)
{
	VolumeIndex* index = VolumeIndex::ForDevice(device);
	return index ? index->IndexNames(names) : B_ERROR;
}

status_t fs_reindex(const char* path, int32* count, std::vector<std::string>* skipped)
{
	// Both results are reset before the checks, so an early error leaves zero and an empty list,
	// not old values.
	if (count)
		*count = 0;
	if (skipped)
		skipped->clear();
	if (!path || !*path)
		return B_BAD_VALUE;
	std::string normalized = storage_paths::Normalize(path);
	if (normalized.empty())
		return B_BAD_VALUE;
	VolumeIndex* index = VolumeIndex::ForPath(normalized);
	if (!index)
		return B_ENTRY_NOT_FOUND;
	// This result is dropped so that folders noted earlier are not reported as skipped by this
	// walk.
	index->TakeSkipped();
	status_t status = index->Reindex(normalized, count);
	std::vector<std::string> unread = index->TakeSkipped();
	if (skipped)
		*skipped = std::move(unread);
	return status;
}

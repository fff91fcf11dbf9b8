/*
 * Collects the mounted devices without repeats and hands them out as volumes. GetNextVolume keeps
 * only an index between calls and builds the device list anew each time, so Rewind has nothing but
 * that index to reset.
 */
#include "BVolumeRoster.h"

#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <vector>

#include "BPath.h"
#include "FindDirectory.h"
#include "PathUtils.h"

namespace {

std::vector<dev_t> mounted_devices()
{
	std::vector<dev_t> devices;
	std::set<dev_t> seen;
	// The root folder's device first: inside a chroot or a container its
	// mount may be missing from the mount table.
	struct stat root;
	if (stat("/", &root) == 0 && seen.insert(root.st_dev).second)
		devices.push_back(root.st_dev);
	for (const auto& mount : storage_paths::Mounts()) {
		// Several mounts can share one device, as bind mounts do; it is listed once.
		if (seen.insert(mount.first).second)
			devices.push_back(mount.first);
	}
	return devices;
}

} // namespace

BVolumeRoster::BVolumeRoster() : fCursor(0) {}

BVolumeRoster::~BVolumeRoster() {}

status_t BVolumeRoster::GetBootVolume(BVolume* volume)
{
	if (!volume)
		return B_BAD_VALUE;
	BPath home;
	status_t status = find_directory(B_USER_DIRECTORY, &home);
	if (status != B_OK)
		return status;
	struct stat st;
	if (stat(home.Path(), &st) != 0)
		return B_ENTRY_NOT_FOUND;
	return volume->SetTo(st.st_dev);
}

status_t BVolumeRoster::GetNextVolume(BVolume* volume)
{
	if (!volume)
		return B_BAD_VALUE;
	std::vector<dev_t> devices = mounted_devices();
	while (size_t(fCursor) < devices.size()) {
		// The cursor moves before SetTo is tried, so a refused device is skipped instead of being
		// met again.
		if (volume->SetTo(devices[size_t(fCursor++)]) == B_OK)
			return B_OK;
	}
	return B_BAD_VALUE;
}

void BVolumeRoster::Rewind()
{
	fCursor = 0;
}

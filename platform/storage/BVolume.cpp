/*
 * Answers questions about a mounted file system from its device number. SetTo accepts a device
 * only when a mount point is found for it, and later calls look the mount point up again instead
 * of keeping the path, so a volume unmounted since then gives an error or false.
 */
#include "BVolume.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "BDirectory.h"
#include "PathUtils.h"

namespace {

std::string mount_point(dev_t device)
{
	return storage_paths::MountPoint(device);
}

// The file system figures of a volume that is set and mounted.
bool volume_stat(status_t status, dev_t device, struct statvfs* info)
{
	// A volume that is not set skips the lookup; info is filled only when the result is true.
	std::string root = status == B_OK ? mount_point(device) : std::string();
	return !root.empty() && statvfs(root.c_str(), info) == 0;
}

} // namespace

BVolume::BVolume() : fDevice(-1), fStatus(B_NO_INIT) {}

BVolume::BVolume(dev_t device) : BVolume()
{
	SetTo(device);
}

BVolume::BVolume(const BVolume& other) : fDevice(other.fDevice), fStatus(other.fStatus) {}

BVolume& BVolume::operator=(const BVolume& other)
{
	fDevice = other.fDevice;
	fStatus = other.fStatus;
	return *this;
}

status_t BVolume::SetTo(dev_t device)
{
	fDevice = device;
	fStatus = mount_point(device).empty() ? B_BAD_VALUE : B_OK;
	// A refused device is dropped, so two volumes that failed this way compare equal.
	if (fStatus != B_OK)
		fDevice = -1;
	return fStatus;
}

void BVolume::Unset()
{
	fDevice = -1;
	fStatus = B_NO_INIT;
}

status_t BVolume::GetRootDirectory(BDirectory* directory) const
{
	if (!directory)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	std::string root = mount_point(fDevice);
	if (root.empty())
		return B_ENTRY_NOT_FOUND;
	return directory->SetTo(root.c_str());
}

status_t BVolume::GetName(char* name) const
{
	if (!name)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	storage_paths::CopyName(mount_point(fDevice), name);
	return B_OK;
}

off_t BVolume::Capacity() const
{
	struct statvfs info;
	if (!volume_stat(fStatus, fDevice, &info))
		return B_BAD_VALUE;
	// Blocks are counted in units of f_frsize: 1000 blocks of 4096 bytes give 4096000.
	return off_t(info.f_blocks) * off_t(info.f_frsize);
}

off_t BVolume::FreeBytes() const
{
	struct statvfs info;
	if (!volume_stat(fStatus, fDevice, &info))
		return B_BAD_VALUE;
	// f_bavail leaves out blocks reserved for privileged users, so this can be less than Capacity
	// minus the used space.
	return off_t(info.f_bavail) * off_t(info.f_frsize);
}

bool BVolume::KnowsAttr() const
{
	std::string root = fStatus == B_OK ? mount_point(fDevice) : std::string();
	if (root.empty())
		return false;
	// With size 0 listxattr only reports the length needed; a root folder without attributes gives
	// 0, which still counts as support.
	return listxattr(root.c_str(), nullptr, 0) >= 0;
}

bool BVolume::IsReadOnly() const
{
	struct statvfs info;
	std::string root = fStatus == B_OK ? mount_point(fDevice) : std::string();
	return !root.empty() && statvfs(root.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY);
}

bool BVolume::operator==(const BVolume& other) const
{
	return fStatus == other.fStatus && fDevice == other.fDevice;
}

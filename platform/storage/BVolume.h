// A mounted volume, known by its device number.
#pragma once

#include <sys/types.h>

#include "SupportDefs.h"

// Pairs a device number with the status of the last attempt to set it; InitCheck tells whether
// Device can be used.
class BDirectory;

class BVolume {
public:
	BVolume();
	explicit BVolume(dev_t device);
	BVolume(const BVolume& other);
	BVolume& operator=(const BVolume& other);

	status_t SetTo(dev_t device);
	void Unset();
	status_t InitCheck() const { return fStatus; }
	dev_t Device() const { return fDevice; }

	// The folder the volume is mounted at.
	status_t GetRootDirectory(BDirectory* directory) const;
	status_t GetName(char* name) const;
	off_t Capacity() const;
	off_t FreeBytes() const;
	bool KnowsAttr() const;
	// Depends on the status alone; unlike KnowsAttr it does not ask the file system.
	bool KnowsQuery() const { return fStatus == B_OK; }
	bool IsReadOnly() const;

	bool operator==(const BVolume& other) const;
	bool operator!=(const BVolume& other) const { return !(*this == other); }

private:
	// Is -1 whenever SetTo failed or Unset was called.
	dev_t fDevice;
	status_t fStatus;
};

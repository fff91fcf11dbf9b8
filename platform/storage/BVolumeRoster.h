// The mounted volumes; the boot volume is the volume of the home folder.
#pragma once

#include "BVolume.h"

class BVolumeRoster {
public:
	BVolumeRoster();
	~BVolumeRoster();

	status_t GetBootVolume(BVolume* volume);
	// The volumes one per call; B_BAD_VALUE after the last.
	status_t GetNextVolume(BVolume* volume);
	void Rewind();

private:
	int32 fCursor;
};

// The files of the attribute store in one folder: FOLDER/XX/HASH, XX the first
// two hex digits of the value's SHA-256. Plain POSIX, without the rest of the
// layer.
//
// The folder and its prefix folders must be real folders of this user: a link
// or a folder of another user is refused (B_PERMISSION_DENIED, said once on
// standard error); a folder of ours that others may enter is set back to
// 0700. Store files are opened without following links and without blocking,
// and must be regular files of this user whose size is the one claimed.
//
// A write goes to a temporary file ".tmp-*" that the writer keeps locked; a
// temporary file nobody holds is left over from a killed write and is removed
// by the next write.
#pragma once

#include <set>
#include <string>

#include "SupportDefs.h"

class StoreFolder {
public:
	explicit StoreFolder(std::string path);

	// The value stored under hash; B_BAD_DATA when the store file is missing,
	// not a regular file of ours, of another size than claimed, larger than
	// the store allows, or not holding what the hash names.
	status_t Read(const std::string& hash, uint64 size, std::string* bytes) const;
	// The checks of Read without reading the value.
	status_t Check(const std::string& hash, uint64 size) const;
	// Stores bytes (making the folders when needed) and gives their hash.
	status_t Write(const std::string& bytes, std::string* hash);

	// Removes temporary files that no writer holds any more, in every prefix
	// folder; the number removed goes to *removed when given.
	status_t RemoveStaleTemporaries(int* removed = nullptr);

	struct CollectResult {
		int removed = 0;
		uint64 bytes = 0;
		int kept = 0;
	};
	// Removes the store files whose hash is not in keep and that were neither
	// written nor reused for graceSeconds (a writer names its store file only
	// after writing it).
	status_t Collect(const std::set<std::string>& keep, int64 graceSeconds, CollectResult* result);

	const std::string& Path() const { return fPath; }
	static std::string Hex(const std::string& bytes);

private:
	int OpenRoot(bool create, status_t* status) const;
	int OpenPrefix(int root, const std::string& hex, bool create, status_t* status) const;
	int OpenStoreFile(const std::string& hash, uint64 size, status_t* status) const;
	int CleanPrefix(int prefix);

	std::string fPath;
};

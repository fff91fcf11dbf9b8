// The content-addressed store of attribute values too large for the file
// system's extended attributes: one file per value in the user's data
// folder, named by the SHA-256 of the value (see StoreFolder for the checks
// every access makes). Copies of a node (`cp -a`) name the same store file,
// so a store file is removed only by Collect, when no file walked names it.
#pragma once

#include <string>
#include <vector>

#include "StoreFolder.h"
#include "SupportDefs.h"

class AttrStore {
public:
	static constexpr size_t kHashSize = 32;

	// Stores bytes and gives their hash (kHashSize bytes).
	static status_t Put(const std::string& bytes, std::string* hash);
	// The bytes stored under hash; B_BAD_DATA when the file does not hold
	// exactly what the hash names.
	static status_t Get(const std::string& hash, uint64 size, std::string* bytes);
	// B_OK when a store file of that size is there to be read (its content
	// is checked by Get).
	static status_t Check(const std::string& hash, uint64 size);

	// Walks the trees under roots (without following links) for the store
	// references of every file, then removes the store files none of them
	// names that are older than graceSeconds. Paths that could not be read
	// go to *skipped; then nothing is removed, since an unread file may name
	// any store file.
	static status_t Collect(const std::vector<std::string>& roots, int64 graceSeconds,
		StoreFolder::CollectResult* result, std::vector<std::string>* skipped);

	static std::string Folder();
	static std::string Sha256(const std::string& bytes);
	static std::string Hex(const std::string& bytes);
};

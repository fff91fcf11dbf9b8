// The content-addressed store of attribute values too large for the file
// system's extended attributes: one file per value in the user's data
// folder, named by the SHA-256 of the value. Files are written atomically
// and never removed, since copies of a node may still name them.
#pragma once

#include <string>

#include "SupportDefs.h"

class AttrStore {
public:
	static constexpr size_t kHashSize = 32;

	// Stores bytes and gives their hash (kHashSize bytes).
	static status_t Put(const std::string& bytes, std::string* hash);
	// The bytes stored under hash; B_BAD_DATA when the file does not hold
	// exactly what the hash names.
	static status_t Get(const std::string& hash, uint64 size, std::string* bytes);

	static std::string Folder();
	static std::string Sha256(const std::string& bytes);
	static std::string Hex(const std::string& bytes);
};

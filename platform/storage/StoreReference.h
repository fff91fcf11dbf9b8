// The extended attribute that stands for a value kept in the attribute store:
// the 4-byte type code, an 8-byte marker, the value's size (8 bytes, most
// significant first) and the SHA-256 of the value. Attributes arrive in copied
// files from anywhere, so a decoded reference is only a claim until the store
// file has been checked against it.
#pragma once

#include <string>

#include "SupportDefs.h"

class StoreReference {
public:
	static constexpr size_t kHashSize = 32;
	static constexpr size_t kSize = 4 + 8 + 8 + kHashSize;
	// No value of the store is larger; a reference claiming more is damaged.
	static constexpr uint64 kMaxValueSize = uint64(256) << 20;

	type_code type = 0;
	uint64 size = 0;
	std::string hash;

	// True when raw (a whole extended attribute) has the form of a reference.
	static bool Matches(const std::string& raw);
	// Reads a reference; false when raw is not one. A reference of the right
	// form whose size exceeds kMaxValueSize still decodes: Plausible() says no.
	static bool Decode(const std::string& raw, StoreReference* reference);
	std::string Encode() const;
	bool Plausible() const { return size <= kMaxValueSize && hash.size() == kHashSize; }
};

/*
 * Packs a reference into the 52 bytes of an extended attribute and unpacks it again; both
 * directions keep the same layout, and Decode relies on Matches for the length, after which its
 * reads need no bounds checks.
 */
#include "StoreReference.h"

#include <cstring>

namespace {

constexpr char kMarker[8] = {'\0', 'A', 'G', 'S', 'T', 'O', 'R', '\1'};
// The marker takes bytes 4 to 11, the size 12 to 19 and the hash 20 to 51.
constexpr size_t kSizeOffset = 4 + sizeof(kMarker);
constexpr size_t kHashOffset = kSizeOffset + 8;

} // namespace

bool StoreReference::Matches(const std::string& raw)
{
	return raw.size() == kSize && memcmp(raw.data() + 4, kMarker, sizeof(kMarker)) == 0;
}

bool StoreReference::Decode(const std::string& raw, StoreReference* reference)
{
	if (!Matches(raw))
		return false;
	const unsigned char* b = reinterpret_cast<const unsigned char*>(raw.data());
	reference->type = (type_code(b[0]) << 24) | (type_code(b[1]) << 16) | (type_code(b[2]) << 8)
		| type_code(b[3]);
	// Each step moves the earlier bytes up: a size ending in the bytes 1 and 44 gives (1 << 8) |
	// 44 = 300.
	uint64 size = 0;
	for (size_t i = 0; i < 8; i++)
		size = (size << 8) | b[kSizeOffset + i];
	reference->size = size;
	reference->hash = raw.substr(kHashOffset, kHashSize);
	return true;
}

std::string StoreReference::Encode() const
{
	std::string raw;
	raw.reserve(kSize);
	for (int shift = 24; shift >= 0; shift -= 8)
		raw.push_back(char(type >> shift));
	raw.append(kMarker, sizeof(kMarker));
	for (int shift = 56; shift >= 0; shift -= 8)
		raw.push_back(char(size >> shift));
	raw += hash;
	return raw;
}

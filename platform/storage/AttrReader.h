// Reads attributes of an entry by its path, without opening it: one system
// call an attribute whose value lies inline (values kept in the attribute
// store cost the store's read as well). Also the one place that knows how a
// stored value is laid out in its extended attribute: the 4-byte type code
// (most significant byte first) and the bytes, or for a value in the store
// the type code, a marker, the size and the value's SHA-256.
//
// Private to the storage kit.
#pragma once

#include <string>

#include "SupportDefs.h"

class AttrReader {
public:
	// Bytes read with the first call; a larger value costs a second one.
	static constexpr size_t kInlineBuffer = 4096;
	static constexpr size_t kReferenceSize = 4 + 8 + 8 + 32;

	// Reads attribute name of the entry at path (a link is not followed).
	// B_ENTRY_NOT_FOUND when the entry has no such attribute (links, pipes
	// and devices never have any), B_NOT_A_DIRECTORY/B_ENTRY_NOT_FOUND
	// through *gone when the entry itself is not there.
	static status_t Read(const char* path, const char* name, type_code* type,
		std::string* bytes, bool* gone = nullptr);

	// Type and bytes of a raw extended attribute, resolving store
	// references; with sizeOnly the bytes are left alone and only *size is
	// set (for a reference after checking its store file, without reading
	// it). A forged or damaged reference gives B_BAD_DATA with *type set.
	static status_t Decode(const std::string& raw, type_code* type, std::string* bytes,
		bool sizeOnly = false, uint64* size = nullptr);
	// The raw attribute naming a value in the store.
	static std::string Reference(type_code type, uint64 size, const std::string& hash);
	// True when raw names a value in the store.
	static bool IsReference(const std::string& raw);
	// The extended attribute's name of an attribute; false when it is empty
	// or too long.
	static bool XattrName(const char* name, std::string* full);
};

#include "AttrReader.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

#include "AttrStore.h"
#include "Errors.h"

namespace {

constexpr char kPrefix[] = "user.";
constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;
constexpr size_t kXattrNameMax = 255;
constexpr char kMarker[8] = {'\0', 'A', 'G', 'S', 'T', 'O', 'R', '\1'};

static_assert(AttrReader::kReferenceSize == 4 + sizeof(kMarker) + 8 + AttrStore::kHashSize);

type_code get_type(const std::string& raw)
{
	const unsigned char* b = reinterpret_cast<const unsigned char*>(raw.data());
	return (type_code(b[0]) << 24) | (type_code(b[1]) << 16) | (type_code(b[2]) << 8) | b[3];
}

uint64 reference_size(const std::string& raw)
{
	uint64 size = 0;
	for (size_t i = 0; i < 8; i++)
		size = (size << 8) | uint8(raw[4 + sizeof(kMarker) + i]);
	return size;
}

} // namespace

bool AttrReader::XattrName(const char* name, std::string* full)
{
	if (!name || !*name)
		return false;
	size_t length = strlen(name);
	if (length + kPrefixLength > kXattrNameMax)
		return false;
	full->reserve(length + kPrefixLength);
	full->assign(kPrefix, kPrefixLength);
	full->append(name, length);
	return true;
}

bool AttrReader::IsReference(const std::string& raw)
{
	return raw.size() == kReferenceSize && memcmp(raw.data() + 4, kMarker, sizeof(kMarker)) == 0;
}

std::string AttrReader::Reference(type_code type, uint64 size, const std::string& hash)
{
	std::string reference;
	reference.reserve(kReferenceSize);
	for (int shift = 24; shift >= 0; shift -= 8)
		reference.push_back(char(type >> shift));
	reference.append(kMarker, sizeof(kMarker));
	for (int shift = 56; shift >= 0; shift -= 8)
		reference.push_back(char(size >> shift));
	reference += hash;
	return reference;
}

status_t AttrReader::Decode(const std::string& raw, type_code* type, std::string* bytes,
	bool sizeOnly, uint64* size)
{
	if (raw.size() < 4)
		return B_BAD_DATA;
	*type = get_type(raw);
	if (IsReference(raw)) {
		uint64 stored = reference_size(raw);
		if (size)
			*size = stored;
		if (sizeOnly)
			return B_OK;
		return AttrStore::Get(raw.substr(4 + sizeof(kMarker) + 8, AttrStore::kHashSize), stored,
			bytes);
	}
	if (size)
		*size = raw.size() - 4;
	if (!sizeOnly)
		bytes->assign(raw, 4, std::string::npos);
	return B_OK;
}

status_t AttrReader::Read(const char* path, const char* name, type_code* type,
	std::string* bytes, bool* gone)
{
	if (gone)
		*gone = false;
	std::string full;
	if (!XattrName(name, &full))
		return (!name || !*name) ? B_BAD_VALUE : B_NAME_TOO_LONG;
	// Most values fit the first buffer: one call. A larger one is asked for
	// its size and read again (it may change size in between).
	thread_local char buffer[kInlineBuffer];
	std::string raw;
	ssize_t got = lgetxattr(path, full.c_str(), buffer, sizeof buffer);
	if (got >= 0) {
		raw.assign(buffer, size_t(got));
	} else {
		int error = errno;
		for (int attempt = 0; error == ERANGE && attempt < 8; attempt++) {
			ssize_t size = lgetxattr(path, full.c_str(), nullptr, 0);
			if (size < 0) {
				error = errno;
				break;
			}
			raw.resize(size_t(size));
			got = lgetxattr(path, full.c_str(), raw.data(), raw.size());
			if (got >= 0) {
				raw.resize(size_t(got));
				error = 0;
				break;
			}
			error = errno;
		}
		if (error != 0) {
			if (gone)
				*gone = error == ENOENT || error == ENOTDIR;
			// No attribute, or none possible on this kind of entry.
			if (error == ENODATA || error == ENOTSUP || error == EPERM)
				return B_ENTRY_NOT_FOUND;
			return error == ERANGE ? B_BUSY : status_from_errno(error);
		}
	}
	return Decode(raw, type, bytes);
}

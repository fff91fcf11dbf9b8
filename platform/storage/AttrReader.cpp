#include "AttrReader.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

#include "AttrStore.h"
#include "Errors.h"
#include "StoreReference.h"

namespace {

constexpr char kPrefix[] = "user.";
constexpr size_t kPrefixLength = sizeof(kPrefix) - 1;
constexpr size_t kXattrNameMax = 255;
static_assert(AttrReader::kReferenceSize == StoreReference::kSize);

type_code get_type(const std::string& raw)
{
	const unsigned char* b = reinterpret_cast<const unsigned char*>(raw.data());
	return (type_code(b[0]) << 24) | (type_code(b[1]) << 16) | (type_code(b[2]) << 8) | b[3];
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
	return StoreReference::Matches(raw);
}

std::string AttrReader::Reference(type_code type, uint64 size, const std::string& hash)
{
	StoreReference reference;
	reference.type = type;
	reference.size = size;
	reference.hash = hash;
	return reference.Encode();
}

status_t AttrReader::Decode(const std::string& raw, type_code* type, std::string* bytes,
	bool sizeOnly, uint64* size)
{
	if (raw.size() < 4)
		return B_BAD_DATA;
	*type = get_type(raw);
	StoreReference reference;
	if (StoreReference::Decode(raw, &reference)) {
		// The reference came with the file and may claim anything: the store
		// file must agree before its size is believed or memory set aside.
		if (!reference.Plausible())
			return B_BAD_DATA;
		status_t status = sizeOnly ? AttrStore::Check(reference.hash, reference.size)
			: AttrStore::Get(reference.hash, reference.size, bytes);
		if (status == B_OK && size)
			*size = reference.size;
		return status;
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

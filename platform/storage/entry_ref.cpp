/*
 * Holds a reference to a file as two heap strings, the parent folder's path and the leaf name,
 * plus the device and inode numbers of that folder. get_ref_for_path splits a path and feeds both
 * setters, and get_path joins the strings again. The numbers are a snapshot from stat, refreshed
 * only when the parent path is set.
 */
#include "entry_ref.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "PathUtils.h"

namespace {

char* dup_or_null(const char* text)
{
	return text ? strdup(text) : nullptr;
}

} // namespace

entry_ref::entry_ref() : device(-1), directory(ino_t(-1)), name(nullptr), fParentPath(nullptr) {}

entry_ref::entry_ref(const char* parentPath, const char* leafName) : entry_ref()
{
	// A rejected argument leaves its string null, since the setters' status is dropped here.
	set_parent_path(parentPath);
	set_name(leafName);
}

entry_ref::entry_ref(const entry_ref& other)
	: device(other.device), directory(other.directory),
	  name(dup_or_null(other.name)), fParentPath(dup_or_null(other.fParentPath))
{
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
	if (this == &other)
		return *this;
	free(name);
	free(fParentPath);
	device = other.device;
	directory = other.directory;
	name = dup_or_null(other.name);
	fParentPath = dup_or_null(other.fParentPath);
	return *this;
}

entry_ref::~entry_ref()
{
	free(name);
	free(fParentPath);
}

status_t entry_ref::set_name(const char* leafName)
{
	if (leafName && strchr(leafName, '/'))
		return B_BAD_VALUE;
	free(name);
	name = dup_or_null(leafName);
	return B_OK;
}

status_t entry_ref::set_parent_path(const char* parentPath)
{
	if (parentPath && parentPath[0] != '/')
		return B_BAD_VALUE;
	free(fParentPath);
	fParentPath = dup_or_null(parentPath);
	// The old numbers are cleared first, so a folder that cannot be examined keeps -1 while its
	// path is still stored and B_OK returned.
	device = -1;
	directory = ino_t(-1);
	struct stat st;
	if (fParentPath && stat(fParentPath, &st) == 0) {
		device = st.st_dev;
		directory = st.st_ino;
	}
	return B_OK;
}

bool entry_ref::get_path(char* buffer, size_t size) const
{
	if (!buffer || !is_valid())
		return false;
	// The root already ends in a slash: "/" and "tmp" give "/tmp", not "//tmp".
	const char* separator = (strcmp(fParentPath, "/") == 0) ? "" : "/";
	int n = snprintf(buffer, size, "%s%s%s", fParentPath, separator, name);
	// snprintf returns the full length without the terminator, so "/usr/lib" (8) needs a size of
	// at least 9; a truncated path yields false.
	return n >= 0 && size_t(n) < size;
}

bool entry_ref::operator==(const entry_ref& other) const
{
	auto same = [](const char* a, const char* b) {
		return (a == nullptr && b == nullptr) || (a && b && strcmp(a, b) == 0);
	};
	// Device and inode are ignored, so one folder reached by two spellings gives unequal refs.
	return same(name, other.name) && same(fParentPath, other.fParentPath);
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (!path || !*path || !ref)
		return B_BAD_VALUE;
	std::string text = storage_paths::Normalize(path);
	if (text.empty())
		return B_BAD_VALUE;
	// The root has no leaf, so it is stored as "/" and ".", which get_path returns as "/.".
	if (text == "/")
		return ref->set_parent_path("/") == B_OK ? ref->set_name(".") : B_BAD_VALUE;
	status_t status = ref->set_parent_path(storage_paths::Parent(text).c_str());
	if (status == B_OK)
		status = ref->set_name(storage_paths::Leaf(text).c_str());
	return status;
}

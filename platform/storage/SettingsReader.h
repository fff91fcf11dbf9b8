// Reads one setting: a typed attribute of a small settings file. A setting
// that is missing (no file, no attribute) gives the reader's default
// quietly. One that is there but cannot be used (a settings folder or file
// that cannot be read, an attribute of another type or size, a damaged
// value) gives the default too, and is said on standard error once per process
// for each setting and what is wrong with it.
#pragma once

#include <sys/types.h>

#include "SupportDefs.h"

class SettingsReader {
public:
	// Reads attr of the file at path into value (maxSize bytes): it must be
	// of type and hold between minSize and maxSize bytes. Returns the number
	// of bytes read, or -1 when the reader is to use its default.
	static ssize_t Read(const char* path, const char* attr, type_code type, void* value,
		size_t minSize, size_t maxSize);
	// Says once that the settings file at path could not be opened (status).
	static void CannotOpen(const char* path, status_t status);
};

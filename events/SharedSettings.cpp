/*
 * Keeps the few settings the programs share as attributes on two files instead of as file
 * contents. Every access builds its path through GetSettingsFile and GetSettingsFolder; writes go
 * through a BFile from OpenSettings, while values are read back by path through SettingsReader.
 * Nothing is cached, so each call goes to the file again. A value that can't be read gives way to
 * a default.
 */
#include "SharedSettings.h"

#include <cstdio>

#include "BFile.h"
#include "BPath.h"
#include "FindDirectory.h"
#include "SettingsReader.h"

namespace {

const char* kWarnToday = "warn_today";
const char* kViewMode = "view_mode";
const char* kOnWorkspace = "on_workspace";

// Opens a settings file: read-only, or read-write and created when missing.
bool OpenSettings(BFile* file, const char* name, bool write)
{
	// The path is asked for without create, and B_CREATE_FILE makes only the file, so the folder
	// must already exist.
	char path[B_PATH_NAME_LENGTH];
	if (!GetSettingsFile(name, path, sizeof(path)))
		return false;
	const uint32 mode = write ? (B_READ_WRITE | B_CREATE_FILE) : B_READ_ONLY;
	status_t status = file->SetTo(path, mode);
	if (status != B_OK)
		SettingsReader::CannotOpen(path, status);
	return status == B_OK;
}

} // namespace

bool GetSettingsFolder(char* buffer, size_t size, bool create)
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, create) != B_OK)
		return false;
	if (path.Append(SETTINGS_FOLDER_NAME) != B_OK)
		return false;
	if (create)
		create_directory(path.Path(), 0755);
	// snprintf returns the length it needed: a path of 10 characters in a buffer of 10 gives 10,
	// which is not below the size, so the cut-off path is reported as false.
	return snprintf(buffer, size, "%s", path.Path()) < int(size);
}

bool GetSettingsFile(const char* name, char* buffer, size_t size, bool create)
{
	char folder[B_PATH_NAME_LENGTH];
	if (!GetSettingsFolder(folder, sizeof(folder), create))
		return false;
	return snprintf(buffer, size, "%s/%s", folder, name) < int(size);
}

void SetWarningState(bool warn)
{
	BFile file;
	if (!OpenSettings(&file, WATCHER_SETTINGS_NAME, true))
		return;
	const uint8 value = warn ? 1 : 0;
	file.WriteAttr(kWarnToday, B_BOOL_TYPE, 0, &value, 1);
}

bool GetWarningState(bool defaultValue)
{
	char path[B_PATH_NAME_LENGTH];
	if (!GetSettingsFile(WATCHER_SETTINGS_NAME, path, sizeof(path)))
		return defaultValue;
	uint8 value = 0;
	// Anything but exactly one byte read counts as missing.
	if (SettingsReader::Read(path, kWarnToday, B_BOOL_TYPE, &value, 1, 1) != 1)
		return defaultValue;
	return value != 0;
}

bool GetWarningState()
{
	return GetWarningState(true);
}

int32 PageViewValue(int32 value, bool store)
{
	BFile file;
	const bool open = OpenSettings(&file, EDITOR_SETTINGS_NAME, true);
	if (store) {
		if (open) {
			// Only 0 to 255 survive: 259 (0x103) is stored as 3.
			const uint8 low = uint8(value & 0xff);
			file.WriteAttr(kViewMode, B_INT32_TYPE, 0, &low, 1);
		}
		return 0;
	}
	// One byte under the type of an int32, as it has always been stored; of
	// a whole int32 stored by another program the first byte counts.
	char path[B_PATH_NAME_LENGTH];
	uint8 stored[4] = {0, 0, 0, 0};
	if (!open || !GetSettingsFile(EDITOR_SETTINGS_NAME, path, sizeof(path))
		|| SettingsReader::Read(path, kViewMode, B_INT32_TYPE, stored, 1, sizeof(stored)) < 1)
		return 3;
	return stored[0];
}

int32 SGWorkspace(int32 value, bool store)
{
	BFile file;
	// When the file can't be opened the caller's value comes back, so for a read it serves as the
	// default.
	if (!OpenSettings(&file, WATCHER_SETTINGS_NAME, true))
		return value;
	if (store) {
		file.WriteAttr(kOnWorkspace, B_INT32_TYPE, 0, &value, sizeof(value));
		return value;
	}
	char path[B_PATH_NAME_LENGTH];
	int32 stored = 0;
	// Only a full four-byte value replaces the caller's; a shorter one is ignored.
	if (GetSettingsFile(WATCHER_SETTINGS_NAME, path, sizeof(path))
		&& SettingsReader::Read(path, kOnWorkspace, B_INT32_TYPE, &stored, sizeof(stored),
			   sizeof(stored)) == ssize_t(sizeof(stored)))
		value = stored;
	return value;
}

/*
 * Keeps the chosen language and a number as attributes of one settings file. Both Ask functions
 * open it through OpenStore on each call and fall back to the value passed in when the store
 * cannot be opened or read. MakeLanguageStoreFolder has to have made the folder before anything
 * can be stored.
 */
#include "LanguageSettings.h"

#include <cstring>

#include "BFile.h"
#include "BPath.h"
#include "FindDirectory.h"
#include "SettingsReader.h"

namespace {

char sLanguage[6];

// The store file, opened (and created when missing) for one call; fails
// when the folder "_LP_x-vnd.Lx" does not exist.
bool OpenStore(BFile& file, BPath* where = nullptr)
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK)
		return false;
	if (path.Append("_LP_x-vnd.Lx/lx_simpel_locale") != B_OK)
		return false;
	status_t status = file.SetTo(path.Path(), B_READ_WRITE | B_CREATE_FILE);
	// A missing folder is the normal case of a store not set up.
	if (status != B_OK && status != B_ENTRY_NOT_FOUND)
		SettingsReader::CannotOpen(path.Path(), status);
	if (where)
		*where = path;
	return status == B_OK;
}

} // namespace

const char* AskStrSetting(const char* key, const char* value, bool write)
{
	// The result lives in this one buffer, so the next call overwrites it, and value must not
	// point to an earlier result. Copying at most 5 of the 6 bytes keeps the closing zero.
	memset(sLanguage, 0, sizeof(sLanguage));
	if (value != nullptr)
		strncpy(sLanguage, value, 5);

	BFile file;
	BPath path;
	if (!OpenStore(file, &path))
		return sLanguage;
	if (write) {
		file.WriteAttr("_last_lg_selected", B_STRING_TYPE, 0, sLanguage, 5);
		if (key != nullptr && key[0] != '\0')
			file.WriteAttr(key, B_STRING_TYPE, 0, sLanguage, 5);
	} else {
		char stored[6] = {0, 0, 0, 0, 0, 0};
		ssize_t read = SettingsReader::Read(path.Path(), "_last_lg_selected", B_STRING_TYPE,
			stored, 1, 5);
		if (read > 0)
			memcpy(sLanguage, stored, sizeof(sLanguage));
	}
	return sLanguage;
}

int32 AskIntSetting(int32 value, bool write)
{
	BFile file;
	BPath path;
	if (!OpenStore(file, &path))
		return value;
	if (write)
		file.WriteAttr("_last_nr_selected", B_INT32_TYPE, 0, &value, sizeof(value));
	else {
		int32 stored;
		// Only a read of the full size replaces the value passed in.
		if (SettingsReader::Read(path.Path(), "_last_nr_selected", B_INT32_TYPE, &stored,
				sizeof(stored), sizeof(stored)) == ssize_t(sizeof(stored)))
			value = stored;
	}
	return value;
}

bool MakeLanguageStoreFolder()
{
	// The true argument has the settings directory itself created when it is missing.
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path, true) != B_OK
		|| path.Append("_LP_x-vnd.Lx") != B_OK)
		return false;
	return create_directory(path.Path(), 0755) == B_OK;
}

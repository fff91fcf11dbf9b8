#include "LanguageSettings.h"

#include <cstring>

#include "BFile.h"
#include "BPath.h"
#include "FindDirectory.h"

namespace {

char sLanguage[6];

// The store file, opened (and created when missing) for one call; fails
// when the folder "_LP_x-vnd.Lx" does not exist.
bool OpenStore(BFile& file)
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK)
		return false;
	if (path.Append("_LP_x-vnd.Lx/lx_simpel_locale") != B_OK)
		return false;
	return file.SetTo(path.Path(), B_READ_WRITE | B_CREATE_FILE) == B_OK;
}

} // namespace

const char* AskStrSetting(const char* key, const char* value, bool write)
{
	memset(sLanguage, 0, sizeof(sLanguage));
	if (value != nullptr)
		strncpy(sLanguage, value, 5);

	BFile file;
	if (!OpenStore(file))
		return sLanguage;
	if (write) {
		file.WriteAttr("_last_lg_selected", B_STRING_TYPE, 0, sLanguage, 5);
		if (key != nullptr && key[0] != '\0')
			file.WriteAttr(key, B_STRING_TYPE, 0, sLanguage, 5);
	} else {
		char stored[6] = {0, 0, 0, 0, 0, 0};
		ssize_t read = file.ReadAttr("_last_lg_selected", B_STRING_TYPE, 0, stored, 5);
		if (read > 0)
			memcpy(sLanguage, stored, sizeof(sLanguage));
	}
	return sLanguage;
}

int32 AskIntSetting(int32 value, bool write)
{
	BFile file;
	if (!OpenStore(file))
		return value;
	if (write)
		file.WriteAttr("_last_nr_selected", B_INT32_TYPE, 0, &value, sizeof(value));
	else {
		int32 stored;
		if (file.ReadAttr("_last_nr_selected", B_INT32_TYPE, 0, &stored, sizeof(stored))
				== sizeof(stored))
			value = stored;
	}
	return value;
}

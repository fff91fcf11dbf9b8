/*
 * Keeps typed values as attributes of one file that the constructor opens and the destructor
 * closes. The typed getters and putters convert to a fixed stored form and pass it to Get and Put,
 * while GetStr and PutTime go to the file themselves. Loading also writes, because a missing
 * attribute is filled with its default at once. Failed attribute reads and writes are reported as
 * diagnostics and recorded in fFailed.
 */
#include "Prefs.h"

#include <cstdio>
#include <cstring>

#include "BFile.h"
#include "Diagnostics.h"
#include "Errors.h"
#include "FindDirectory.h"
#include "SharedSettings.h"

const BRect kPrefsDefaultOwnFrame(100, 100, 415, 329);
const BRect kPrefsDefaultNextFrame(80, 180, 380, 340);

namespace {

// The stored form of a frame: four 32-bit floats, left, top, right, bottom.
struct StoredRect {
	float left, top, right, bottom;
};
// The struct is written byte for byte, so padding or a wider type would change the stored format.
static_assert(sizeof(StoredRect) == 16);

} // namespace

Prefs::Prefs()
	: fOwnFrame(kPrefsDefaultOwnFrame),
	  fNextFrame(kPrefsDefaultNextFrame),
	  fWindowAtStart(false),
	  fUseSound(false),
	  fTimeFormat(0),
	  fWorkspace(-1),
	  fFailed(false),
	  fFile(new BFile())
{
	char folder[B_PATH_NAME_LENGTH];
	if (GetSettingsFolder(folder, sizeof(folder), false)) {
		create_directory(folder, 0755);
		char path[B_PATH_NAME_LENGTH];
		// Opened for writing too, because loading stores missing defaults. If no path is found,
		// fFile stays unopened, FileOpen refuses the reads and the members keep the defaults set
		// above.
		if (GetSettingsFile(WATCHER_SETTINGS_NAME, path, sizeof(path)))
			fFile->SetTo(path, B_READ_WRITE | B_CREATE_FILE);
	}
	LoadPrefs();
}

Prefs::~Prefs()
{
	fFile->Unset();
	delete fFile;
}

bool Prefs::LoadPrefs()
{
	const bool noFlag = false;
	const int32 timeFormat = 0;
	const int32 workspace = -1;
	// The chain stops at the first failure: if use_sound cannot be read, fTimeFormat and
	// fWorkspace stay as they were.
	return GetRect(PREFS_OWN_FRAME, &fOwnFrame, &kPrefsDefaultOwnFrame)
		&& GetRect(PREFS_NEXT_FRAME, &fNextFrame, &kPrefsDefaultNextFrame)
		&& GetBool(PREFS_WINDOW_AT_START, &fWindowAtStart, &noFlag)
		&& GetBool(PREFS_USE_SOUND, &fUseSound, &noFlag)
		&& GetInt(PREFS_TIME_FORMAT, &fTimeFormat, &timeFormat)
		&& GetInt(PREFS_WORKSPACE, &fWorkspace, &workspace);
}

bool Prefs::Save()
{
	// fTimeFormat and fWorkspace are not among these; storing a change to them takes a PutInt.
	return PutRect(PREFS_NEXT_FRAME, &fNextFrame)
		&& PutRect(PREFS_OWN_FRAME, &fOwnFrame)
		&& PutBool(PREFS_WINDOW_AT_START, &fWindowAtStart)
		&& PutBool(PREFS_USE_SOUND, &fUseSound);
}

// A file that did not open fails every read with its opening error (never
// as a missing value that would be written).
bool Prefs::FileOpen(const char* name)
{
	const status_t status = fFile->InitCheck();
	if (status == B_OK)
		return true;
	return ReadFailed(name, status);
}

bool Prefs::ReadFailed(const char* name, status_t status)
{
	diagnostic("Unknown error reading %s:\n%s\n", name, status_text(status));
	fFailed = true;
	return false;
}

bool Prefs::WriteFallback(const char* name, type_code type, const void* bytes, size_t size)
{
	if (fFile->WriteAttr(name, type, 0, bytes, size) < 0) {
		diagnostic("WriteAttr on %s died\n", name);
		fFailed = true;
		return false;
	}
	return true;
}

bool Prefs::Get(const char* name, type_code type, void* value, const void* fallback,
	size_t size)
{
	if (!FileOpen(name))
		return false;
	const ssize_t read = fFile->ReadAttr(name, type, 0, value, size);
	// Only a missing attribute gets the default; on any other error nothing is written, so a
	// stored value is not replaced. The buffer is filled before the write and holds the default
	// even when that write fails.
	if (read == B_ENTRY_NOT_FOUND) {
		memcpy(value, fallback, size);
		return WriteFallback(name, type, fallback, size);
	}
	if (read < 0)
		return ReadFailed(name, status_t(read));
	return true;
}

bool Prefs::Put(const char* name, type_code type, const void* value, size_t size)
{
	const ssize_t written = fFile->WriteAttr(name, type, 0, value, size);
	if (written < 0) {
		diagnostic("Unknown error writing %s:\n%s\n", name, status_text(int32(written)));
		fFailed = true;
		return false;
	}
	return true;
}

bool Prefs::GetInt(const char* name, int32* value, const int32* fallback)
{
	return Get(name, B_INT32_TYPE, value, fallback, sizeof(int32));
}

bool Prefs::GetBool(const char* name, bool* value, const bool* fallback)
{
	// One byte; any non-zero byte reads as true.
	uint8 stored = 0;
	const uint8 fallbackByte = *fallback ? 1 : 0;
	if (!Get(name, B_BOOL_TYPE, &stored, &fallbackByte, 1))
		return false;
	*value = stored != 0;
	return true;
}

bool Prefs::GetRect(const char* name, BRect* value, const BRect* fallback)
{
	// Starts from the current value because a shorter attribute overwrites only its own bytes: 8
	// stored bytes would replace left and top and keep right and bottom.
	StoredRect stored = {value->left, value->top, value->right, value->bottom};
	const StoredRect fallbackRect = {fallback->left, fallback->top, fallback->right,
		fallback->bottom};
	if (!Get(name, B_RECT_TYPE, &stored, &fallbackRect, sizeof(StoredRect)))
		return false;
	value->Set(stored.left, stored.top, stored.right, stored.bottom);
	return true;
}

bool Prefs::GetStr(const char* name, char* value, const char* fallback)
{
	char stored[kMaxString];
	memset(stored, 0, sizeof(stored));
	if (!FileOpen(name))
		return false;
	// Reads one byte less than the buffer holds: at most 255 bytes arrive, and the zeroed last
	// byte ends the text.
	const ssize_t read = fFile->ReadAttr(name, B_STRING_TYPE, 0, stored, sizeof(stored) - 1);
	if (read == B_ENTRY_NOT_FOUND) {
		// The default, cut to fit, is also what gets written, so file and caller hold the same
		// text.
		snprintf(value, kMaxString, "%s", fallback);
		return WriteFallback(name, B_STRING_TYPE, value, strlen(value) + 1);
	}
	if (read < 0)
		return ReadFailed(name, status_t(read));
	// A stored text without its zero (or longer than the buffer) is cut.
	memcpy(value, stored, kMaxString);
	return true;
}

bool Prefs::PutInt(const char* name, const int32* value)
{
	return Put(name, B_INT32_TYPE, value, sizeof(int32));
}

bool Prefs::PutBool(const char* name, const bool* value)
{
	// Stored as one byte, whatever size bool has.
	const uint8 byte = *value ? 1 : 0;
	return Put(name, B_BOOL_TYPE, &byte, 1);
}

bool Prefs::PutRect(const char* name, const BRect* value)
{
	const StoredRect stored = {value->left, value->top, value->right, value->bottom};
	return Put(name, B_RECT_TYPE, &stored, sizeof(stored));
}

bool Prefs::PutStr(const char* name, const char* value)
{
	// A longer text is cut to what a reader takes, with its zero.
	char stored[kMaxString];
	// A text of 300 characters is stored as its first 255 and the zero, 256 bytes.
	snprintf(stored, sizeof(stored), "%s", value);
	return Put(name, B_STRING_TYPE, stored, strlen(stored) + 1);
}

bool Prefs::PutTime(const char* name, const char* writer, int32 time)
{
	// The attribute is chosen by name; writer only tells the diagnostic which method was called.
	const ssize_t written = fFile->WriteAttr(name, B_TIME_TYPE, 0, &time, sizeof(time));
	if (written < 0) {
		diagnostic("Unknown error writing '%s'\n%s\n", writer, status_text(int32(written)));
		fFailed = true;
		return false;
	}
	return true;
}

bool Prefs::PutStartUpTime(int32 time)
{
	return PutTime(PREFS_LAST_STARTUP, "PutStartUpTime", time);
}

bool Prefs::PutShutDowmTime(int32 time)
{
	return PutTime(PREFS_LAST_SHUTDOWN, "PutShutDowmTime", time);
}

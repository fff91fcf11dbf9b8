// The watcher's preferences: typed attributes of "Vigilo_settings" in the
// settings folder "Agendo". Every preference missing at load is written back
// with its default, so the file is complete after the first start. The file
// stays open for the object's life.
#pragma once

#include "BRect.h"
#include "SupportDefs.h"

class BFile;

class Prefs {
public:
	Prefs();
	~Prefs();  // closes the file; does not save

	// Reads the six preferences in order, each with its default; stops at the
	// first failing read and returns false.
	bool LoadPrefs();
	// Writes "nextE_window_rect", "prefs_window_rect", "window_by_begin" and
	// "use_sound" from the members; stops at the first failure.
	bool Save();

	// Read one attribute into value; a missing one gets the fallback, which is
	// also written to the file. False (and failed set) on any other error.
	bool GetInt(const char* name, int32* value, const int32* fallback);
	bool GetBool(const char* name, bool* value, const bool* fallback);
	bool GetRect(const char* name, BRect* value, const BRect* fallback);
	// Strings: B_STRING_TYPE, at most kMaxString bytes with the terminating
	// zero; value must hold kMaxString bytes.
	bool GetStr(const char* name, char* value, const char* fallback);

	bool PutInt(const char* name, const int32* value);
	bool PutBool(const char* name, const bool* value);
	bool PutRect(const char* name, const BRect* value);
	bool PutStr(const char* name, const char* value);

	// "last_startup" and "last_shutdown", seconds since 1970 (4 bytes).
	bool PutStartUpTime(int32 time);
	bool PutShutDowmTime(int32 time);

	static const size_t kMaxString = 256;

	BRect fOwnFrame;        // "prefs_window_rect"
	BRect fNextFrame;       // "nextE_window_rect"
	bool fWindowAtStart;    // "window_by_begin", carried only
	bool fUseSound;         // "use_sound", carried only
	int32 fTimeFormat;      // "time_format"
	int32 fWorkspace;       // "on_workspace"
	bool fFailed;           // set by any failing read or write, never reset
	BFile* fFile;

private:
	bool FileOpen(const char* name);
	bool Get(const char* name, type_code type, void* value, const void* fallback,
		size_t size);
	bool Put(const char* name, type_code type, const void* value, size_t size);
	// Writes the default of a missing value; false (reported) when it fails.
	bool WriteFallback(const char* name, type_code type, const void* bytes, size_t size);
	// Reports a failed read and marks the preferences failed; always false.
	bool ReadFailed(const char* name, status_t status);
	bool PutTime(const char* name, const char* writer, int32 time);

	Prefs(const Prefs&) = delete;
	Prefs& operator=(const Prefs&) = delete;
};

// Attribute names and defaults of the preferences file.
#define PREFS_OWN_FRAME "prefs_window_rect"
#define PREFS_NEXT_FRAME "nextE_window_rect"
#define PREFS_WINDOW_AT_START "window_by_begin"
#define PREFS_USE_SOUND "use_sound"
#define PREFS_TIME_FORMAT "time_format"
#define PREFS_WORKSPACE "on_workspace"
#define PREFS_LAST_STARTUP "last_startup"
#define PREFS_LAST_SHUTDOWN "last_shutdown"

extern const BRect kPrefsDefaultOwnFrame;   // 100, 100, 415, 329
extern const BRect kPrefsDefaultNextFrame;  // 80, 180, 380, 340

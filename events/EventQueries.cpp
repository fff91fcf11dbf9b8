#include "EventQueries.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "AlarmScan.h"
#include "BEntry.h"
#include "BFile.h"
#include "BMimeType.h"
#include "BNodeInfo.h"
#include "BPath.h"
#include "BRoster.h"
#include "BString.h"
#include "DesktopDefaults.h"
#include "DesktopLaunch.h"
#include "Diagnostics.h"
#include "EventFile.h"
#include "FindDirectory.h"
#include "MessageBus.h"
#include "SharedSettings.h"
#include "entry_ref.h"

const SavedQuery kSavedQueries[6] = {
	{5, "Ev_Rule", "((EVENT:Alarm=Rule)&&(BEOS:TYPE=='text/x-Agendo'))"},
	{1, "Ev_Aktiv", "((EVENT:Alarm!='[nN][oO][nN][eE]')&&(BEOS:TYPE=='text/x-Agendo'))"},
	{2, "Ev_Idle", "((EVENT:Alarm=None)&&(BEOS:TYPE=='text/x-Agendo'))"},
	{6, "Ev_Warn", "((EVENT:Warn=='[oO][oO][pP][sS]')&&(BEOS:TYPE=='text/x-Agendo'))"},
	{3, "Ev_Url", "EVENT:Extd=='-U*'"},
	{4, "Ev_Mail", "EVENT:Extd=='*M*'"},
};

namespace {

const char* const kTimePreferencesSignature = "application/x-vnd.Be-TIME";

// Set by SetTrackerPath; empty means the programs' folder.
std::string gTrackerPath;
int32 gTrackerStarts = 0;

bool Copy(const char* text, char* buffer, size_t size)
{
	return snprintf(buffer, size, "%s", text) < int(size);
}

// The executable of an application signature, through its hint.
bool AppHintPath(const char* signature, char* buffer, size_t size)
{
	BMimeType type(signature);
	entry_ref ref;
	if (type.InitCheck() != B_OK || type.GetAppHint(&ref) != B_OK)
		return false;
	return ref.get_path(buffer, size);
}

// The date and time settings programs of the common desktops, tried in
// this order; each is started with its own argument list.
struct SettingsProgram {
	const char* program;
	const char* argument;	// or null
};

constexpr SettingsProgram kTimeSettingsPrograms[] = {
	{"gnome-control-center", "datetime"},
	{"systemsettings", "kcm_clock"},
	{"kcmshell6", "kcm_clock"},
	{"kcmshell5", "clock"},
	{"cinnamon-settings", "calendar"},
	{"budgie-control-center", "datetime"},
	{"time-admin", nullptr},
};

bool IsDesktopEntryName(const char* name)
{
	size_t length = strlen(name);
	return length > 8 && strcmp(name + length - 8, ".desktop") == 0;
}

// An application hint that names an existing program.
bool ExistingHint(const char* signature, char* buffer, size_t size)
{
	return !IsDesktopEntryName(signature) && AppHintPath(signature, buffer, size)
		&& BEntry(buffer).Exists();
}

// The preferred application of plain text: through the file manager when
// its hint names a program, else the desktop's default started through its
// desktop entry.
bool OpenTextEditor()
{
	char signature[B_MIME_TYPE_LENGTH] = "";
	BMimeType text("text/plain");
	bool known = text.GetPreferredApp(signature) == B_OK && signature[0] != '\0';
	char path[B_PATH_NAME_LENGTH];
	if (known && ExistingHint(signature, path, sizeof(path)))
		return OpenWithTracker(path) == B_OK;
	std::string entry;
	if (known && IsDesktopEntryName(signature))
		entry = signature;
	else if (desktop_defaults::DefaultApp("text/plain", &entry) != B_OK)
		return false;
	team_id team = launch_desktop_entry(entry.c_str());
	if (team < 0) {
		diagnostic("text editor %s: %s\n", entry.c_str(), status_text(team));
		return false;
	}
	return true;
}

// The date and time settings: an application hint of the time preferences
// when one names a program, else the first settings program that exists.
bool OpenTimeSettings()
{
	char path[B_PATH_NAME_LENGTH];
	if (ExistingHint(kTimePreferencesSignature, path, sizeof(path)))
		return OpenWithTracker(path) == B_OK;
	for (const SettingsProgram& settings : kTimeSettingsPrograms) {
		std::string program = find_program_on_path(settings.program);
		if (program.empty())
			continue;
		const char* args[] = {settings.argument};
		const int count = settings.argument != nullptr ? 1 : 0;
		team_id team = spawn_program(program.c_str(), count, args);
		if (team >= 0)
			return true;
		diagnostic("%s: %s\n", program.c_str(), status_text(team));
	}
	return false;
}

} // namespace

const char* const kTextEditorMissing
	= "No text editor was found. Choose an application for plain text files in the "
	  "desktop's settings.";
const char* const kTimeSettingsMissing
	= "No date and time settings program was found on this computer.";

const SavedQuery* FindSavedQuery(int32 selector)
{
	for (const SavedQuery& query : kSavedQueries)
		if (query.selector == selector)
			return &query;
	return nullptr;
}

void CreateQueryFile(const char* folder, const char* name, const char* predicate)
{
	if (folder == nullptr || name == nullptr || predicate == nullptr)
		return;
	BString path(folder);
	path << "/" << name;
	BFile file(path.String(), B_READ_WRITE | B_CREATE_FILE);
	if (file.InitCheck() != B_OK) {
		diagnostic("query file %s: %s\n", path.String(), status_text(file.InitCheck()));
		return;
	}
	const BString text(predicate);
	file.WriteAttrString("_trk/qrystr", &text);
	file.WriteAttrString("_trk/qryinitstr", &text);
	BNodeInfo info(&file);
	info.SetType(QUERY_MIME_TYPE);
}

void CreateSavedQueries()
{
	char folder[B_PATH_NAME_LENGTH];
	if (!GetSettingsFolder(folder, sizeof(folder), true))
		return;
	for (const SavedQuery& query : kSavedQueries)
		CreateQueryFile(folder, query.name, query.predicate);
}

bool OpenQueryTarget(int32 selector, const entry_ref* ref, char* buffer, size_t size)
{
	if (buffer == nullptr || size == 0)
		return false;
	buffer[0] = '\0';
	if (selector == 40) {
		return ref != nullptr && ref->get_path(buffer, size);
	}
	if (selector == 80) {
		BPath home;
		if (find_directory(B_USER_DIRECTORY, &home) != B_OK)
			return false;
		home.Append("people");
		return Copy(home.Path(), buffer, size);
	}
	if (selector == 83) {
		char signature[B_MIME_TYPE_LENGTH];
		BMimeType text("text/plain");
		if (text.GetPreferredApp(signature) != B_OK)
			return false;
		return AppHintPath(signature, buffer, size);
	}
	if (selector == 84)
		return AppHintPath(kTimePreferencesSignature, buffer, size);

	const SavedQuery* query = FindSavedQuery(selector);
	if (query == nullptr)
		query = FindSavedQuery(1);
	char folder[B_PATH_NAME_LENGTH];
	if (!GetSettingsFolder(folder, sizeof(folder)))
		return false;
	return snprintf(buffer, size, "%s/%s", folder, query->name) < int(size);
}

void OpenQuery(int32 selector, entry_ref* ref)
{
	// The saved queries belong to the user of the home folder; without one
	// they are opened all the same, after a word of warning.
	BPath home;
	if (selector <= 5 && find_directory(B_USER_DIRECTORY, &home) != B_OK)
		AnyAlert(" This is a Adminfunction", " Sorry ");

	// Programs of the desktop: say so when there is none to start.
	if (selector == 83) {
		if (!OpenTextEditor())
			AnyAlert(kTextEditorMissing, "OK");
		return;
	}
	if (selector == 84) {
		if (!OpenTimeSettings())
			AnyAlert(kTimeSettingsMissing, "OK");
		return;
	}

	char target[B_PATH_NAME_LENGTH];
	OpenQueryTarget(selector, ref, target, sizeof(target));
	// The people folder is made when the user has none yet.
	if (selector == 80 && target[0] != '\0')
		create_directory(target, 0755);
	OpenWithTracker(target);
}

void SetTrackerPath(const char* path)
{
	gTrackerPath = path != nullptr ? path : "";
}

bool GetTrackerPath(char* buffer, size_t size)
{
	if (!gTrackerPath.empty())
		return Copy(gTrackerPath.c_str(), buffer, size);
	// The suite's programs live side by side; else ask the roster.
	BPath apps;
	if (find_directory(B_APPS_DIRECTORY, &apps) == B_OK && apps.Append("Tracker") == B_OK
		&& BEntry(apps.Path()).Exists())
		return Copy(apps.Path(), buffer, size);
	entry_ref ref;
	if (be_roster->FindApp(B_TRACKER_SIGNATURE, &ref) == B_OK && ref.get_path(buffer, size))
		return true;
	return apps.Path() != nullptr && Copy(apps.Path(), buffer, size);
}

status_t OpenWithTracker(const char* path)
{
	char tracker[B_PATH_NAME_LENGTH];
	if (path == nullptr || !GetTrackerPath(tracker, sizeof(tracker)))
		return B_ENTRY_NOT_FOUND;
	const char* args[] = {path};
	const team_id team = spawn_program(tracker, 1, args);
	if (team < 0) {
		diagnostic("could not start %s: %s\n", tracker, status_text(team));
		return team;
	}
	diagnostic("started %s %s\n", tracker, path);
	gTrackerStarts++;
	return B_OK;
}

int32 TrackerStarts()
{
	return gTrackerStarts;
}

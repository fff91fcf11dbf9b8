/*
 * Checks whether the watcher sits in the tray and acts on the answer. The start-up check skips its
 * own alarm scan when the watcher is present and runs it otherwise, and the watcher is started
 * only when it is absent. Both rely on CheckDeskbar, which with 0 as its argument looks without
 * broadcasting. The remaining functions stand apart: one counts events through a query on their
 * warning attribute, the other resolves the editor to an executable and hands that path to the
 * file manager.
 */
#include "WatcherState.h"

#include <cstring>

#include "AlarmScan.h"
#include "BDeskbar.h"
#include "BEntry.h"
#include "BFile.h"
#include "BList.h"
#include "BMessage.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BQuery.h"
#include "BRoster.h"
#include "BString.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "Diagnostics.h"
#include "EventFile.h"
#include "EventQueries.h"
#include "SharedSettings.h"
#include "entry_ref.h"

namespace {

const int32 kWarnQuerySelector = 6;

// The executable of an application signature through its hint, then
// through the roster's other ways of finding it.
bool ExecutableOf(const char* signature, char* buffer, size_t size)
{
	entry_ref ref;
	BMimeType type(signature);
	// A hint that yields no path is not final: the roster is asked next and reuses the same ref.
	if (type.InitCheck() == B_OK && type.GetAppHint(&ref) == B_OK && ref.get_path(buffer, size))
		return true;
	return be_roster->FindApp(signature, &ref) == B_OK && ref.get_path(buffer, size);
}

} // namespace

bool CheckDeskbar(int32 what)
{
	BDeskbar deskbar;
	const bool present = deskbar.HasItem(WATCHER_REPLICANT_NAME);
	if (present && what != 0) {
		BMessage message{uint32(what)};
		be_roster->Broadcast(&message);
	}
	return present;
}

void CheckWatcherShutDown()
{
	char path[B_PATH_NAME_LENGTH];
	if (GetSettingsFile(WATCHER_SETTINGS_NAME, path, sizeof(path))) {
		BFile settings(path, B_READ_ONLY);
		int32 format = 0;
		if (settings.InitCheck() == B_OK
			&& settings.ReadAttr("time_format", B_INT32_TYPE, 0, &format, sizeof(format))
				== ssize_t(sizeof(format)))
			diagnostic("start-up check: time_format %d\n", int(format));
	}

	if (CheckDeskbar(0)) {
		if (GetWarningState(true))
			OpenQuery(kWarnQuerySelector, nullptr);
		return;
	}

	// The state is taken before AlarmEvents runs, so the decision below rests on the state before
	// the scan and not on what the scan may change.
	const bool warn = GetWarningState(true);
	BList missed;
	AlarmEvents(&missed);
	const int32 count = EmptyEventList(&missed);
	diagnostic("start-up check: %d missed alarms\n", int(count));
	if (warn && count > 0)
		OpenQuery(kWarnQuerySelector, nullptr);
}

int32 OopsEvents()
{
	BVolume volume;
	BVolumeRoster roster;
	if (roster.GetBootVolume(&volume) != B_OK)
		return 0;
	char predicate[256];
	EventPresencePredicate(EVENT_ATTR_WARN, predicate, sizeof(predicate));
	// Volume and predicate have to be set before Fetch, which starts the query with them.
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	if (query.Fetch() != B_OK)
		return 0;

	int32 count = 0;
	BEntry entry;
	while (query.GetNextEntry(&entry, false) == B_OK) {
		if (!IsUserEvent(&entry))
			continue;
		BFile file(&entry, B_READ_ONLY);
		// A size of 1 holds no more than the terminating null of an empty string, so such an event
		// is passed over like one without the attribute.
		attr_info info;
		if (file.InitCheck() != B_OK || file.GetAttrInfo(EVENT_ATTR_WARN, &info) != B_OK
			|| info.size <= 1)
			continue;
		char word[32];
		// One byte stays free for the null added below: 5 stored bytes are read whole, while 40
		// give 31, so the search covers at most the first 31 bytes.
		const size_t want = info.size < off_t(sizeof(word)) ? size_t(info.size) : sizeof(word) - 1;
		const ssize_t got = file.ReadAttr(EVENT_ATTR_WARN, B_STRING_TYPE, 0, word, want);
		if (got <= 0)
			continue;
		word[got] = '\0';
		if (strstr(word, "OOPS") != nullptr)
			count++;
	}
	query.Clear();
	return count;
}

void WatcherStarten()
{
	if (CheckDeskbar(0))
		return;
	char watcher[B_PATH_NAME_LENGTH];
	BMimeType type(WATCHER_SIGNATURE);
	entry_ref ref;
	if (type.GetAppHint(&ref) != B_OK || !ref.get_path(watcher, sizeof(watcher))) {
		diagnostic("watcher: no application hint\n");
		return;
	}
	const team_id team = spawn_program(watcher, 0, nullptr);
	if (team < 0)
		diagnostic("watcher %s: %s\n", watcher, status_text(team));
}

void OpenForNewEvent()
{
	char signature[B_MIME_TYPE_LENGTH];
	BMimeType editorType(EDITOR_SIGNATURE);
	if (editorType.GetPreferredApp(signature) != B_OK)
		strcpy(signature, EDITOR_SIGNATURE);

	char editor[B_PATH_NAME_LENGTH];
	if (!ExecutableOf(signature, editor, sizeof(editor)))
		editor[0] = '\0';

	// Opening the path as a node proves that the file exists before the file manager gets it; an
	// application hint can outlive its program.
	BNode node;
	if (editor[0] != '\0' && node.SetTo(editor) == B_OK) {
		OpenWithTracker(editor);
		return;
	}
	char tracker[B_PATH_NAME_LENGTH];
	if (!GetTrackerPath(tracker, sizeof(tracker)))
		tracker[0] = '\0';
	BString text("  launchpoint: \n'");
	text << editor << "' " << "FAIL" << "\n  Launch:\n" << tracker << " " << editor;
	AnyAlert(text.String(), " Aha ");
}

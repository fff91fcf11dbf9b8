/*
 * Prepares the system for event files: string indexes on the boot volume first, then the MIME type
 * with its icons, extensions, preferred application and attribute descriptions. RegisterEventType
 * drives both steps, and the descriptions stored in an installed type decide whether it is kept or
 * rebuilt. Creating the indexes and checking for them walk the same name table, so both agree on
 * what must be there. An index that can't be made is logged and doesn't stop the registration.
 */
#include "EventType.h"

#include <cstring>

#include "BMessage.h"
#include "BMimeType.h"
#include "BRoster.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "Diagnostics.h"
#include "EventFile.h"
#include "fs_index.h"

namespace {

// Each name here is indexed as a string, so the attributes described as B_TIME_TYPE don't belong
// in this table.
const char* const kIndexedAttributes[] = {
	"EVENT:Start", "EVENT:End", EVENT_ATTR_DESCRIPTION, EVENT_ATTR_ALARM, EVENT_ATTR_EXTD,
	EVENT_ATTR_WARN,
};

void AddAttrInfo(BMessage* msg, const char* publicName, const char* attrName, type_code type,
	int32 width, bool extra)
{
	// The message holds parallel lists: the n-th value of each field describes the n-th attribute.
	// Every call must therefore add all eight fields, or later entries would pair with the wrong
	// values.
	msg->AddString("attr:public_name", publicName);
	msg->AddString("attr:name", attrName);
	msg->AddInt32("attr:type", int32(type));
	msg->AddBool("attr:viewable", true);
	msg->AddBool("attr:editable", false);
	msg->AddInt32("attr:width", width);
	msg->AddInt32("attr:alignment", 0);
	msg->AddBool("attr:extra", extra);
}

// The installed descriptions name an attribute "Summary".
bool HasSummaryDescription(const BMimeType& type)
{
	BMessage info;
	if (type.GetAttrInfo(&info) != B_OK)
		return false;
	const char* name = nullptr;
	// FindString fails at the first index past the last name, which ends the loop.
	for (int32 i = 0; info.FindString("attr:public_name", i, &name) == B_OK; i++)
		if (strcmp(name, "Summary") == 0)
			return true;
	return false;
}

} // namespace

void AddEventAttrInfo(BMessage* msg, const char* description, const char* publicName,
	const char* attrName, bool extra)
{
	(void)description;
	if (msg == nullptr) {
		diagnostic("AddToMIME: no message for %s\n", attrName != nullptr ? attrName : "?");
		return;
	}
	AddAttrInfo(msg, publicName, attrName, B_STRING_TYPE, 60, extra);
}

void AddEventTimeAttrInfo(BMessage* msg, const char* publicName, const char* attrName,
	bool extra)
{
	if (msg == nullptr)
		return;
	AddAttrInfo(msg, publicName, attrName, B_TIME_TYPE, 40, extra);
}

void BuildEventAttrInfo(BMessage* msg)
{
	// The public name "Summary" is also the marker HasSummaryDescription looks for. If it were
	// renamed here alone, each start would delete and reinstall the type.
	AddEventAttrInfo(msg, "Event Summary", "Summary", EVENT_ATTR_SUMMARY, false);
	AddEventAttrInfo(msg, "Event Description", "Description", EVENT_ATTR_DESCRIPTION, true);
	AddEventAttrInfo(msg, "Event Location", "Location", EVENT_ATTR_LOCATION, false);
	AddEventAttrInfo(msg, "Event Categorie", "Categorie", EVENT_ATTR_CATEGORIE, false);
	AddEventAttrInfo(msg, "Event Group", "Group", EVENT_ATTR_GROUP, false);
	AddEventAttrInfo(msg, "Event Alarm", "Alarm", EVENT_ATTR_ALARM, false);
	AddEventAttrInfo(msg, "Event ExRule", "Rule", EVENT_ATTR_EXRULE, true);
	AddEventAttrInfo(msg, "Event Warn", "Warn", EVENT_ATTR_WARN, true);
	AddEventAttrInfo(msg, "Event Extd", "Extd", EVENT_ATTR_EXTD, false);
	AddEventTimeAttrInfo(msg, "tStart", EVENT_ATTR_TSTART, true);
	AddEventTimeAttrInfo(msg, "tEnd", EVENT_ATTR_TEND, true);
	AddEventTimeAttrInfo(msg, "NextAlarm", EVENT_ATTR_NEXTA, true);
}

void CreateEventIndexes()
{
	BVolumeRoster roster;
	BVolume boot;
	if (roster.GetBootVolume(&boot) != B_OK) {
		diagnostic("indexes: no boot volume\n");
		return;
	}
	for (const char* name : kIndexedAttributes) {
		const status_t status = fs_create_index(boot.Device(), name, B_STRING_TYPE, 0);
		if (status != B_OK)
			diagnostic("index %s: %s\n", name, status_text(status));
	}
}

void WaitForEventIndexFills()
{
	BVolumeRoster roster;
	BVolume boot;
	if (roster.GetBootVolume(&boot) == B_OK)
		fs_wait_for_index_fill(boot.Device());
}

bool EventIndexesExist()
{
	BVolumeRoster roster;
	BVolume boot;
	if (roster.GetBootVolume(&boot) != B_OK)
		return false;
	index_info info;
	for (const char* name : kIndexedAttributes)
		if (fs_stat_index(boot.Device(), name, &info) != B_OK)
			return false;
	return true;
}

bool RegisterEventType()
{
	// Runs before the type is looked at, so a missing index is made again even when the installed
	// type is kept.
	CreateEventIndexes();

	BMimeType type;
	type.SetType(EVENT_MIME_TYPE);
	if (type.IsInstalled()) {
		if (HasSummaryDescription(type)) {
			entry_ref editor;
			// The hint follows the place where the roster finds the editor now; when it finds
			// none, the stored hint stays as it was.
			if (be_roster->FindApp(EDITOR_SIGNATURE, &editor) == B_OK)
				type.SetAppHint(&editor);
			return false;
		}
		// An installed type without "Summary" is removed whole, so none of its old settings mix
		// with the new ones.
		type.Delete();
	}

	type.Install();
	type.SetShortDescription("Agendo");
	type.SetLongDescription("Events Managment ");
	// One byte per pixel, 1024 and 256 bytes. They must stay local arrays, as sizeof gives SetIcon
	// their length.
	uint8 large[32 * 32];
	uint8 small[16 * 16];
	GetEventTypeIcons(large, small);
	type.SetIcon(large, sizeof(large), B_LARGE_ICON);
	type.SetIcon(small, sizeof(small), B_MINI_ICON);
	type.SetPreferredApp(EDITOR_SIGNATURE);

	BMessage extensions('AEXT');
	extensions.AddString("extensions", "ics");
	extensions.AddString("extensions", "vcs");
	type.SetFileExtensions(&extensions);

	BMessage info;
	BuildEventAttrInfo(&info);
	type.SetAttrInfo(&info);
	return true;
}

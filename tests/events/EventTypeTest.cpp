// The registration of the event type and its indexes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BMessage.h"
#include "BMimeType.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "EventFixture.h"
#include "EventType.h"
#include "TestEnvironment.h"
#include "entry_ref.h"
#include "fs_index.h"

namespace {

// Checks how the event type is registered: its descriptions, icons, extensions and attribute list,
// and the volume indexes beside it. RegisterEventType returns true when it writes the type and
// false when it keeps an installed one. The tests for installing and replacing share
// ExpectFullDescriptions, which compares a message with the table below. Type database and indexes
// outlive a single test, so the tests that use them first bring them into a known state.
struct Description {
	const char* publicName;
	const char* name;
	type_code type;
	int32 width;
	bool extra;
};

// The order counts: entry i is compared with the i-th value of the message fields, so a new
// attribute has to stand at the same place here and in the registration.
const Description kDescriptions[] = {
	{"Summary", "EVENT:Summary", B_STRING_TYPE, 60, false},
	{"Description", "EVENT:Description", B_STRING_TYPE, 60, true},
	{"Location", "EVENT:Location", B_STRING_TYPE, 60, false},
	{"Categorie", "EVENT:Categorie", B_STRING_TYPE, 60, false},
	{"Group", "EVENT:Group", B_STRING_TYPE, 60, false},
	{"Alarm", "EVENT:Alarm", B_STRING_TYPE, 60, false},
	{"Rule", "EVENT:ExRule", B_STRING_TYPE, 60, true},
	{"Warn", "EVENT:Warn", B_STRING_TYPE, 60, true},
	{"Extd", "EVENT:Extd", B_STRING_TYPE, 60, false},
	{"tStart", "EVENT:tStart", B_TIME_TYPE, 40, true},
	{"tEnd", "EVENT:tEnd", B_TIME_TYPE, 40, true},
	{"NextAlarm", "EVENT:NextA", B_TIME_TYPE, 40, true},
};

// A description is spread over eight parallel fields that share one index. If one field were left
// out for a single attribute, its later values would move up and no longer match. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void ExpectFullDescriptions(const BMessage& info)
{
	for (int32 i = 0; i < 12; i++) {
		const Description& d = kDescriptions[i];
		const char* text = nullptr;
		int32 number = 0;
		bool flag = false;
		ASSERT_EQ(info.FindString("attr:public_name", i, &text), B_OK) << i;
		EXPECT_STREQ(text, d.publicName);
		ASSERT_EQ(info.FindString("attr:name", i, &text), B_OK);
		EXPECT_STREQ(text, d.name);
		ASSERT_EQ(info.FindInt32("attr:type", i, &number), B_OK);
		EXPECT_EQ(uint32(number), d.type) << d.name;
		ASSERT_EQ(info.FindBool("attr:viewable", i, &flag), B_OK);
		EXPECT_TRUE(flag);
		ASSERT_EQ(info.FindBool("attr:editable", i, &flag), B_OK);
		EXPECT_FALSE(flag);
		ASSERT_EQ(info.FindInt32("attr:width", i, &number), B_OK);
		EXPECT_EQ(number, d.width) << d.name;
		ASSERT_EQ(info.FindInt32("attr:alignment", i, &number), B_OK);
		EXPECT_EQ(number, 0);
		ASSERT_EQ(info.FindBool("attr:extra", i, &flag), B_OK);
		EXPECT_EQ(flag, d.extra) << d.name;
	}
	const char* text = nullptr;
	// Index 12 must find nothing, which limits the list to exactly twelve descriptions.
	EXPECT_NE(info.FindString("attr:name", 12, &text), B_OK);
}

TEST(EventType, AddToMimeAppendsOneTextDescription)
{
	BMessage msg;
	AddEventAttrInfo(&msg, "Event Summary", "Summary", "EVENT:Summary", false);
	AddEventAttrInfo(&msg, "Event Warn", "Warn", "EVENT:Warn", true);
	const char* text = nullptr;
	// Index 1 is the second value, so the second call has to append to the field and not replace
	// the first.
	ASSERT_EQ(msg.FindString("attr:public_name", 1, &text), B_OK);
	EXPECT_STREQ(text, "Warn");
	bool extra = false;
	ASSERT_EQ(msg.FindBool("attr:extra", 1, &extra), B_OK);
	EXPECT_TRUE(extra);
	// The description text is not stored anywhere.
	for (int32 i = 0; i < 2; i++)
		for (const char* field : {"attr:public_name", "attr:name"}) {
			ASSERT_EQ(msg.FindString(field, i, &text), B_OK);
			EXPECT_EQ(std::string(text).find("Event "), std::string::npos);
		}
	// A null message has to be tolerated; reaching the end of the test is the check.
	AddEventAttrInfo(nullptr, "Event Group", "Group", "EVENT:Group", false);
}

TEST(EventType, InstallsTheTypeAndTheIndexes)
{
	BMimeType stale("text/x-Agendo");
	// A type left by another test would be kept and make RegisterEventType return false, so it is
	// removed first.
	if (stale.IsInstalled())
		stale.Delete();
	EXPECT_TRUE(RegisterEventType());

	BMimeType type("text/x-Agendo");
	ASSERT_TRUE(type.IsInstalled());
	char text[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(type.GetShortDescription(text), B_OK);
	EXPECT_STREQ(text, "Agendo");
	ASSERT_EQ(type.GetLongDescription(text), B_OK);
	// The comparison is exact, so the trailing blank is part of the expected text.
	EXPECT_STREQ(text, "Events Managment ");
	ASSERT_EQ(type.GetPreferredApp(text), B_OK);
	EXPECT_STREQ(text, "application/x-Event");
	// Large icons take 32 * 32 = 1024 bytes and small ones 16 * 16 = 256. One buffer serves both,
	// since only the status is checked.
	uint8 icon[1024];
	EXPECT_EQ(type.GetIcon(icon, 1024, B_LARGE_ICON), B_OK);
	EXPECT_EQ(type.GetIcon(icon, 256, B_MINI_ICON), B_OK);

	BMessage extensions;
	ASSERT_EQ(type.GetFileExtensions(&extensions), B_OK);
	const char* ext = nullptr;
	ASSERT_EQ(extensions.FindString("extensions", 0, &ext), B_OK);
	EXPECT_STREQ(ext, "ics");
	ASSERT_EQ(extensions.FindString("extensions", 1, &ext), B_OK);
	EXPECT_STREQ(ext, "vcs");

	BMessage info;
	ASSERT_EQ(type.GetAttrInfo(&info), B_OK);
	ExpectFullDescriptions(info);

	BVolumeRoster roster;
	BVolume boot;
	ASSERT_EQ(roster.GetBootVolume(&boot), B_OK);
	std::vector<std::string> names;
	ASSERT_EQ(fs_read_index_names(boot.Device(), &names), B_OK);
	for (const char* index : {"EVENT:Start", "EVENT:End", "EVENT:Description", "EVENT:Alarm",
			 "EVENT:Extd", "EVENT:Warn"}) {
		EXPECT_NE(std::find(names.begin(), names.end(), index), names.end()) << index;
		index_info stat;
		ASSERT_EQ(fs_stat_index(boot.Device(), index, &stat), B_OK);
		EXPECT_EQ(stat.type, uint32(B_STRING_TYPE)) << index;
	}
}

TEST(EventType, KeepsAnInstalledTypeWithSummaryAndRefreshesItsHint)
{
	// The result is ignored because the type may or may not be there yet; either way it is
	// installed afterwards.
	RegisterEventType();
	BMimeType type("text/x-Agendo");
	// Serves as a marker: a fresh installation would write "Agendo" over it.
	type.SetShortDescription("changed by the user");

	const std::string editor = testenv::Root() + "/apps/Agendo";
	MakeProgram(editor);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(editor.c_str(), &ref), B_OK);
	BMimeType app("application/x-Event");
	app.Install();
	// The hint is set on the application's signature. The second registration has to carry it over
	// to the event type although it keeps everything the user changed.
	ASSERT_EQ(app.SetAppHint(&ref), B_OK);

	EXPECT_FALSE(RegisterEventType());
	char text[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(type.GetShortDescription(text), B_OK);
	EXPECT_STREQ(text, "changed by the user");
	entry_ref hint;
	ASSERT_EQ(type.GetAppHint(&hint), B_OK);
	char path[B_PATH_NAME_LENGTH];
	ASSERT_TRUE(hint.get_path(path, sizeof(path)));
	EXPECT_EQ(std::string(path), editor);
}

TEST(EventType, ReplacesATypeWhoseDescriptionsLackSummary)
{
	RegisterEventType();
	BMimeType type("text/x-Agendo");
	// A list with only Group makes the installed type count as incomplete, which forces the
	// replacement.
	BMessage partial;
	AddEventAttrInfo(&partial, "Event Group", "Group", "EVENT:Group", false);
	ASSERT_EQ(type.SetAttrInfo(&partial), B_OK);
	type.SetShortDescription("old");

	EXPECT_TRUE(RegisterEventType());
	char text[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(type.GetShortDescription(text), B_OK);
	EXPECT_STREQ(text, "Agendo");
	BMessage info;
	ASSERT_EQ(type.GetAttrInfo(&info), B_OK);
	// Had the twelve descriptions been appended to the partial list, Group would still be at index
	// 0 and the check would fail.
	ExpectFullDescriptions(info);
}

} // namespace

// The editor's start asks this to decide whether the indexes need walks.
TEST(EventType, IndexesExistOnlyWhenAllSixDo)
{
	BVolumeRoster roster;
	BVolume boot;
	ASSERT_EQ(roster.GetBootVolume(&boot), B_OK);
	// Brings all six indexes into being whatever earlier tests left, so the removal below is the
	// only difference.
	CreateEventIndexes();
	EXPECT_TRUE(EventIndexesExist());
	ASSERT_EQ(fs_remove_index(boot.Device(), "EVENT:Warn"), B_OK);
	EXPECT_FALSE(EventIndexesExist());
	// The other five are still there, so this call has to cope with existing indexes and add the
	// missing one. It also leaves the volume complete for later tests.
	CreateEventIndexes();
	EXPECT_TRUE(EventIndexesExist());
}

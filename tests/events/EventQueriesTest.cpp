// The saved query files: their predicates, type and results over fixture
// events, and the opening of every selector through the file manager.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "BEntry.h"
#include "BFile.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "BQuery.h"
#include "BString.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "EventFixture.h"
#include "EventQueries.h"
#include "SharedSettings.h"
#include "TestEnvironment.h"
#include "entry_ref.h"

namespace {

// Runs the saved queries against real event files. SetUp clears the folders, prepares the indexes,
// makes seven events with differing alarm, warn and extd values, and lets CreateSavedQueries write
// the query files. The tests then read the predicates back from those files and fetch them on the
// boot volume. The second half calls OpenQuery with a selector and compares the line logged by the
// recorder with the expected path.
std::string SettingsFolder()
{
	char folder[B_PATH_NAME_LENGTH];
	EXPECT_TRUE(GetSettingsFolder(folder, sizeof(folder)));
	return folder;
}

// Collects leaf names in a set, so the order of the hits does not matter, and two hits with the
// same leaf name in different folders would count as one.
std::set<std::string> RunQuery(const char* predicate)
{
	std::set<std::string> names;
	BVolumeRoster roster;
	BVolume boot;
	EXPECT_EQ(roster.GetBootVolume(&boot), B_OK);
	BQuery query;
	query.SetVolume(&boot);
	query.SetPredicate(predicate);
	EXPECT_EQ(query.Fetch(), B_OK) << predicate;
	BEntry entry;
	while (query.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		entry.GetName(name);
		names.insert(name);
	}
	return names;
}

class SavedQueriesTest : public testing::Test {
protected:
	void SetUp() override
	{
		ResetFixtureFolders();
		PrepareIndexes();
		MakeEvent({.name = "rule", .alarm = "Rule", .start = 1000, .next = 2000, .warn = "wait"});
		MakeEvent({.name = "active", .alarm = "PT15M", .start = 1000, .warn = "next",
			.extd = "-U-m--"});
		MakeEvent({.name = "idle", .alarm = "None", .start = 1000, .warn = "idle",
			.extd = "-u-M--"});
		// This event appears in none of the expected sets below, so a predicate that picks it up
		// makes the exact set comparison fail.
		MakeEvent({.name = "caps none", .alarm = "NONE", .start = 1000});
		MakeEvent({.name = "missed", .alarm = "PT5M", .start = 1000, .warn = "OOPS",
			.extd = "-U-M--"});
		// Ev_Warn is expected to list this event beside the one with OOPS, so the match on the
		// warn word has to ignore case.
		MakeEvent({.name = "lower oops", .alarm = "None", .start = 1000, .warn = "oops"});
		std::string other = MakeEvent({.name = "not an event", .alarm = "Rule", .start = 1000,
			.warn = "OOPS"});
		// The type is changed after the event is complete. Its Rule alarm and OOPS word would fit
		// Ev_Rule and Ev_Warn, so its absence from the expected sets proves that those predicates
		// also look at the file type.
		BFile file(other.c_str(), B_READ_WRITE);
		BNodeInfo(&file).SetType("text/plain");
		CreateSavedQueries();
	}
};

TEST_F(SavedQueriesTest, WritesSixTypedQueryFilesInTheSettingsFolder)
{
	const char* names[] = {"Ev_Rule", "Ev_Aktiv", "Ev_Idle", "Ev_Warn", "Ev_Url", "Ev_Mail"};
	for (int i = 0; i < 6; i++)
		EXPECT_STREQ(kSavedQueries[i].name, names[i]);
	for (const SavedQuery& q : kSavedQueries) {
		std::string path = SettingsFolder() + "/" + q.name;
		BNode node(path.c_str());
		ASSERT_EQ(node.InitCheck(), B_OK) << path;
		char type[B_MIME_TYPE_LENGTH] = {};
		BNodeInfo info(&node);
		EXPECT_EQ(info.GetType(type), B_OK);
		EXPECT_STREQ(type, "application/x-vnd.Be-query");
		for (const char* attr : {"_trk/qrystr", "_trk/qryinitstr"}) {
			BString text;
			EXPECT_EQ(node.ReadAttrString(attr, &text), B_OK) << q.name << " " << attr;
			EXPECT_STREQ(text.String(), q.predicate) << q.name << " " << attr;
			attr_info ai;
			ASSERT_EQ(node.GetAttrInfo(attr, &ai), B_OK);
			EXPECT_EQ(ai.type, uint32(B_STRING_TYPE));
		}
	}
}

TEST_F(SavedQueriesTest, EachQueryFileListsItsEvents)
{
	// An upper-case U or M in extd decides Ev_Url and Ev_Mail. For example, "missed" has alarm
	// PT5M, extd -U-M-- and warn OOPS, so it belongs to four sets: Ev_Aktiv, Ev_Warn, Ev_Url and
	// Ev_Mail.
	const std::map<std::string, std::set<std::string>> expected = {
		{"Ev_Rule", {"rule"}},
		{"Ev_Aktiv", {"rule", "active", "missed"}},
		{"Ev_Idle", {"idle", "lower oops"}},
		{"Ev_Warn", {"missed", "lower oops"}},
		{"Ev_Url", {"active", "missed"}},
		{"Ev_Mail", {"idle", "missed"}},
	};
	for (const auto& [name, events] : expected) {
		BNode node((SettingsFolder() + "/" + name).c_str());
		BString predicate;
		// The predicate comes from the file and not from kSavedQueries, so what runs here is what
		// a user opening the file would get.
		ASSERT_EQ(node.ReadAttrString("_trk/qrystr", &predicate), B_OK) << name;
		EXPECT_EQ(RunQuery(predicate.String()), events) << name << ": " << predicate.String();
	}
}

TEST_F(SavedQueriesTest, RewritingKeepsOneFileEach)
{
	// SetUp has already written the files once, so this second call meets existing ones and must
	// leave the same text.
	CreateSavedQueries();
	BNode node((SettingsFolder() + "/Ev_Warn").c_str());
	BString text;
	EXPECT_EQ(node.ReadAttrString("_trk/qrystr", &text), B_OK);
	// Selectors are not table positions: Ev_Warn has selector 6 but stands at index 3 of
	// kSavedQueries.
	EXPECT_STREQ(text.String(), FindSavedQuery(6)->predicate);
}

// The name becomes part of the test's name, so it has to be unique and may hold only letters and
// digits. A target starting with @ is a marker that the test turns into a path.
struct SelectorCase {
	const char* name;
	int32 selector;
	const char* target;	// leaf in the settings folder, or a marker below
};

class OpenQueryTest : public testing::TestWithParam<SelectorCase> {};

TEST_P(OpenQueryTest, HandsOneTargetToTheFileManager)
{
	const SelectorCase& c = GetParam();
	TrackerRecorder tracker;
	// The counter is compared as a difference, because other tests in the same process may already
	// have started the file manager.
	const int32 before = TrackerStarts();
	std::string expected;
	entry_ref ref;
	if (std::string(c.target) == "@event") {
		// Quotes, blanks and a semicolon reach the file manager unharmed.
		std::string path = MakeEvent({.name = "it's a \"quoted\" name; $(echo no) & more",
			.alarm = "PT5M", .start = 1000});
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		expected = path;
	} else if (std::string(c.target) == "@people")
		expected = testenv::Home() + "/people";
	else
		expected = SettingsFolder() + "/" + c.target;

	// Drops alerts left by earlier tests, so that the check after the call sees only its own.
	TakeAlerts();
	OpenQuery(c.selector, &ref);
	EXPECT_EQ(TrackerStarts(), before + 1);
	// The home folder is the user's: no warning about an admin function.
	EXPECT_TRUE(TakeAlerts().empty());
	// The started program writes its line in its own time, so the log has to be waited for.
	std::vector<std::string> calls = tracker.WaitForCalls(1);
	ASSERT_EQ(calls.size(), 1u);
	// The leading 1 is the argument count. A shell splitting the quoted name at its blanks or
	// semicolon would give another count or a shorter path.
	EXPECT_EQ(calls[0], "1\t" + expected);
}

INSTANTIATE_TEST_SUITE_P(Table, OpenQueryTest,
	testing::Values(SelectorCase{"Active", 1, "Ev_Aktiv"}, SelectorCase{"Idle", 2, "Ev_Idle"},
		SelectorCase{"Url", 3, "Ev_Url"}, SelectorCase{"Mail", 4, "Ev_Mail"},
		SelectorCase{"Rule", 5, "Ev_Rule"}, SelectorCase{"Warn", 6, "Ev_Warn"},
		SelectorCase{"SevenIsActive", 7, "Ev_Aktiv"}, SelectorCase{"ZeroIsActive", 0, "Ev_Aktiv"},
		SelectorCase{"NegativeIsActive", -3, "Ev_Aktiv"},
		SelectorCase{"EventFile", 40, "@event"}, SelectorCase{"People", 80, "@people"}),
	[](const testing::TestParamInfo<SelectorCase>& info) { return std::string(info.param.name); });

TEST(OpenQuery, OpensProgramsThroughTheirApplicationHints)
{
	TrackerRecorder tracker;
	const std::string editor = testenv::Root() + "/apps/Text Editor";
	const std::string clock = testenv::Root() + "/apps/Time";
	MakeProgram(editor);
	MakeProgram(clock);

	BMimeType text("text/plain");
	text.Install();
	// Two steps lead to the editor: text/plain names only a signature, and the type of that
	// signature holds the hint with the path. The clock needs just the second step.
	ASSERT_EQ(text.SetPreferredApp("application/x-vnd.test-texteditor"), B_OK);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(editor.c_str(), &ref), B_OK);
	BMimeType editorApp("application/x-vnd.test-texteditor");
	editorApp.Install();
	ASSERT_EQ(editorApp.SetAppHint(&ref), B_OK);
	ASSERT_EQ(get_ref_for_path(clock.c_str(), &ref), B_OK);
	BMimeType time("application/x-vnd.Be-TIME");
	time.Install();
	ASSERT_EQ(time.SetAppHint(&ref), B_OK);

	OpenQuery(83, nullptr);
	EXPECT_EQ(tracker.WaitForCalls(1).at(0), "1\t" + editor);
	// Without this the next wait would be satisfied at once by the editor's line.
	tracker.Clear();
	OpenQuery(84, nullptr);
	EXPECT_EQ(tracker.WaitForCalls(1).at(0), "1\t" + clock);
}

} // namespace

// The index functions, the first fill of a new index, typed indexes, large
// values, live queries and the command-line tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "AttrStore.h"
#include "BEntry.h"
#include "BFile.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "BQuery.h"
#include "BString.h"
#include "BVolume.h"
#include "Clock.h"
#include "LiveQueryWatcher.h"
#include "QueryParser.h"
#include "QueryTestSupport.h"
#include "TestEnvironment.h"
#include "VolumeIndex.h"
#include "fs_index.h"

// Passed to posix_spawn in the live query test, so that the tool works with the same folders as
// this process.
extern char** environ;

using namespace querytest;

TEST(Index, CreateRemoveAndStat)
{
	dev_t device = BootDevice();
	ASSERT_EQ(fs_create_index(device, "TEST:Kept", B_STRING_TYPE, 0), B_OK);
	// An existing index stays as it is.
	EXPECT_EQ(fs_create_index(device, "TEST:Kept", B_INT32_TYPE, 0), B_FILE_EXISTS);
	// The refused call asked for int32, so a string type here proves that the first definition was
	// kept.
	index_info info;
	ASSERT_EQ(fs_stat_index(device, "TEST:Kept", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_STRING_TYPE));
	EXPECT_EQ(info.uid, getuid());

	// These two indexes exist without being made, so creating them gives the same status as for
	// any existing index.
	EXPECT_EQ(fs_create_index(device, "BEOS:TYPE", B_STRING_TYPE, 0), B_FILE_EXISTS);
	EXPECT_EQ(fs_create_index(device, "name", B_STRING_TYPE, 0), B_FILE_EXISTS);
	// Raw bytes cannot be indexed, and the name may be neither empty nor null.
	EXPECT_EQ(fs_create_index(device, "TEST:Raw", B_RAW_TYPE, 0), B_BAD_VALUE);
	EXPECT_EQ(fs_create_index(device, "", B_STRING_TYPE, 0), B_BAD_VALUE);
	EXPECT_EQ(fs_create_index(device, nullptr, B_STRING_TYPE, 0), B_BAD_VALUE);

	std::vector<std::string> names;
	ASSERT_EQ(fs_read_index_names(device, &names), B_OK);
	for (const char* name : {"BEOS:TYPE", "TEST:Kept", "name"})
		EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

	EXPECT_EQ(fs_remove_index(device, "TEST:Unknown"), B_ENTRY_NOT_FOUND);
	// The built-in indexes exist but may not be removed, which is told apart from an unknown name.
	EXPECT_EQ(fs_remove_index(device, "BEOS:TYPE"), B_NOT_ALLOWED);
	EXPECT_EQ(fs_remove_index(device, "name"), B_NOT_ALLOWED);
	EXPECT_EQ(fs_remove_index(device, "TEST:Kept"), B_OK);
	EXPECT_EQ(fs_stat_index(device, "TEST:Kept", &info), B_ENTRY_NOT_FOUND);
	// Removal frees the name completely: it can be used again, now with another type.
	EXPECT_EQ(fs_create_index(device, "TEST:Kept", B_INT32_TYPE, 0), B_OK);
	ASSERT_EQ(fs_stat_index(device, "TEST:Kept", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_INT32_TYPE));
}

TEST(Index, FirstFillRecordsFilesMadeBeforeTheIndex)
{
	std::string folder = MakeFolder("fill");
	MakeEvent(folder + "/through_layer", "", "", "", "");
	WriteString(folder + "/through_layer", "TEST:Fill", "yes");
	// Files made with the outside helpers bypass the layer, so nothing tells the index about them.
	// Only a fill or a reindex can record them.
	CreateOutside(folder + "/outside");
	SetStringOutside(folder + "/outside", "TEST:Fill", "yes");
	CreateOutside(folder + "/other");
	SetStringOutside(folder + "/other", "TEST:Fill", "no");
	// There is no index for this attribute yet, so the query finds nothing although two files hold
	// the value.
	EXPECT_EQ(RunQuery("TEST:Fill==yes", folder), std::set<std::string>{});
	ASSERT_EQ(fs_create_index(BootDevice(), "TEST:Fill", B_STRING_TYPE, 0), B_OK);
	// The fill runs on its own after creation, so a full result can be expected only after this
	// wait.
	ASSERT_EQ(fs_wait_for_index_fill(BootDevice()), B_OK);
	EXPECT_EQ(RunQuery("TEST:Fill==yes", folder), (std::set<std::string>{"outside", "through_layer"}));
	index_info info;
	ASSERT_EQ(fs_stat_index(BootDevice(), "TEST:Fill", &info), B_OK);
	// The size counts every file that has the attribute, including the one whose value is "no".
	EXPECT_EQ(info.size, 3);
	// A write through the layer marks the index changed.
	info.modification_time = 0;
	{
		// A fixed clock gives the change a time that can be compared exactly.
		ClockGuard clock(2000000000);
		WriteString(folder + "/other", "TEST:Fill", "yes");
		ASSERT_EQ(fs_stat_index(BootDevice(), "TEST:Fill", &info), B_OK);
		EXPECT_EQ(info.modification_time, time_t(2000000000));
	}
}

// The fill of a new index runs beside its users: a query during it finds
// what is recorded so far and says so; writes through the layer meanwhile
// are kept; indexes made together are filled; a fill cut short by the end
// of a program starts again when the index is next opened.
TEST(Index, FillRunsBesideQueriesAndResumes)
{
	const dev_t device = BootDevice();
	std::string folder = MakeFolder("background");
	// The number is large so that the fill is still running when the query below starts, which the
	// IndexFilling check relies on.
	const int kFiles = 3000;
	std::set<std::string> all;
	for (int i = 0; i < kFiles; i++) {
		std::string name = "f" + std::to_string(i);
		CreateOutside(folder + "/" + name);
		SetStringOutside(folder + "/" + name, "TEST:Bg", "yes");
		SetStringOutside(folder + "/" + name, "TEST:Bg2", "yes");
		all.insert(name);
	}
	ASSERT_EQ(fs_create_index(device, "TEST:Bg", B_STRING_TYPE, 0), B_OK);
	// The second index is made while the first is being filled, and the fill must cover both.
	ASSERT_EQ(fs_create_index(device, "TEST:Bg2", B_STRING_TYPE, 0), B_OK);
	// This write may meet the fill on its way through the folder. If the fill read the old "yes"
	// and recorded it afterwards, the newer value would be lost from the index.
	WriteString(folder + "/f7", "TEST:Bg", "late");
	{
		BVolume volume(device);
		BQuery query;
		query.SetVolume(&volume);
		query.SetPredicate("TEST:Bg==yes");
		ASSERT_EQ(query.Fetch(), B_OK);
		EXPECT_TRUE(query.IndexFilling());
		BEntry entry;
		while (query.GetNextEntry(&entry) == B_OK) {
			std::string path = entry.EntryPath();
			// Any part of the files may be reported at this point, so only their names are checked
			// and not how many there are.
			EXPECT_TRUE(all.count(path.substr(folder.size() + 1))) << path;
		}
	}
	ASSERT_EQ(fs_wait_for_index_fill(device), B_OK);
	std::set<std::string> yes = all;
	// f7 now holds "late" in the first index, while its value for the second one was never
	// changed.
	yes.erase("f7");
	EXPECT_EQ(RunQuery("TEST:Bg==yes", folder), yes);
	EXPECT_EQ(RunQuery("TEST:Bg==late", folder), std::set<std::string>{"f7"});
	EXPECT_EQ(RunQuery("TEST:Bg2==yes", folder), all);
	{
		BVolume volume(device);
		BQuery query;
		query.SetVolume(&volume);
		query.SetPredicate("TEST:Bg2==yes");
		ASSERT_EQ(query.Fetch(), B_OK);
		// The note that results may be partial must go away once the fill is done.
		EXPECT_FALSE(query.IndexFilling());
	}

	// Cut short: the program's index closes during the fill; the next
	// opening fills it again.
	for (int i = 0; i < kFiles; i += 1000)
		SetStringOutside(folder + "/f" + std::to_string(i), "TEST:Bg3", "yes");
	ASSERT_EQ(fs_create_index(device, "TEST:Bg3", B_STRING_TYPE, 0), B_OK);
	// Closing straight after creation stops the fill. The wait that follows opens the index again,
	// and the fill must start anew by itself.
	VolumeIndex::CloseAll();
	ASSERT_EQ(fs_wait_for_index_fill(device), B_OK);
	EXPECT_EQ(RunQuery("TEST:Bg3==yes", folder),
		(std::set<std::string>{"f0", "f1000", "f2000"}));
}

TEST(Index, NumericAndTimeIndexesCompareNumbers)
{
	dev_t device = BootDevice();
	ASSERT_EQ(fs_create_index(device, "TEST:Count", B_INT32_TYPE, 0), B_OK);
	ASSERT_EQ(fs_create_index(device, "TEST:When", B_TIME_TYPE, 0), B_OK);
	std::string folder = MakeFolder("numbers");
	struct Value {
		const char* name;
		int32 count;
		int64 when;
	};
	// The values separate numbers from text: compared as text, "10" would come before "5" and the
	// query for more than 4 would miss it. The negative count checks the sign.
	const Value values[] = {
		{"minus3", -3, 1000}, {"one", 1, 1700000000}, {"five", 5, 1700000001}, {"ten", 10, 5},
	};
	for (const Value& v : values) {
		std::string path = folder + "/" + v.name;
		MakeEvent(path, "", "", "", "");
		BNode node(path.c_str());
		// The counts are stored in 4 bytes and the times in 8, and the index must read each by its
		// type and size.
		ASSERT_EQ(node.WriteAttr("TEST:Count", B_INT32_TYPE, 0, &v.count, sizeof v.count),
			ssize_t(sizeof v.count));
		ASSERT_EQ(node.WriteAttr("TEST:When", B_TIME_TYPE, 0, &v.when, sizeof v.when),
			ssize_t(sizeof v.when));
	}
	// One time value as 32 bits, written outside and reindexed.
	CreateOutside(folder + "/short_time");
	int32 shortTime = 1700000002;
	SetAttrOutside(folder + "/short_time", "TEST:When", B_TIME_TYPE, &shortTime, sizeof shortTime);
	// The layer did not see the outside write, so the file is handed to the index by name.
	ASSERT_EQ(fs_reindex((folder + "/short_time").c_str()), B_OK);

	struct Case {
		const char* predicate;
		std::set<std::string> expected;
	};
	// A file without the attribute matches no comparison, not even "!=": short_time has no count
	// and is absent from the result for TEST:Count!=5. The time 1700000000 is 2023-11-14 22:13:20
	// in UTC, so a limit one second later leaves "one" out.
	const Case cases[] = {
		{"TEST:Count>4", {"five", "ten"}},
		{"TEST:Count<=1", {"minus3", "one"}},
		{"TEST:Count==5", {"five"}},
		{"TEST:Count!=5", {"minus3", "one", "ten"}},
		{"TEST:Count>=-3&&TEST:Count<2", {"minus3", "one"}},
		{"TEST:Count==1.0", {"one"}},
		{"TEST:When>=1700000000", {"one", "five", "short_time"}},
		{"TEST:When<1700000000", {"minus3", "ten"}},
		{"TEST:When==1700000002", {"short_time"}},
		{"TEST:Count=*&&!(TEST:Count>1)", {"minus3", "one"}},
		// Times may be given as local dates (the zone of the tests is UTC).
		{"TEST:When>='2023-11-14 22:13:21'", {"five", "short_time"}},
		{"TEST:When<'1970-01-02'", {"minus3", "ten"}},
		{"TEST:When>=\"2023-11-14T22:13:20\"&&TEST:When<2023-11-15", {"one", "five", "short_time"}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(RunQuery(c.predicate, folder), c.expected) << c.predicate;

	// Refused are text and a date for a number, month 13, hour 25 and a date with something after
	// it. Each must give an error, as an empty result would hide the mistake.
	for (const char* bad : {"TEST:Count>abc", "TEST:Count>2023-11-14", "TEST:When>'2023-13-01'",
			 "TEST:When>'2023-11-14 25:00'", "TEST:When>'2023-11-14x'"}) {
		status_t status;
		RunQuery(bad, folder, &status);
		EXPECT_EQ(status, B_BAD_VALUE) << bad;
	}
}

TEST(Index, LargeValuesAreFoundThroughTheirLiveValue)
{
	MakeEventIndexes();
	std::string folder = MakeFolder("large");
	std::string big(200000, 'x');
	// Six characters replace six, so the length stays 200000. The word lies so far in that a
	// search in a shortened copy of the value would miss it.
	big.replace(150000, 6, "needle");
	MakeEvent(folder + "/big", "text/x-Agendo", "None", "", "-u-m--");
	WriteString(folder + "/big", "EVENT:Description", big.c_str());
	MakeEvent(folder + "/small", "text/x-Agendo", "None", "", "-u-m--");
	WriteString(folder + "/small", "EVENT:Description", "no pins here");
	EXPECT_EQ(RunQuery("EVENT:Description=='*needle*'", folder), (std::set<std::string>{"big"}));
	// The whole value given as a literal finds nothing, even though the file holds the same text.
	// Large values are reached with a pattern, as above.
	EXPECT_EQ(RunQuery(("EVENT:Description==" + big).c_str(), folder), std::set<std::string>{});
	EXPECT_EQ(RunQuery("EVENT:Description=='no pins here'", folder), (std::set<std::string>{"small"}));
}

TEST(Index, HostileValuesAreOnlyData)
{
	MakeEventIndexes();
	std::string folder = MakeFolder("hostile");
	// The text holds a quote and SQL. If it were pasted into a statement, it could change the
	// statement or match other files.
	const char* value = "x') OR 1=1; DROP TABLE files; --";
	MakeEvent(folder + "/ev", "text/x-Agendo", value, "", "");
	MakeEvent(folder + "/other", "text/x-Agendo", "None", "", "");
	// Double quotes surround the value because it contains a single quote.
	std::string predicate = std::string("EVENT:Alarm==\"") + value + "\"";
	EXPECT_EQ(RunQuery(predicate.c_str(), folder), (std::set<std::string>{"ev"}));
	EXPECT_EQ(RunQuery("EVENT:Alarm=='*'' OR 1=1 --'", folder).size(), 0u);
	// Both files are still found, so the table that the value speaks of was not touched.
	EXPECT_EQ(RunQuery("EVENT:Alarm=*", folder), (std::set<std::string>{"ev", "other"}));
}

// An attribute written through a link lands on the link's target, and the
// index records it there at once.
TEST(Index, AttributesWrittenThroughALinkAreIndexedOnTheTarget)
{
	MakeEventIndexes();
	std::string folder = MakeFolder("linked");
	MakeEvent(folder + "/target", "text/x-Agendo", "None", "", "");
	ASSERT_EQ(symlink("target", (folder + "/link").c_str()), 0);
	// The second link points to the first, so a write through it must follow two steps to the
	// file.
	ASSERT_EQ(symlink("link", (folder + "/link-of-link").c_str()), 0);
	WriteString(folder + "/link", "EVENT:Alarm", "PT5M");
	EXPECT_EQ(RunQuery("EVENT:Alarm=='PT5M'", folder), (std::set<std::string>{"target"}));
	WriteString(folder + "/link-of-link", "EVENT:Alarm", "PT1H");
	EXPECT_EQ(RunQuery("EVENT:Alarm=='PT1H'", folder), (std::set<std::string>{"target"}));
	// The new value replaces the old one in the index, which would otherwise list the target under
	// both.
	EXPECT_EQ(RunQuery("EVENT:Alarm=='PT5M'", folder), std::set<std::string>{});
	BNode node((folder + "/link").c_str());
	// Removal through the link must also reach the target and its index record.
	ASSERT_EQ(node.RemoveAttr("EVENT:Alarm"), B_OK);
	EXPECT_EQ(RunQuery("EVENT:Alarm=*", folder), std::set<std::string>{});
}

// A file whose attribute is a forged store reference is skipped; the query
// goes on with the others.
TEST(Index, QuerySkipsAFileWithAForgedStoreReference)
{
	MakeEventIndexes();
	std::string folder = MakeFolder("forged");
	MakeEvent(folder + "/good", "text/x-Agendo", "PT5M", "", "");
	MakeEvent(folder + "/forged", "text/x-Agendo", "PT5M", "", "");
	MakeEvent(folder + "/after", "text/x-Agendo", "PT5M", "", "");
	// type 'CSTR', the marker, a size of 2^64-1 and some hash.
	std::string raw = std::string("CSTR") + std::string("\0AGSTOR\1", 8)
		+ std::string(8, '\xff') + std::string(32, '\x5a');
	// The direct call goes past the layer, so the index still lists this file with PT5M. The query
	// therefore comes to it and has to read the forged value.
	ASSERT_EQ(setxattr((folder + "/forged").c_str(), "user.EVENT:Alarm", raw.data(), raw.size(), 0),
		0);
	// Starting with an error shows that the query itself reported success, despite the file it had
	// to skip.
	status_t status = B_ERROR;
	EXPECT_EQ(RunQuery("EVENT:Alarm=='PT5M'", folder, &status),
		(std::set<std::string>{"good", "after"}));
	EXPECT_EQ(status, B_OK);
	EXPECT_EQ(RunQuery("EVENT:Alarm=*", folder), (std::set<std::string>{"good", "after"}));
}

TEST(Index, LiveQueryReportsEntriesThatStartAndStopMatching)
{
	MakeEventIndexes();
	std::string folder = MakeFolder("live");
	MakeEvent(folder + "/stays", "text/x-Agendo", "None", "", "");
	MakeEvent(folder + "/leaves", "text/x-Agendo", "None", "", "");
	std::unique_ptr<QueryNode> tree;
	ASSERT_EQ(QueryParser::Parse("((EVENT:Alarm=None)&&(BEOS:TYPE=='text/x-Agendo'))", &tree),
		B_OK);
	// The paths that match at the start are given to the watcher, which reports only differences
	// from them. Without them, "stays" could be reported as new.
	std::set<std::string> matching{folder + "/stays", folder + "/leaves"};
	std::vector<std::pair<int32, std::string>> reports;
	std::mutex lock;
	int64 id = LiveQueryWatcher::Add(BootDevice(), std::move(tree), matching,
		[&](int32 opcode, const std::string& path) {
			// The callback may run on the watcher's thread, so the list is shared under this lock.
			std::lock_guard<std::mutex> guard(lock);
			// The slash after the folder's name keeps out neighbours whose names merely begin the
			// same way.
			if (path.compare(0, folder.size() + 1, folder + "/") == 0)
				reports.emplace_back(opcode, path);
		});
	using Reports = std::set<std::pair<int32, std::string>>;
	// CheckNow runs before the lock is taken. A callback made during it takes the same mutex,
	// which cannot be locked twice by one thread. The result is a set, as the order of reports
	// does not matter, and the list is emptied for the next step.
	auto take = [&] {
		LiveQueryWatcher::CheckNow();
		std::lock_guard<std::mutex> guard(lock);
		Reports got(reports.begin(), reports.end());
		reports.clear();
		return got;
	};
	WriteString(folder + "/leaves", "EVENT:Alarm", "PT5M");
	MakeEvent(folder + "/arrives", "text/x-Agendo", "None", "", "");
	EXPECT_EQ(take(), (Reports{
		{B_ENTRY_REMOVED, folder + "/leaves"}, {B_ENTRY_CREATED, folder + "/arrives"}}));

	// A folder renamed through the layer takes its matching file along.
	std::string sub = folder + "/sub";
	ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
	MakeEvent(sub + "/inside", "text/x-Agendo", "None", "", "");
	EXPECT_EQ(take(), (Reports{{B_ENTRY_CREATED, sub + "/inside"}}));
	BEntry entry(sub.c_str());
	ASSERT_EQ(entry.Rename("renamed"), B_OK);
	// A rename is reported as a removal at the old path and a creation at the new one, also for a
	// file that only moved along with its folder.
	EXPECT_EQ(take(), (Reports{{B_ENTRY_REMOVED, sub + "/inside"},
		{B_ENTRY_CREATED, folder + "/renamed/inside"}}));

	// Another program's change through the layer (a program of its own: a
	// fork of this process, which runs the watcher's thread, could inherit
	// a lock that thread holds).
	std::string addattr = testenv::BinDir() + "/addattr";
	std::string target = folder + "/stays";
	char* argv[] = {addattr.data(), const_cast<char*>("EVENT:Alarm"), const_cast<char*>("Rule"),
		target.data(), nullptr};
	pid_t child = -1;
	// The program is given by full path. Its changes reach this process only through the shared
	// index, which CheckNow has to look at again.
	ASSERT_EQ(posix_spawn(&child, addattr.c_str(), nullptr, nullptr, argv, environ), 0);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	// The value went from None to Rule, so the file no longer matches although its path is the
	// same.
	EXPECT_EQ(take(), (Reports{{B_ENTRY_REMOVED, folder + "/stays"}}));
	// The callback refers to local variables of this test, so the watch must end before they do.
	LiveQueryWatcher::Remove(id);
}

// #pragma mark - tools

namespace {

// The exit value is the program's own code, 127 when it could not be started, or -1 when it did
// not exit normally.
struct ToolResult {
	int exit;
	std::string out;
	std::string err;
};

ToolResult RunTool(const std::string& tool, const std::vector<std::string>& args)
{
	// Plain names are looked for among the built tools. A full path, as used for chattr, is taken
	// as it is.
	std::string path = tool[0] == '/' ? tool : testenv::BinDir() + "/" + tool;
	// Both files are written anew by each call, so they are read into the result before returning.
	std::string outFile = testenv::Root() + "/tool.out";
	std::string errFile = testenv::Root() + "/tool.err";
	pid_t pid = fork();
	if (pid == 0) {
		freopen(outFile.c_str(), "w", stdout);
		freopen(errFile.c_str(), "w", stderr);
		std::vector<char*> argv;
		argv.push_back(const_cast<char*>(path.c_str()));
		for (const std::string& a : args)
			argv.push_back(const_cast<char*>(a.c_str()));
		argv.push_back(nullptr);
		execv(path.c_str(), argv.data());
		// Reached only when execv failed. _exit leaves without running the exit handlers or
		// writing out the buffers copied from the parent.
		_exit(127);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testenv::ReadFile(outFile),
		testenv::ReadFile(errFile)};
}

} // namespace

TEST(IndexTools, MkindexLsindexQueryReindex)
{
	struct stat st;
	if (stat((testenv::BinDir() + "/query").c_str(), &st) != 0)
		GTEST_SKIP() << "tools not built";
	std::string folder = MakeFolder("tools");
	// The space in the name checks that the tools pass paths on whole.
	CreateOutside(folder + "/a b");
	SetStringOutside(folder + "/a b", "TEST:Tool", "hit");

	EXPECT_EQ(RunTool("mkindex", {"TEST:Tool"}).exit, 0);
	EXPECT_EQ(RunTool("mkindex", {"-t", "int32", "TEST:ToolCount"}).exit, 0);
	ToolResult again = RunTool("mkindex", {"TEST:Tool"});
	// The tools exit with 1 when the work was refused or failed, and with 2 when the arguments
	// were wrong, as in the calls that follow.
	EXPECT_EQ(again.exit, 1);
	EXPECT_NE(again.err.find("TEST:Tool"), std::string::npos);
	EXPECT_EQ(RunTool("mkindex", {"-t", "bogus", "X"}).exit, 2);
	EXPECT_EQ(RunTool("mkindex", {}).exit, 2);
	EXPECT_EQ(RunTool("mkindex", {"--help"}).exit, 0);

	ToolResult list = RunTool("lsindex", {});
	EXPECT_EQ(list.exit, 0);
	// The line break is part of the search, since the name alone would also be found inside
	// TEST:ToolCount.
	EXPECT_NE(list.out.find("TEST:Tool\n"), std::string::npos);
	EXPECT_NE(list.out.find("BEOS:TYPE\n"), std::string::npos);

	// The first fill of the tool's index found the file made outside.
	ToolResult found = RunTool("query", {"TEST:Tool==hit"});
	EXPECT_EQ(found.exit, 0);
	EXPECT_EQ(found.out, folder + "/a b\n");

	CreateOutside(folder + "/later");
	SetStringOutside(folder + "/later", "TEST:Tool", "hit");
	// The later file was made outside, so the index does not know it until the folder is
	// reindexed.
	EXPECT_EQ(RunTool("query", {"TEST:Tool==hit"}).out, folder + "/a b\n");
	EXPECT_EQ(RunTool("reindex", {folder}).exit, 0);
	// The exact text also fixes the order of the paths: "a b" before "later".
	EXPECT_EQ(RunTool("query", {"TEST:Tool==hit"}).out, folder + "/a b\n" + folder + "/later\n");
	EXPECT_EQ(RunTool("query", {"-a", "TEST:Tool==hit"}).out,
		folder + "/a b\n" + folder + "/later\n");
	ToolResult longList = RunTool("lsindex", {"-l"});
	EXPECT_EQ(longList.exit, 0);
	EXPECT_NE(longList.out.find("int32"), std::string::npos);
	EXPECT_NE(longList.out.find("TEST:ToolCount"), std::string::npos);
	// This process sees what the other program recorded.
	EXPECT_EQ(RunQuery("TEST:Tool==hit", folder), (std::set<std::string>{"a b", "later"}));

	// The quote is never closed, so the predicate cannot be read.
	ToolResult bad = RunTool("query", {"TEST:Tool=='open"});
	EXPECT_EQ(bad.exit, 1);
	EXPECT_FALSE(bad.err.empty());
	EXPECT_EQ(RunTool("query", {}).exit, 2);
	// A missing index is an error in the tool, so a mistyped attribute does not look like a search
	// without hits.
	ToolResult unindexed = RunTool("query", {"TEST:NoSuchIndex==x"});
	EXPECT_EQ(unindexed.exit, 1);
	EXPECT_NE(unindexed.err.find("no index"), std::string::npos);
	EXPECT_EQ(RunTool("reindex", {folder + "/missing"}).exit, 1);
	EXPECT_EQ(RunTool("reindex", {}).exit, 2);
	EXPECT_EQ(RunTool("lsindex", {"--help"}).exit, 0);
}

TEST(Index, DamagedDatabaseIsSetAsideAndRebuiltByReindex)
{
	dev_t device = BootDevice();
	// The database must not be in use while it is overwritten, or the open connection would work
	// on changed pages.
	VolumeIndex::CloseAll();
	std::string database = VolumeIndex::DatabasePath(device);
	ASSERT_FALSE(database.empty());
	ASSERT_TRUE(testenv::WriteFile(database, std::string(8192, 'x')));
	// SQLite keeps recent changes in these side files. Left behind, they would belong to a
	// database that no longer exists.
	unlink((database + "-wal").c_str());
	unlink((database + "-shm").c_str());

	// The first use opens the damaged file. It must succeed with a new database rather than fail
	// for good.
	MakeEventIndexes();
	std::string folder = MakeFolder("damaged");
	MakeEvent(folder + "/ev", "text/x-Agendo", "Rule", "", "");
	EXPECT_EQ(RunQuery("((EVENT:Alarm=Rule)&&(BEOS:TYPE=='text/x-Agendo'))", folder),
		(std::set<std::string>{"ev"}));
	struct stat st;
	// The bad file is kept under another name, and the new one may be read and written by its
	// owner only.
	EXPECT_EQ(stat((database + ".damaged").c_str(), &st), 0);
	ASSERT_EQ(stat(database.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The indexes the user made come back when a damaged database is made anew.
TEST(Index, DamagedDatabaseKeepsTheIndexesTheUserMade)
{
	dev_t device = BootDevice();
	std::string folder = MakeFolder("definitions");
	CreateOutside(folder + "/tagged");
	SetStringOutside(folder + "/tagged", "TEST:Kept", "yes");
	ASSERT_EQ(fs_create_index(device, "TEST:Kept", B_STRING_TYPE, 0), B_OK);
	// The space and the line break check that names come back whole, however the definitions are
	// kept.
	ASSERT_EQ(fs_create_index(device, "TEST:Kept Name\nwith a break", B_STRING_TYPE, 0), B_OK);
	ASSERT_EQ(fs_create_index(device, "TEST:KeptNumber", B_INT32_TYPE, 0), B_OK);
	ASSERT_EQ(fs_create_index(device, "TEST:Dropped", B_STRING_TYPE, 0), B_OK);
	// A removed index must stay removed: restoring it would bring back something the user had
	// dropped.
	ASSERT_EQ(fs_remove_index(device, "TEST:Dropped"), B_OK);

	VolumeIndex::CloseAll();
	std::string database = VolumeIndex::DatabasePath(device);
	ASSERT_TRUE(testenv::WriteFile(database, std::string(8192, 'x')));
	unlink((database + "-wal").c_str());
	unlink((database + "-shm").c_str());

	// Another program opens it first and says what happened.
	ToolResult list = RunTool("lsindex", {"-l"});
	EXPECT_EQ(list.exit, 0);
	EXPECT_NE(list.err.find("damaged"), std::string::npos) << list.err;
	// The break inside the name is printed as a backslash and an n, so each index still takes one
	// line.
	EXPECT_NE(list.out.find("TEST:Kept Name\\nwith a break\n"), std::string::npos) << list.out;
	EXPECT_NE(list.out.find("TEST:KeptNumber"), std::string::npos) << list.out;
	EXPECT_EQ(list.out.find("TEST:Dropped"), std::string::npos) << list.out;
	index_info info;
	// The type must come back along with the name, or number comparisons would no longer work.
	ASSERT_EQ(fs_stat_index(device, "TEST:KeptNumber", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_INT32_TYPE));
	// Restored indexes are filled again from the files (the fill the tool
	// started goes on in the next program that opens the index).
	ASSERT_EQ(fs_wait_for_index_fill(device), B_OK);
	EXPECT_EQ(RunQuery("TEST:Kept==yes", folder),
		(std::set<std::string>{"tagged"}));
}

TEST(Index, TwoProgramsWriteAtOnce)
{
	MakeEventIndexes();
	std::string folder = MakeFolder("together");
	const int kEach = 150;
	// The parent has its index open already; the child must open its own.
	RunQuery("EVENT:Alarm=*", folder);
	// Failures are counted and returned, since a failed expectation in the child would not reach
	// the parent's result. The child turns its count into an exit code.
	auto make = [&](const char* prefix) {
		int failures = 0;
		for (int i = 0; i < kEach; i++) {
			std::string path = folder + "/" + prefix + std::to_string(i);
			// Each round creates a file and writes its type and its alarm, so the two programs
			// meet at the index many times.
			BFile file(path.c_str(), B_CREATE_FILE | B_READ_WRITE);
			BString alarm("PT5M");
			if (file.InitCheck() != B_OK || BNodeInfo(&file).SetType("text/x-Agendo") != B_OK
				|| file.WriteAttrString("EVENT:Alarm", &alarm) != B_OK)
				failures++;
		}
		return failures;
	};
	pid_t child = fork();
	ASSERT_GE(child, 0);
	// The child leaves here at once. If it went on, it would run the rest of the test a second
	// time.
	if (child == 0)
		_exit(make("child") == 0 ? 0 : 1);
	EXPECT_EQ(make("parent"), 0);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
	std::set<std::string> found =
		RunQuery("((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Agendo'))", folder);
	// Both programs made 150 files each, so 300 must be found. A write lost because the other
	// program held the database would lower the count.
	EXPECT_EQ(found.size(), size_t(2 * kEach));
	EXPECT_EQ(found.count("child0") + found.count("parent0"), 2u);
}

TEST(Index, StorageCallsSucceedWhenTheIndexCannotOpen)
{
	dev_t device = BootDevice();
	MakeEventIndexes();
	// The index is made and then closed, so the calls below have to open it and meet the obstacle.
	VolumeIndex::CloseAll();
	std::string database = VolumeIndex::DatabasePath(device);
	std::string aside = database + ".aside";
	ASSERT_EQ(rename(database.c_str(), aside.c_str()), 0);
	unlink((database + "-wal").c_str());
	unlink((database + "-shm").c_str());
	// A folder where the database should be: SQLite cannot open it.
	ASSERT_EQ(mkdir(database.c_str(), 0700), 0);

	std::string folder = MakeFolder("no_index");
	BFile file((folder + "/ev").c_str(), B_CREATE_FILE | B_READ_WRITE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BString value("Rule");
	// Files and attributes are what counts and the index is secondary: each storage call must
	// succeed on its own work even if its record is lost.
	EXPECT_EQ(file.WriteAttrString("EVENT:Alarm", &value), B_OK);
	EXPECT_EQ(BNodeInfo(&file).SetType("text/x-Agendo"), B_OK);
	EXPECT_EQ(file.RemoveAttr("EVENT:Alarm"), B_OK);
	BEntry entry((folder + "/ev").c_str());
	EXPECT_EQ(entry.Rename("moved"), B_OK);
	EXPECT_EQ(entry.Remove(), B_OK);
	status_t status;
	RunQuery("EVENT:Alarm=*", folder, &status);
	// A query has nothing but the index to answer from, so here the failure has to be reported.
	EXPECT_NE(status, B_OK);

	ASSERT_EQ(rmdir(database.c_str()), 0);
	ASSERT_EQ(rename(aside.c_str(), database.c_str()), 0);
	// The failed state is dropped, so the next query opens the database that was put back.
	VolumeIndex::CloseAll();
	RunQuery("EVENT:Alarm=*", folder, &status);
	EXPECT_EQ(status, B_OK);
}

// An index that cannot be written: the storage calls still succeed, but the
// tools say so on standard error and exit 1, and reindex fails.
TEST(IndexTools, AnIndexThatCannotBeWrittenIsReported)
{
	dev_t device = BootDevice();
	MakeEventIndexes();
	std::string folder = MakeFolder("readonly");
	MakeEvent(folder + "/ev", "text/x-Agendo", "None", "", "");
	VolumeIndex::CloseAll();
	std::string database = VolumeIndex::DatabasePath(device);
	// SQLite may write to any of these three, so each one that exists is closed to writing.
	std::vector<std::string> files = {database, database + "-wal", database + "-shm"};
	// Permission bits do not stop root, so the immutable flag is used for root and a read-only
	// mode for other users.
	bool immutable = geteuid() == 0;
	for (const std::string& file : files) {
		struct stat st;
		if (stat(file.c_str(), &st) != 0)
			continue;
		if (immutable) {
			ToolResult chattr = RunTool("/usr/bin/chattr", {"+i", file});
			if (chattr.exit != 0)
				GTEST_SKIP() << "root cannot be kept from writing the index here: " << chattr.err;
		} else {
			chmod(file.c_str(), 0400);
		}
	}
	auto restore = [&] {
		for (const std::string& file : files) {
			if (immutable)
				RunTool("/usr/bin/chattr", {"-i", file});
			else
				chmod(file.c_str(), 0600);
		}
		VolumeIndex::CloseAll();
	};

	ToolResult add = RunTool("addattr", {"EVENT:Alarm", "PT5M", folder + "/ev"});
	ToolResult reindex = RunTool("reindex", {folder});
	// Access is given back before the first check, so that a failed one cannot leave the files
	// locked.
	restore();
	EXPECT_EQ(add.exit, 1);
	EXPECT_NE(add.err.find("index could not be updated"), std::string::npos) << add.err;
	// The attribute itself was written.
	BNode node((folder + "/ev").c_str());
	BString alarm;
	// The exit code of 1 is about the index alone, as the attribute holds the new value.
	EXPECT_EQ(node.ReadAttrString("EVENT:Alarm", &alarm), B_OK);
	EXPECT_STREQ(alarm.String(), "PT5M");
	EXPECT_EQ(reindex.exit, 1) << reindex.err;
	EXPECT_FALSE(reindex.err.empty());
	// Once the index is writable again a reindex mends it.
	EXPECT_EQ(RunTool("reindex", {folder}).exit, 0);
	EXPECT_EQ(RunQuery("EVENT:Alarm=='PT5M'", folder), (std::set<std::string>{"ev"}));
}

TEST(IndexTools, ReindexCountsFilesAndReportsWhatItSkipped)
{
	std::string folder = MakeFolder("counted");
	for (const char* name : {"a", "b", "sub/c", "sub/deeper/d"})
		ASSERT_TRUE(testenv::WriteFile(folder + "/" + name, ""));
	ToolResult counted = RunTool("reindex", {"-v", folder});
	EXPECT_EQ(counted.exit, 0);
	// Files are counted at every depth, and the two folders among them are not.
	EXPECT_EQ(counted.out, folder + ": 4 files\n");
	// A path that looks like an option comes after "--".
	ASSERT_TRUE(testenv::WriteFile(folder + "/-v", ""));
	// After "--" the name is a path. Before it, the same text is the option that prints the count.
	ToolResult dashed = RunTool("reindex", {"-v", "--", folder + "/-v"});
	EXPECT_EQ(dashed.out, folder + "/-v: 1 files\n");

	// mkindex takes "--" before a name that starts with "-"; lsindex and
	// query print names and paths with line breaks escaped.
	EXPECT_EQ(RunTool("mkindex", {"-starts-with-dash"}).exit, 2);
	EXPECT_EQ(RunTool("mkindex", {"--", "-starts-with-dash"}).exit, 0);
	// A line break is put in front so that the name is also found when it is on the first line,
	// and found only at the start of a line.
	EXPECT_NE(("\n" + RunTool("lsindex", {}).out).find("\n-starts-with-dash\n"), std::string::npos);
	std::string broken = folder + "/line\nbreak";
	ASSERT_TRUE(testenv::WriteFile(broken, ""));
	SetStringOutside(broken, "TEST:Broken", "x");
	ASSERT_EQ(RunTool("mkindex", {"TEST:Broken"}).exit, 0);
	ToolResult found = RunTool("query", {"TEST:Broken==x"});
	EXPECT_EQ(found.out, folder + "/line\\nbreak\n");

	// The remaining part needs a folder that cannot be read, and permission bits do not keep root
	// out.
	if (geteuid() == 0)
		GTEST_SKIP() << "root reads every folder";
	std::string closed = folder + "/closed";
	ASSERT_EQ(mkdir(closed.c_str(), 0), 0);
	ToolResult skipped = RunTool("reindex", {folder});
	// Access is restored before the checks, so that the folder can be removed later.
	chmod(closed.c_str(), 0700);
	// A folder that was skipped is named on standard error but does not make the run a failure.
	EXPECT_EQ(skipped.exit, 0);
	EXPECT_NE(skipped.err.find(closed + ": skipped"), std::string::npos) << skipped.err;
}

// addattr and query read dates the same strict way and name a refused value.
TEST(IndexTools, ImpossibleDatesAreRefusedByName)
{
	std::string folder = MakeFolder("dates");
	std::string file = folder + "/ev";
	ASSERT_TRUE(testenv::WriteFile(file, ""));
	ASSERT_EQ(RunTool("mkindex", {"-t", "time", "TEST:When"}).exit, 0);
	ASSERT_EQ(RunTool("addattr", {"-t", "time", "TEST:When", "2025-03-14 09:30", file}).exit, 0);
	// These are month 13, February 30 with hour 25, a time without a date, hour 24, and February
	// 29 in a year that is not a leap year. None may be shifted to a nearby valid date.
	for (const char* bad : {"2025-13-45", "2025-02-30 25:99", "24:00", "2025-01-10 24:00",
			 "2025-02-29"}) {
		ToolResult add = RunTool("addattr", {"-t", "time", "TEST:When", bad, file});
		EXPECT_NE(add.exit, 0) << bad;
		EXPECT_NE(add.err.find(std::string("\"") + bad + "\""), std::string::npos)
			<< bad << ": " << add.err;
		ToolResult query = RunTool("query", {std::string("TEST:When<'") + bad + "'"});
		EXPECT_EQ(query.exit, 1) << bad;
		// The refused text is repeated in quotes, so the user can see which value was meant.
		EXPECT_NE(query.err.find(std::string("\"") + bad + "\" is not a time"), std::string::npos)
			<< bad << ": " << query.err;
	}
	// The value first written is still there, and a good date finds it.
	ToolResult found = RunTool("query", {"TEST:When<'2025-03-15'"});
	EXPECT_EQ(found.exit, 0) << found.err;
	EXPECT_EQ(found.out, file + "\n");
	// The limit is one second before the stored 09:30:00, so the seconds of a date must count.
	EXPECT_EQ(RunTool("query", {"TEST:When<'2025-03-14 09:29:59'"}).out, "");
}

// reindex --collect-store removes the store files no file names any more,
// once they are an hour old, and keeps every one a file still names.
TEST(IndexTools, ReindexCollectsUnreferencedStoreFiles)
{
	std::string folder = MakeFolder("collected");
	std::string file = folder + "/ev";
	ASSERT_TRUE(testenv::WriteFile(file, ""));
	// At 30000 bytes both values go to the store, where each gets a file of its own because their
	// contents differ.
	std::string dropped(30000, 'd');
	std::string kept(30000, 'k');
	BNode node(file.c_str());
	ASSERT_GT(node.WriteAttr("gone", B_RAW_TYPE, 0, dropped.data(), dropped.size()), 0);
	ASSERT_GT(node.WriteAttr("kept", B_RAW_TYPE, 0, kept.data(), kept.size()), 0);
	// Removing the attribute leaves its store file behind, and that is what the collection has to
	// find.
	ASSERT_EQ(node.RemoveAttr("gone"), B_OK);
	// A store file is named by the SHA-256 of its value in hex and lies in a folder named by the
	// first two digits, so its path follows from the value.
	auto stored = [](const std::string& value) {
		std::string hex = AttrStore::Hex(AttrStore::Sha256(value));
		return AttrStore::Folder() + "/" + hex.substr(0, 2) + "/" + hex;
	};
	// Young store files stay: a writer may not have named its file yet.
	ToolResult young = RunTool("reindex", {"--collect-store", folder});
	EXPECT_EQ(young.exit, 0) << young.err;
	struct stat st;
	EXPECT_EQ(stat(stored(dropped).c_str(), &st), 0);
	// Two hours is past the limit of one. Both files are made equally old, so only the reference
	// from the file can decide which of them stays.
	struct timespec old[2] = {{real_time_clock() - 7200, 0}, {real_time_clock() - 7200, 0}};
	ASSERT_EQ(utimensat(AT_FDCWD, stored(dropped).c_str(), old, 0), 0);
	ASSERT_EQ(utimensat(AT_FDCWD, stored(kept).c_str(), old, 0), 0);
	ToolResult collected = RunTool("reindex", {"-v", "--collect-store", folder});
	EXPECT_EQ(collected.exit, 0) << collected.err;
	// Exactly one file goes, the one whose attribute was removed.
	EXPECT_NE(collected.out.find("store: 1 files removed"), std::string::npos) << collected.out;
	EXPECT_NE(stat(stored(dropped).c_str(), &st), 0);
	EXPECT_EQ(stat(stored(kept).c_str(), &st), 0);
	std::string back(kept.size(), '\0');
	// The file's presence alone would not prove that its value can still be read, so the bytes are
	// compared as well.
	EXPECT_EQ(node.ReadAttr("kept", B_RAW_TYPE, 0, back.data(), back.size()), ssize_t(kept.size()));
	EXPECT_EQ(back, kept);
}

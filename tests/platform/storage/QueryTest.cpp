// Queries on a fixture of event files made through the storage kit: every
// predicate the programs run returns exactly the files it should, and files
// changed behind the layer's back are never returned while they do not match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "BEntry.h"
#include "BNode.h"
#include "BQuery.h"
#include "BString.h"
#include "BVolume.h"
#include "QueryParser.h"
#include "QueryTestSupport.h"
#include "TestEnvironment.h"
#include "entry_ref.h"
#include "fs_index.h"

using namespace querytest;

namespace {

// Runs queries on real files and compares the names found with sets written by hand. One fixture
// makes its files once and shares them between tests that leave them alone; the other sets up its
// folder for each test and then changes files, either with plain system calls or through the
// layer. The second group pins down the contract: a file that no longer matches drops out at once,
// while a new match made outside appears after a reindex or a write through the layer.
const char* const kEvent = "text/x-Agendo";

// An empty field means that the file lacks the attribute: no_alarm is expected under
// !(EVENT:Alarm=*). The near misses are deliberate: nonesuch must not pass for None, oopsy must
// not pass for oops in any letter case, and plain_note and untyped test the type condition.
const EventFile kFixture[] = {
	{"rule_ev", kEvent, "Rule", "wait", "-U-m--"},
	{"idle_ev", kEvent, "None", "idle", "-u-m--"},
	{"caps_none", kEvent, "NONE", "idle", "-u-M--"},
	{"mixed_none", kEvent, "nOnE", "", "-u-m--"},
	{"alarm_15", kEvent, "PT15M", "OOPS", "-U-M--"},
	{"oops_lower", kEvent, "PT5M", "oops", "-u-m--"},
	{"oops_mixed", kEvent, "PT1H", "OoPs", "-u-m--"},
	{"nonesuch", kEvent, "Nonesuch", "next", "-u-m--"},
	{"no_alarm", kEvent, "", "", "-u-m--"},
	{"oopsy", kEvent, "PT5M", "OOPSY", "xx"},
	{"plain_note", "text/plain", "PT5M", "OOPS", "-U-M--"},
	{"untyped", "", "None", "", "-u-M--"},
};

struct PredicateCase {
	const char* label;
	const char* predicate;
	std::set<std::string> expected;
};

// Strings compare by byte value, so EVENT:Alarm<'O' takes None, NONE and Nonesuch but not nOnE, as
// small letters sort after capitals. For the same reason PT15M is below PT5M: 1 sorts before 5. In
// not_type the file untyped is left out, since a negated comparison is false where the attribute
// is missing. A predicate that no index can narrow, such as unindexed_alone, succeeds with an
// empty result, and one unindexed side of an || is enough for that.
const PredicateCase kPredicates[] = {
	{"Ev_Rule", "((EVENT:Alarm=Rule)&&(BEOS:TYPE=='text/x-Agendo'))", {"rule_ev"}},
	{"Ev_Aktiv", "((EVENT:Alarm!='[nN][oO][nN][eE]')&&(BEOS:TYPE=='text/x-Agendo'))",
		{"rule_ev", "alarm_15", "oops_lower", "oops_mixed", "nonesuch", "oopsy"}},
	{"Ev_Idle", "((EVENT:Alarm=None)&&(BEOS:TYPE=='text/x-Agendo'))", {"idle_ev"}},
	{"Ev_Warn", "((EVENT:Warn=='[oO][oO][pP][sS]')&&(BEOS:TYPE=='text/x-Agendo'))",
		{"alarm_15", "oops_lower", "oops_mixed"}},
	{"Ev_Url", "EVENT:Extd=='-U*'", {"rule_ev", "alarm_15", "plain_note"}},
	{"Ev_Mail", "EVENT:Extd=='*M*'", {"caps_none", "alarm_15", "plain_note", "untyped"}},
	{"alarm_scan", "((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Agendo'))",
		{"rule_ev", "idle_ev", "caps_none", "mixed_none", "alarm_15", "oops_lower",
			"oops_mixed", "nonesuch", "oopsy"}},
	{"missed_count", "((EVENT:Warn=*)&&(BEOS:TYPE=='text/x-Agendo'))",
		{"rule_ev", "idle_ev", "caps_none", "alarm_15", "oops_lower", "oops_mixed", "nonesuch",
			"oopsy"}},
	{"overview", "EVENT:Alarm=*",
		{"rule_ev", "idle_ev", "caps_none", "mixed_none", "alarm_15", "oops_lower",
			"oops_mixed", "nonesuch", "oopsy", "plain_note", "untyped"}},
	{"group_menu", "((EVENT:Extd=='*--*')&&(BEOS:TYPE=='text/x-Agendo'))",
		{"rule_ev", "idle_ev", "caps_none", "mixed_none", "alarm_15", "oops_lower",
			"oops_mixed", "nonesuch", "no_alarm"}},
	// The rest of the language.
	{"exact_OOPS_double_quotes", "EVENT:Warn==\"OOPS\"", {"alarm_15", "plain_note"}},
	{"or", "(EVENT:Alarm==Rule)||(EVENT:Warn==oops)", {"rule_ev", "oops_lower"}},
	{"not_type", "!(BEOS:TYPE=='text/x-Agendo')&&EVENT:Alarm=*", {"plain_note"}},
	{"question_mark", "EVENT:Alarm=='PT?M'", {"oops_lower", "oopsy", "plain_note"}},
	{"range_class", "EVENT:Alarm=='PT[0-9][0-9]M'", {"alarm_15"}},
	{"negated_class", "EVENT:Warn=='[^o]oPs'", {"oops_mixed"}},
	{"negated_class_bang", "EVENT:Warn=='[!O]ops'", {"oops_lower"}},
	{"string_order", "EVENT:Alarm<'O'&&BEOS:TYPE=='text/x-Agendo'",
		{"idle_ev", "caps_none", "nonesuch"}},
	{"string_order_ge", "EVENT:Alarm>=PT5M&&BEOS:TYPE=='text/x-Agendo'",
		{"rule_ev", "oops_lower", "oopsy", "mixed_none"}},
	{"name", "name=='*_none'", {"caps_none", "mixed_none"}},
	{"name_exact", "name==untyped", {"untyped"}},
	{"blanks", "  ( EVENT:Alarm == Rule )  &&  BEOS:TYPE == 'text/x-Agendo' ", {"rule_ev"}},
	{"escaped_star_is_literal", "EVENT:Extd=='\\*--*'", {}},
	{"absent", "BEOS:TYPE=='text/x-Agendo'&&!(EVENT:Alarm=*)", {"no_alarm"}},
	// Only indexed attributes narrow a query; others are checked on the files.
	{"unindexed_alone", "EVENT:Summary=*", {}},
	{"unindexed_in_or", "(EVENT:Alarm==Rule)||(EVENT:Summary=*)", {}},
	{"unindexed_in_and", "(EVENT:Alarm==Rule)&&!(EVENT:Summary=*)", {"rule_ev"}},
};

class QueryFixture : public testing::Test {
protected:
	// Runs once for the whole suite, so its tests must leave these files unchanged. The indexes
	// are made first and exist by the time the attributes are written.
	static void SetUpTestSuite()
	{
		MakeEventIndexes();
		sFolder = MakeFolder("events");
		MakeEvents(sFolder, kFixture);
	}

	static std::string sFolder;
};

std::string QueryFixture::sFolder;

} // namespace

TEST_F(QueryFixture, EveryPredicateReturnsExactlyItsFiles)
{
	for (const PredicateCase& c : kPredicates) {
		status_t status;
		std::set<std::string> found = RunQuery(c.predicate, sFolder, &status);
		// The status is checked apart from the names, because several cases expect an empty set
		// and a failed query could pass for one.
		EXPECT_EQ(status, B_OK) << c.label;
		EXPECT_EQ(found, c.expected) << c.label << ": " << c.predicate;
	}
}

TEST_F(QueryFixture, ResultsWalkRewindAndCount)
{
	BVolume volume(BootDevice());
	BQuery query;
	ASSERT_EQ(query.SetVolume(&volume), B_OK);
	ASSERT_EQ(query.SetPredicate("((EVENT:Alarm=None)&&(BEOS:TYPE=='text/x-Agendo'))"), B_OK);
	ASSERT_EQ(query.Fetch(), B_OK);
	// After a successful fetch the query is fixed: neither a new predicate nor a second fetch is
	// accepted until Clear.
	EXPECT_EQ(query.SetPredicate("EVENT:Alarm=*"), B_NOT_ALLOWED);
	EXPECT_EQ(query.Fetch(), B_NOT_ALLOWED);
	// The count is not limited to the fixture's folder, so idle_ev must be the sole match on the
	// volume.
	EXPECT_EQ(query.CountEntries(), 1);
	entry_ref ref;
	ASSERT_EQ(query.GetNextRef(&ref), B_OK);
	EXPECT_STREQ(ref.name, "idle_ev");
	EXPECT_EQ(query.GetNextRef(&ref), B_ENTRY_NOT_FOUND);
	// The walk has just run off its end; Rewind starts it again on the same results, without a new
	// fetch.
	ASSERT_EQ(query.Rewind(), B_OK);
	BEntry entry;
	ASSERT_EQ(query.GetNextEntry(&entry), B_OK);
	EXPECT_EQ(std::string(entry.EntryPath()), sFolder + "/idle_ev");
	BString text;
	ASSERT_EQ(query.GetPredicate(&text), B_OK);
	EXPECT_STREQ(text.String(), "((EVENT:Alarm=None)&&(BEOS:TYPE=='text/x-Agendo'))");
	ASSERT_EQ(query.Clear(), B_OK);
	// Clear puts the query back to its state before the fetch, which is a different error from
	// reaching the end.
	EXPECT_EQ(query.GetNextEntry(&entry), B_NO_INIT);
}

TEST_F(QueryFixture, FetchNeedsVolumeAndPredicate)
{
	BVolume volume(BootDevice());
	BQuery noVolume;
	noVolume.SetPredicate("EVENT:Alarm=*");
	// Either half missing gives the same error, and the failed fetch leaves nothing to walk.
	EXPECT_EQ(noVolume.Fetch(), B_NO_INIT);
	BQuery noPredicate;
	noPredicate.SetVolume(&volume);
	EXPECT_EQ(noPredicate.Fetch(), B_NO_INIT);
	BEntry entry;
	EXPECT_EQ(noPredicate.GetNextEntry(&entry), B_NO_INIT);
	// The count reports failure as a negative value, so a caller must not take it for a size.
	EXPECT_LT(noPredicate.CountEntries(), 0);
}

TEST_F(QueryFixture, PushedPredicateIsBuiltInOrder)
{
	BVolume volume(BootDevice());
	BQuery query;
	query.SetVolume(&volume);
	// Operands come before their operator. The first B_EQ joins the attribute and the string into
	// one comparison, the second does the same, and B_AND then joins the two.
	query.PushAttr("EVENT:Alarm");
	// The flag asks for a match in any letter case, which is written out as one class per letter:
	// none becomes [nN][oO][nN][eE].
	query.PushString("none", true);
	query.PushOp(B_EQ);
	query.PushAttr("BEOS:TYPE");
	query.PushString(kEvent);
	query.PushOp(B_EQ);
	query.PushOp(B_AND);
	char buffer[256];
	ASSERT_EQ(query.GetPredicate(buffer, sizeof buffer), B_OK);
	EXPECT_STREQ(buffer,
		"((EVENT:Alarm==\"[nN][oO][nN][eE]\")&&(BEOS:TYPE==\"text/x-Agendo\"))");
	ASSERT_EQ(query.Fetch(), B_OK);
	// idle_ev, caps_none and mixed_none match; a lower bound leaves room for matches elsewhere on
	// the volume.
	EXPECT_EQ(query.CountEntries() >= 3, true);

	BQuery broken;
	broken.SetVolume(&volume);
	broken.PushAttr("EVENT:Alarm");
	// B_AND needs two finished comparisons and finds a lone attribute. The mistake is reported by
	// Fetch.
	broken.PushOp(B_AND);
	EXPECT_EQ(broken.Fetch(), B_BAD_VALUE);
}

namespace {

struct MalformedCase {
	const char* label;
	std::string predicate;
};

// The first cases break the grammar, the later ones its limits. The very deep ones matter because
// a recursive parser without a limit would run out of stack instead of returning an error. The
// predicate is a std::string since these texts are built at run time.
std::vector<MalformedCase> MalformedCases()
{
	return {
		{"empty", ""},
		{"blanks", "   "},
		{"no_operator", "EVENT:Alarm"},
		{"no_value", "EVENT:Alarm=="},
		{"no_attribute", "=='x'"},
		{"open_parenthesis", "(EVENT:Alarm==x"},
		{"extra_parenthesis", "EVENT:Alarm==x)"},
		{"empty_parentheses", "()"},
		{"dangling_and", "EVENT:Alarm==x&&"},
		{"leading_or", "||EVENT:Alarm==x"},
		{"lone_not", "!"},
		{"unterminated_single", "EVENT:Alarm=='None"},
		{"unterminated_double", "EVENT:Alarm==\"None"},
		{"open_class", "EVENT:Alarm=='[nN'"},
		{"open_class_unquoted", "EVENT:Alarm==[nN"},
		{"trailing_backslash", "EVENT:Alarm==None\\"},
		{"two_comparisons", "EVENT:Alarm==a EVENT:Warn==b"},
		{"text_after_quote", "EVENT:Alarm=='a'b"},
		{"single_ampersand", "EVENT:Alarm==a & EVENT:Warn==b"},
		{"quote_in_unquoted", "EVENT:Alarm==a'b"},
		{"deep_parentheses", std::string(100000, '(') + "a==b" + std::string(100000, ')')},
		{"deep_nots", std::string(5000, '!') + "a==b"},
		{"too_long", "a=='" + std::string(70000, 'x') + "'"},
		{"too_many_comparisons",
			[] {
				// One comparison plus 300 more makes 301, with no nesting at all, so it is the
				// number of comparisons that is refused.
				std::string text = "a==b";
				for (int i = 0; i < 300; i++)
					text += "||a==b";
				return text;
			}()},
		{"nesting_just_over_limit", std::string(64, '(') + "a==b" + std::string(64, ')')},
	};
}

} // namespace

TEST_F(QueryFixture, MalformedPredicatesGiveBadValue)
{
	BVolume volume(BootDevice());
	for (const MalformedCase& c : MalformedCases()) {
		std::unique_ptr<QueryNode> tree;
		std::string error;
		// Each text is tried twice, directly for the error message and then through BQuery, where
		// Fetch has to pass on the same status.
		EXPECT_EQ(QueryParser::Parse(c.predicate.c_str(), &tree, &error), B_BAD_VALUE)
			<< c.label;
		EXPECT_FALSE(error.empty()) << c.label;
		BQuery query;
		query.SetVolume(&volume);
		query.SetPredicate(c.predicate.c_str());
		EXPECT_EQ(query.Fetch(), B_BAD_VALUE) << c.label;
	}
	// Just inside the limits is still fine.
	std::unique_ptr<QueryNode> tree;
	// 63 levels are accepted and 64 are refused by the last malformed case, which fixes the limit
	// from both sides.
	std::string nested = std::string(63, '(') + "a==b" + std::string(63, ')');
	EXPECT_EQ(QueryParser::Parse(nested.c_str(), &tree), B_OK);
}

// #pragma mark - changes behind the layer's back

class OutsideChanges : public testing::Test {
protected:
	void SetUp() override
	{
		MakeEventIndexes();
		fFolder = MakeFolder("outside");
	}

	// Idle and Rules ask for different values of the same attribute, so a file changed from None
	// to Rule must leave one result and, once indexed, enter the other.
	std::set<std::string> Idle() { return RunQuery(kIdle, fFolder); }
	std::set<std::string> Rules() { return RunQuery(kRule, fFolder); }

	static constexpr const char* kIdle = "((EVENT:Alarm=None)&&(BEOS:TYPE=='text/x-Agendo'))";
	static constexpr const char* kRule = "((EVENT:Alarm=Rule)&&(BEOS:TYPE=='text/x-Agendo'))";
	std::string fFolder;
};

TEST_F(OutsideChanges, RemovedFileIsNeverReturned)
{
	MakeEvent(fFolder + "/a", kEvent, "None", "idle", "-u-m--");
	MakeEvent(fFolder + "/b", kEvent, "None", "idle", "-u-m--");
	ASSERT_EQ(Idle(), (std::set<std::string>{"a", "b"}));
	// A plain unlink does not pass through the layer, so the query itself has to notice that the
	// recorded file is gone.
	ASSERT_EQ(unlink((fFolder + "/a").c_str()), 0);
	EXPECT_EQ(Idle(), (std::set<std::string>{"b"}));
	// A file of the same name made again outside, without the attributes.
	CreateOutside(fFolder + "/a");
	// The path exists again, so a check for existence alone would bring a back; the attributes
	// have to be read.
	EXPECT_EQ(Idle(), (std::set<std::string>{"b"}));
}

TEST_F(OutsideChanges, RenamedFileIsFoundUnderItsNewNameAfterReindex)
{
	MakeEvent(fFolder + "/old", kEvent, "None", "idle", "-u-m--");
	ASSERT_EQ(rename((fFolder + "/old").c_str(), (fFolder + "/new").c_str()), 0);
	// The old path no longer exists and the new one is not recorded yet, so the file is found
	// under neither name.
	EXPECT_EQ(Idle(), std::set<std::string>{});
	int32 count = 0;
	ASSERT_EQ(fs_reindex(fFolder.c_str(), &count), B_OK);
	EXPECT_GE(count, 1);
	EXPECT_EQ(Idle(), (std::set<std::string>{"new"}));
}

TEST_F(OutsideChanges, ChangedValueStopsMatchingAtOnceAndNewMatchAfterReindex)
{
	MakeEvent(fFolder + "/ev", kEvent, "None", "idle", "-u-m--");
	ASSERT_EQ(Idle(), (std::set<std::string>{"ev"}));
	SetStringOutside(fFolder + "/ev", "EVENT:Alarm", "Rule");
	// The index still lists the file under None, and reading the file rules it out.
	EXPECT_EQ(Idle(), std::set<std::string>{});
	// Nothing is recorded under Rule yet, so the file is not even a candidate, although it would
	// match.
	EXPECT_EQ(Rules(), std::set<std::string>{});
	// Reindexing accepts a single file as well as a folder.
	ASSERT_EQ(fs_reindex((fFolder + "/ev").c_str()), B_OK);
	EXPECT_EQ(Rules(), (std::set<std::string>{"ev"}));
	EXPECT_EQ(Idle(), std::set<std::string>{});
}

TEST_F(OutsideChanges, FileMadeOutsideIsFoundAfterReindexOfItsFolder)
{
	std::string sub = fFolder + "/deeper";
	ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
	CreateOutside(sub + "/made_outside");
	SetStringOutside(sub + "/made_outside", "BEOS:TYPE", kEvent);
	SetStringOutside(sub + "/made_outside", "EVENT:Alarm", "Rule");
	EXPECT_EQ(Rules(), std::set<std::string>{});
	// The reindex starts one level above the file and has to go down into deeper. Found names are
	// relative to the test's folder.
	ASSERT_EQ(fs_reindex(fFolder.c_str()), B_OK);
	EXPECT_EQ(Rules(), (std::set<std::string>{"deeper/made_outside"}));
}

TEST_F(OutsideChanges, FileMadeOutsideIsRecordedWholeAtItsFirstLayerWrite)
{
	CreateOutside(fFolder + "/half");
	SetStringOutside(fFolder + "/half", "BEOS:TYPE", kEvent);
	// The layer sees this one write, yet the match also needs the type that was set outside before
	// it.
	WriteString(fFolder + "/half", "EVENT:Alarm", "Rule");
	EXPECT_EQ(Rules(), (std::set<std::string>{"half"}));
}

TEST_F(OutsideChanges, AttributeRemovedOutsideIsNotReturned)
{
	MakeEvent(fFolder + "/ev", kEvent, "None", "idle", "-u-m--");
	// Attributes are kept as extended attributes in the user namespace of Linux, hence the prefix
	// when the layer is bypassed.
	ASSERT_EQ(removexattr((fFolder + "/ev").c_str(), "user.EVENT:Alarm"), 0);
	EXPECT_EQ(Idle(), std::set<std::string>{});
	EXPECT_EQ(RunQuery("EVENT:Alarm=*", fFolder), std::set<std::string>{});
}

// #pragma mark - changes through the layer

TEST_F(OutsideChanges, LayerRenameOfAFolderMovesItsFiles)
{
	std::string sub = fFolder + "/group";
	ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
	// The folder was made with mkdir, outside the layer, so it is reindexed before files are put
	// in it.
	ASSERT_EQ(fs_reindex(sub.c_str()), B_OK);
	MakeEvent(sub + "/one", kEvent, "None", "idle", "-u-m--");
	MakeEvent(sub + "/two", kEvent, "None", "idle", "-u-m--");
	BEntry folder(sub.c_str());
	ASSERT_EQ(folder.Rename("moved"), B_OK);
	// No reindex is needed after this rename: the paths recorded below the folder have to move
	// along with it.
	EXPECT_EQ(Idle(), (std::set<std::string>{"moved/one", "moved/two"}));
	BEntry file((fFolder + "/moved/one").c_str());
	ASSERT_EQ(file.Rename("uno"), B_OK);
	EXPECT_EQ(Idle(), (std::set<std::string>{"moved/two", "moved/uno"}));
	// The entry follows its own rename, so this removes moved/uno.
	ASSERT_EQ(file.Remove(), B_OK);
	EXPECT_EQ(Idle(), (std::set<std::string>{"moved/two"}));
}

TEST_F(OutsideChanges, LayerWritesAndRemovalsAreSeenAtOnce)
{
	MakeEvent(fFolder + "/ev", kEvent, "None", "idle", "-u-m--");
	WriteString(fFolder + "/ev", "EVENT:Alarm", "Rule");
	EXPECT_EQ(Rules(), (std::set<std::string>{"ev"}));
	BNode node((fFolder + "/ev").c_str());
	// Removal through the layer must also end the plain presence match tested below, not just the
	// match on the value.
	ASSERT_EQ(node.RemoveAttr("EVENT:Alarm"), B_OK);
	EXPECT_EQ(Rules(), std::set<std::string>{});
	EXPECT_EQ(RunQuery("EVENT:Alarm=*", fFolder), std::set<std::string>{});
}

// Enough files for the check to run on threads of its own: each change
// made behind the layer's back is seen exactly as with one file.
TEST_F(OutsideChanges, ManyCandidatesAreEachCheckedAsTheyAreNow)
{
	const int kFiles = 400;
	std::set<std::string> expected;
	for (int i = 0; i < kFiles; i++) {
		// Spreads the files over four folders of a hundred: number 250 becomes f2/ev250.
		std::string name = "f" + std::to_string(i / 100) + "/ev" + std::to_string(i);
		if (i % 100 == 0) {
			ASSERT_EQ(mkdir((fFolder + "/f" + std::to_string(i / 100)).c_str(), 0700), 0);
		}
		MakeEvent(fFolder + "/" + name, kEvent, "None", "idle", "-u-m--");
		std::string path = fFolder + "/" + name;
		// The remainder picks one kind of change, so changed and unchanged files alternate in
		// every folder. Remainders 0 and 6 are left alone: 58 + 57 = 115 of the 400 files stay
		// expected.
		switch (i % 7) {
			case 1:
				ASSERT_EQ(unlink(path.c_str()), 0);
				break;
			case 2:
				SetStringOutside(path, "EVENT:Alarm", "Rule");
				break;
			case 3:
				// A link to a matching file is not the file.
				ASSERT_EQ(unlink(path.c_str()), 0);
				// ev0 stays a match, so a check that followed the link would wrongly accept this
				// path.
				ASSERT_EQ(symlink((fFolder + "/f0/ev0").c_str(), path.c_str()), 0);
				break;
			case 4:
				ASSERT_EQ(unlink(path.c_str()), 0);
				// Opening a pipe for reading can block until a writer appears; the check has to
				// reject it without hanging.
				ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
				break;
			case 5:
				// EVENT:Alarm stays, so the file is still a candidate by that value and fails on
				// the type.
				ASSERT_EQ(removexattr(path.c_str(), "user.BEOS:TYPE"), 0);
				break;
			default:
				expected.insert(name);
		}
	}
	EXPECT_EQ(Idle(), expected);

	// References name the folder each entry is in; the attributes the check
	// read are handed over.
	BVolume volume(BootDevice());
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(kIdle);
	// Extra attributes have to be asked for before Fetch; the call after it is refused.
	ASSERT_EQ(query.AddResultAttr("EVENT:Warn"), B_OK);
	ASSERT_EQ(query.Fetch(), B_OK);
	EXPECT_EQ(query.AddResultAttr("EVENT:Extd"), B_NOT_ALLOWED);
	size_t found = 0;
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK) {
		char path[B_PATH_NAME_LENGTH];
		ASSERT_TRUE(ref.get_path(path, sizeof path));
		std::string text(path);
		// The query covers more than this folder. Comparing with the slash included keeps out a
		// folder whose name merely starts the same.
		if (text.compare(0, fFolder.size() + 1, fFolder + "/") != 0)
			continue;
		found++;
		EXPECT_TRUE(expected.count(text.substr(fFolder.size() + 1))) << text;
		struct stat folder;
		ASSERT_EQ(stat(ref.parent_path(), &folder), 0);
		// The reference identifies its folder by inode and device, which must agree with what stat
		// says about the parent path.
		EXPECT_EQ(ref.directory, folder.st_ino);
		EXPECT_EQ(ref.device, folder.st_dev);
		char value[16] = {};
		type_code type = 0;
		// None and its terminating zero make 5 bytes. EVENT:Alarm was not asked for separately; it
		// is available because the predicate uses it. The size passed leaves the last byte of the
		// buffer zero.
		EXPECT_EQ(query.ReadResultAttr("EVENT:Alarm", &type, value, sizeof value - 1), 5);
		EXPECT_STREQ(value, "None");
		EXPECT_EQ(type, B_STRING_TYPE);
		memset(value, 0, sizeof value);
		EXPECT_EQ(query.ReadResultAttr("EVENT:Warn", &type, value, sizeof value - 1), 5);
		EXPECT_STREQ(value, "idle");
		// EVENT:Extd exists on the file but was neither requested nor used in the predicate, so it
		// is not handed over.
		EXPECT_EQ(query.ReadResultAttr("EVENT:Extd", &type, value, sizeof value), B_NO_INIT);
	}
	EXPECT_EQ(found, expected.size());
	// The walk has ended, so there is no current entry to read from.
	EXPECT_EQ(query.ReadResultAttr("EVENT:Alarm", nullptr, nullptr, 0), B_NO_INIT);

	// The removed files are forgotten: a query of their names finds none.
	EXPECT_EQ(RunQuery("name==ev1", fFolder), std::set<std::string>{});
	// 1 and 8 both leave remainder 1, so both files were unlinked; ev0 was left alone.
	EXPECT_EQ(RunQuery("name==ev8", fFolder), std::set<std::string>{});
	EXPECT_EQ(RunQuery("name==ev0", fFolder), (std::set<std::string>{"f0/ev0"}));
	// Walking to the end does not use up the count.
	EXPECT_EQ(query.CountEntries(), int32(expected.size()));
}

// Results come once each, in the order of their paths, however the index
// hands out the candidates (here made in an order unlike the paths', in
// several folders, enough for the checking threads), and again in that
// order after Rewind. Files whose values change before the query are left
// out on both passes.
TEST_F(OutsideChanges, ResultsComeOnceEachInPathOrder)
{
	const int kFiles = 700;
	std::vector<std::string> expected;
	for (int folder = 0; folder < 5; folder++)
		ASSERT_EQ(mkdir((fFolder + "/d" + std::to_string(folder)).c_str(), 0700), 0);
	for (int i = 0; i < kFiles; i++) {
		// Made backwards across the folders: record order is not path order.
		int n = kFiles - 1 - i;
		// n runs from 699 down to 0 and its remainder by 5 picks the folder, so 22 becomes d2/e22
		// and neighbouring files land in different folders.
		std::string name = "d" + std::to_string(n % 5) + "/e" + std::to_string(n);
		MakeEvent(fFolder + "/" + name, kEvent, n % 3 == 0 ? "Rule" : "None", "", "-u-m--");
		// Multiples of 3 were made as Rule and never matched. Of the other 466, the 42 multiples
		// of 11 are changed outside, which leaves 424 expected.
		if (n % 3 == 0)
			continue;
		if (n % 11 == 0)
			SetStringOutside(fFolder + "/" + name, "EVENT:Alarm", "PT5M");
		else
			expected.push_back(fFolder + "/" + name);
	}
	// Path order is text order: d0/e10 comes before d0/e5.
	std::sort(expected.begin(), expected.end());

	BVolume volume(BootDevice());
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(kIdle);
	ASSERT_EQ(query.Fetch(), B_OK);
	// Collects into a vector, not a set, so that a repeated or misplaced path makes the comparison
	// fail. It walks from the current position, which is why Rewind is needed between the passes.
	auto pass = [&] {
		std::vector<std::string> paths;
		BEntry entry;
		while (query.GetNextEntry(&entry) == B_OK) {
			std::string path = entry.EntryPath();
			if (path.compare(0, fFolder.size() + 1, fFolder + "/") == 0)
				paths.push_back(path);
		}
		return paths;
	};
	EXPECT_EQ(pass(), expected);
	ASSERT_EQ(query.Rewind(), B_OK);
	EXPECT_EQ(pass(), expected);
}

// Reindex skips an entry whose inode and change time are those its values
// were read at; everything changed, replaced or removed is seen.
// The result attributes a query hands over are the file's values now, also
// when an earlier query read them and they changed behind the layer's back
// since (values of a file whose inode and change time stayed are kept).
TEST_F(OutsideChanges, ResultAttributesAreTheFilesValuesNow)
{
	for (const char* name : {"changed", "removed", "added", "replaced", "same"})
		MakeEvent(fFolder + "/" + name, kEvent, "None", "idle", "-u-m--");
	// Gives one file without EVENT:Extd, so that an attribute appearing later is covered as well
	// as one vanishing.
	ASSERT_EQ(removexattr((fFolder + "/added").c_str(), "user.EVENT:Extd"), 0);
	// Builds a new query on each call, so any value kept from an earlier call must have outlived
	// the query that read it.
	auto handed = [&] {
		std::map<std::string, std::string> values;
		BVolume volume(BootDevice());
		BQuery query;
		query.SetVolume(&volume);
		query.SetPredicate(kIdle);
		query.AddResultAttr("EVENT:Warn");
		query.AddResultAttr("EVENT:Extd");
		EXPECT_EQ(query.Fetch(), B_OK);
		entry_ref ref;
		while (query.GetNextRef(&ref) == B_OK) {
			char path[B_PATH_NAME_LENGTH];
			if (!ref.get_path(path, sizeof path) || std::string(path).rfind(fFolder, 0) != 0)
				continue;
			std::string text;
			for (const char* name : {"EVENT:Warn", "EVENT:Extd"}) {
				char value[32] = {};
				ssize_t got = query.ReadResultAttr(name, nullptr, value, sizeof value - 1);
				// A negative result means the file has no such attribute and is shown as a dash:
				// added starts as "idle - ". The zeroed buffer, read one byte short, keeps the
				// text terminated.
				text += got >= 0 ? std::string(value) : std::string("-");
				text += ' ';
			}
			values[ref.name] = text;
		}
		return values;
	};
	// Change times old enough to be trusted.
	usleep(1100000);
	const std::map<std::string, std::string> before{{"added", "idle - "},
		{"changed", "idle -u-m-- "}, {"removed", "idle -u-m-- "}, {"replaced", "idle -u-m-- "},
		{"same", "idle -u-m-- "}};
	EXPECT_EQ(handed(), before);
	// The second call may use values kept by the first and must give the same answer.
	EXPECT_EQ(handed(), before);

	SetStringOutside(fFolder + "/changed", "EVENT:Warn", "OOPS");
	ASSERT_EQ(removexattr((fFolder + "/removed").c_str(), "user.EVENT:Warn"), 0);
	SetStringOutside(fFolder + "/added", "EVENT:Extd", "-U-M--");
	std::string other = fFolder + "/replacement";
	CreateOutside(other);
	SetStringOutside(other, "BEOS:TYPE", kEvent);
	SetStringOutside(other, "EVENT:Alarm", "None");
	SetStringOutside(other, "EVENT:Warn", "wait");
	// The rename puts a different inode under a known path. The new file has no EVENT:Extd, so
	// "wait - " also shows that nothing of the old file's values remains.
	ASSERT_EQ(rename(other.c_str(), (fFolder + "/replaced").c_str()), 0);
	const std::map<std::string, std::string> after{{"added", "idle -U-M-- "},
		{"changed", "OOPS -u-m-- "}, {"removed", "- -u-m-- "}, {"replaced", "wait - "},
		{"same", "idle -u-m-- "}};
	EXPECT_EQ(handed(), after);
	EXPECT_EQ(handed(), after);

	// Values read soon after a change are not kept: a second change within
	// the same tick of the file system's clock is still seen.
	for (const char* word : {"one", "two", "three"}) {
		SetStringOutside(fFolder + "/changed", "EVENT:Warn", word);
		// Each word is read right after it is written and replaced at once, so a value kept from
		// the round before would show here.
		EXPECT_EQ(handed()["changed"], std::string(word) + " -u-m-- ");
	}
}

TEST_F(OutsideChanges, ReindexSkipsOnlyUnchangedFiles)
{
	for (const char* name : {"same", "changed", "removed", "replaced", "fresh"}) {
		CreateOutside(fFolder + "/" + name);
		SetStringOutside(fFolder + "/" + name, "BEOS:TYPE", kEvent);
		SetStringOutside(fFolder + "/" + name, "EVENT:Alarm", "None");
	}
	// Old enough change times are trusted by the next reindex.
	usleep(1100000);
	int32 count = 0;
	ASSERT_EQ(fs_reindex(fFolder.c_str(), &count), B_OK);
	// The count covers the five files and leaves out the folder itself.
	EXPECT_EQ(count, 5);
	EXPECT_EQ(Idle(), (std::set<std::string>{"changed", "fresh", "removed", "replaced", "same"}));

	SetStringOutside(fFolder + "/changed", "EVENT:Alarm", "Rule");
	ASSERT_EQ(unlink((fFolder + "/removed").c_str()), 0);
	std::string other = fFolder + "/replacement";
	CreateOutside(other);
	SetStringOutside(other, "BEOS:TYPE", kEvent);
	SetStringOutside(other, "EVENT:Alarm", "Rule");
	// The path stays the same but the inode is new, so the file must be read again.
	ASSERT_EQ(rename(other.c_str(), (fFolder + "/replaced").c_str()), 0);
	ASSERT_EQ(fs_reindex(fFolder.c_str(), &count), B_OK);
	// Four files are left: the unchanged ones are counted although they are skipped, and the
	// removed one is not.
	EXPECT_EQ(count, 4);
	EXPECT_EQ(Rules(), (std::set<std::string>{"changed", "replaced"}));
	EXPECT_EQ(Idle(), (std::set<std::string>{"fresh", "same"}));
	EXPECT_EQ(RunQuery("name==removed", fFolder), std::set<std::string>{});

	// Recorded within the margin of its change time: not trusted, so a
	// change in the same tick is still picked up.
	SetStringOutside(fFolder + "/fresh", "EVENT:Alarm", "PT5M");
	// Records PT5M straight after it was set; the change to Rule follows at once, possibly with
	// the same change time.
	ASSERT_EQ(fs_reindex(fFolder.c_str()), B_OK);
	SetStringOutside(fFolder + "/fresh", "EVENT:Alarm", "Rule");
	ASSERT_EQ(fs_reindex(fFolder.c_str()), B_OK);
	EXPECT_EQ(Rules(), (std::set<std::string>{"changed", "fresh", "replaced"}));

	// A folder that became a file: what was recorded below it goes.
	std::string sub = fFolder + "/sub";
	ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
	// Written through the layer, so inner is recorded before it and its folder are deleted
	// outside.
	MakeEvent(sub + "/inner", kEvent, "Rule", "wait", "-u-m--");
	ASSERT_EQ(unlink((sub + "/inner").c_str()), 0);
	ASSERT_EQ(rmdir(sub.c_str()), 0);
	CreateOutside(sub);
	// The path now names a plain file, so there is no folder to walk; the entry below it has to be
	// dropped all the same.
	ASSERT_EQ(fs_reindex(sub.c_str()), B_OK);
	EXPECT_EQ(RunQuery("name==inner", fFolder), std::set<std::string>{});
}

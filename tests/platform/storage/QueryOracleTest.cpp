// Generated predicates on a fixture: what a query returns through the index
// is exactly what checking every fixture file by its attributes gives (or
// nothing, for a predicate the indexes cannot narrow).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "BVolume.h"
#include "QueryMatcher.h"
#include "QueryNode.h"
#include "QueryParser.h"
#include "QueryTestSupport.h"
#include "VolumeIndex.h"

using namespace querytest;

namespace {

// Checks the index against a plain scan: a seeded generator builds a thousand predicates, and each
// one is run as a query and also evaluated on the fixture files one by one. The two sets of names
// must be equal. The files mix letter cases, empty fields, wildcard characters and bytes that are
// not valid UTF-8, so that index order and pattern matching are tried on awkward values too.
const EventFile kFiles[] = {
	{"a", "text/x-Agendo", "None", "idle", "-u-m--"},
	{"b", "text/x-Agendo", "NONE", "OOPS", "-U-M--"},
	{"c", "text/x-Agendo", "Rule", "wait", "-U-m--"},
	{"d", "text/x-Agendo", "PT5M", "oops", "-u-M--"},
	{"e", "text/plain", "PT15M", "next", "xx"},
	{"f", "", "PT1H", "", "-u-m--"},
	{"g", "text/x-Agendo", "", "", ""},
	{"h", "application/x-vnd.Be-query", "P", "O", "--"},
	{"\xc3\xa9t\xc3\xa9", "text/x-Agendo", "\xc3\xa9", "\xff", "-\xc3\xa9-"},
	{"bad_utf8", "text/x-Agendo", "\xff\x80M", "o\xed\xa0\x80ps", "-\xc0\xafM--"},
	{"Nine", "text/x-Agendo", "Nine", "[oops]", "-?-*--"},
	{"x\xffy", "text/x-Agendo", "\xc3\xbc", "]", "*"},
};

// EVENT:Summary has no index, which gives the generator predicates that cannot be narrowed.
const char* const kAttributes[] = {
	"EVENT:Alarm", "EVENT:Warn", "EVENT:Extd", "BEOS:TYPE", "name", "EVENT:Summary"};
const char* const kOperators[] = {"==", "=", "!=", "<", ">", "<=", ">="};
const char* const kValues[] = {
	"None", "NONE", "Rule", "PT5M", "'PT15M'", "'[nN][oO][nN][eE]'", "'*M*'", "'-U*'",
	"'*--*'", "'P*'", "'?T5M'", "'text/x-Agendo'", "''", "O", "Z", "oops",
	"'[oO][oO][pP][sS]'", "\"text/*\"", "'\xc3\xa9*'", "'[^a-z]*'", "'*'", "a", "'\\*'",
	"'PT[0-9]*'", "'[a-z]*'", "'?'", "'?" "?'", "'*[MU]*'", "'[!-]*'", "'[\xc3\xa9-\xc3\xbc]*'",
	"'*?*'", "'[]]*'", "'N[a-z]*e'", "'*\\?*'", "'[^N]*'", "'*M'", "'\xff*'", "'*\xc3\xa9*'",
	"'?\xc3\xa9*'", "'[oO]*[sS]'", "'*[*]*'", "'x*y'",
};

class Generator {
public:
	explicit Generator(unsigned seed) : fRandom(seed) {}

	// Depth bounds the recursion: at 0 the pick is 0 or 1, both a plain comparison. Starting from
	// 3, a predicate holds at most 8 comparisons.
	std::string Predicate(int depth)
	{
		int choice = Pick(depth > 0 ? 6 : 2);
		switch (choice) {
			case 0:
			case 1:
				return Comparison();
			case 2:
				return "!(" + Predicate(depth - 1) + ")";
			case 3:
			case 4:
				return "(" + Predicate(depth - 1) + ")&&(" + Predicate(depth - 1) + ")";
			default:
				return "(" + Predicate(depth - 1) + ")||(" + Predicate(depth - 1) + ")";
		}
	}

private:
	std::string Comparison()
	{
		std::string attr = kAttributes[Pick(std::size(kAttributes))];
		// About one comparison in six tests for presence instead of a value.
		if (Pick(6) == 0)
			return attr + "=*";
		return attr + kOperators[Pick(std::size(kOperators))] + kValues[Pick(std::size(kValues))];
	}

	// The distribution includes both ends, hence n - 1; n must not be zero, or the bound wraps
	// around.
	int Pick(size_t n) { return int(std::uniform_int_distribution<size_t>(0, n - 1)(fRandom)); }

	std::mt19937 fRandom;
};

} // namespace

TEST(QueryOracle, IndexResultsEqualACheckOfEveryFile)
{
	MakeEventIndexes();
	std::string folder = MakeFolder("oracle");
	MakeEvents(folder, kFiles);
	dev_t device = BootDevice();
	VolumeIndex* index = VolumeIndex::ForDevice(device);
	ASSERT_NE(index, nullptr);

	// The fixed seed lets a failing predicate come up again on the next run.
	Generator generator(20261222);
	int narrowed = 0, nonEmpty = 0;
	for (int i = 0; i < 1000; i++) {
		std::string predicate = generator.Predicate(3);
		std::unique_ptr<QueryNode> tree;
		ASSERT_EQ(QueryParser::Parse(predicate.c_str(), &tree), B_OK) << predicate;
		std::set<std::string> expected;
		// Without narrowing, expected stays empty and the query must return nothing, even if files
		// would match.
		if (index->Narrows(*tree)) {
			narrowed++;
			for (const EventFile& f : kFiles)
				if (QueryMatcher::Matches(*tree, device, folder + "/" + f.name))
					expected.insert(f.name);
		}
		nonEmpty += expected.empty() ? 0 : 1;
		EXPECT_EQ(RunQuery(predicate.c_str(), folder), expected) << predicate;
	}
	// The generator reaches both kinds and finds files.
	EXPECT_GT(narrowed, 300);
	EXPECT_GT(nonEmpty, 150);
}

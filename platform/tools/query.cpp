// query [-a] PREDICATE: prints the paths of the files that match, one per line.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "BEntry.h"
#include "BQuery.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "QueryNode.h"
#include "QueryParser.h"
#include "QueryPattern.h"
#include "VolumeIndex.h"
#include "ToolSupport.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: query [-a] PREDICATE\n"
		"Prints the path of every file whose attributes match PREDICATE, one per line,\n"
		"for example: query \"((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Agendo'))\"\n"
		"  -a      query every volume, not only the boot volume\n"
		"  --help  show this text\n");
}

const tool_support::Tool kTool = {"query", usage};

// The first comparison whose value does not fit its index's type.
const QueryNode* unfit_value(const QueryNode& node)
{
	// Only comparisons carry a value; other nodes are searched through their children. compareType
	// must be settled first, which is why why_malformed calls ResolveTypes before this.
	if (node.kind == QueryNode::Kind::Compare) {
		long double number;
		// A value is tried as a number only when the type is numeric, the operator is neither
		// Exists nor Absent, and there are no wildcards, since a pattern such as 12* is not one
		// number. A comparison with type 0 is passed over.
		if (node.compareType != 0 && QueryNode::IsNumericType(node.compareType)
			&& node.op != QueryOp::Exists && node.op != QueryOp::Absent && !node.wildcards
			&& !QueryNode::ValueNumber(QueryPattern::Unescape(node.value), node.compareType,
				&number))
			return &node;
		return nullptr;
	}
	// Depth first and in child order, so the first unfit value in the tree is the one named.
	for (const auto& child : node.children) {
		if (const QueryNode* found = unfit_value(*child))
			return found;
	}
	return nullptr;
}

// What is wrong with a predicate that BQuery refused as malformed.
std::string why_malformed(const BVolume& volume, const char* predicate)
{
	std::unique_ptr<QueryNode> tree;
	std::string error;
	// BQuery gave only a status, so the predicate is parsed again for the parser's own reason. If
	// it parses, the fault is looked for in the values.
	if (QueryParser::Parse(predicate, &tree, &error) != B_OK)
		return error.empty() ? "malformed predicate" : "malformed predicate: " + error;
	VolumeIndex* index = VolumeIndex::ForDevice(volume.Device());
	// Without an index there are no types to hold the values against, and the general text at the
	// end is used.
	if (index) {
		index->ResolveTypes(*tree);
		if (const QueryNode* bad = unfit_value(*tree)) {
			// Unescaped first, to show the value that was tested, then made printable so the
			// message stays on one line.
			std::string value = tool_support::Printable(QueryPattern::Unescape(bad->value));
			if (bad->compareType == B_TIME_TYPE)
				return "\"" + value + "\" is not a time of " + bad->attribute
					+ " (seconds, or a local date YYYY-MM-DD [HH:MM[:SS]] that exists)";
			return "\"" + value + "\" is not a number of " + bad->attribute;
		}
	}
	return "malformed predicate";
}

// Returns 0 when the query ran, 1 on failure.
int run(const BVolume& volume, const char* predicate)
{
	BQuery query;
	query.SetVolume(&volume);
	status_t status = query.SetPredicate(predicate);
	if (status == B_OK)
		status = query.Fetch();
	if (status != B_OK) {
		// The string from why_malformed lives until the fprintf call is over, so its c_str() is
		// valid there.
		fprintf(stderr, "query: %s: %s\n", predicate,
			status == B_BAD_VALUE ? why_malformed(volume, predicate).c_str() : status_text(status));
		return 1;
	}
	// Say so when the indexes cannot answer the predicate at all.
	std::unique_ptr<QueryNode> tree;
	VolumeIndex* index = VolumeIndex::ForDevice(volume.Device());
	// A predicate that no index narrows counts as a failure, with status 1 and nothing on standard
	// output. A query that runs and matches nothing gives 0.
	if (index && QueryParser::Parse(predicate, &tree) == B_OK && !index->Narrows(*tree)) {
		fprintf(stderr,
			"query: %s: no index narrows it down, so it finds nothing (see lsindex, mkindex)\n",
			predicate);
		return 1;
	}
	BEntry entry;
	// Any status other than B_OK ends the list; entries without a path are left out.
	while (query.GetNextEntry(&entry) == B_OK)
		if (entry.EntryPath())
			printf("%s\n", tool_support::Printable(entry.EntryPath()).c_str());
	return 0;
}

} // namespace

int main(int argc, char** argv)
{
	bool all = false;
	const char* predicate = nullptr;
	for (int i = 1; i < argc; i++) {
		if (tool_support::IsHelp(argv[i])) {
			usage(stdout);
			return tool_support::kDone;
		}
		if (strcmp(argv[i], "-a") == 0) {
			all = true;
		} else if (argv[i][0] == '-' && argv[i][1] != '\0' && !predicate) {
			// Only before the predicate, and a lone "-" is taken as the predicate itself. "-a" and
			// the help options are understood on either side of it.
			return tool_support::WrongUse(kTool, "unknown option %s", argv[i]);
		} else if (!predicate) {
			predicate = argv[i];
		} else {
			return tool_support::WrongUse(kTool, "only one predicate, please");
		}
	}
	if (!predicate)
		return tool_support::WrongUse(kTool);
	BVolumeRoster roster;
	BVolume volume;
	if (!all) {
		status_t status = roster.GetBootVolume(&volume);
		if (status != B_OK) {
			fprintf(stderr, "query: no boot volume: %s\n", status_text(status));
			return 1;
		}
		return run(volume, predicate);
	}
	// Every volume that has an index; none is made for the others.
	int result = 0;
	while (roster.GetNextVolume(&volume) == B_OK) {
		std::string database = VolumeIndex::DatabasePath(volume.Device());
		// The tests run from left to right, so run is called only where the database file exists.
		// A failure on one volume sets the exit status, and the remaining volumes are still
		// queried.
		if (volume.KnowsQuery() && !database.empty() && access(database.c_str(), F_OK) == 0
			&& run(volume, predicate) != 0)
			result = 1;
	}
	return result;
}

// reindex PATH...: records again what the files at each PATH (and, for a
// folder, under it) hold, for files changed without the layer; with
// --collect-store it also removes the store files no file names any more.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AttrStore.h"
#include "BPath.h"
#include "FindDirectory.h"
#include "fs_index.h"
#include "ToolSupport.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: reindex [-v] [--collect-store] [--] PATH...\n"
		"Records the attributes of each file PATH, or of every file in and under the\n"
		"folder PATH, in the volume's index, and forgets recorded files that are gone.\n"
		"  -v               tell how many files (not folders) were recorded\n"
		"  --collect-store  then remove the files of the attribute value store that no\n"
		"                   file in the home folder or under a PATH names, and that\n"
		"                   were not written for an hour; nothing is removed when a\n"
		"                   folder could not be read\n"
		"  --help           show this text\n"
		"Folders that cannot be read are named on standard error.\n"
		"Exit status: 0 done, 1 the index could not record what was walked, 2 wrong use.\n");
}

const tool_support::Tool kTool = {"reindex", usage};

} // namespace

int main(int argc, char** argv)
{
	bool verbose = false;
	bool collect = false;
	// These point into argv, which lasts as long as main, so no copies are needed.
	std::vector<const char*> paths;
	bool optionsDone = false;
	// Options may stand before, between or after the paths and apply to all of them, because the
	// work starts after the loop. After "--" everything is a path, "--help" included, and a lone
	// "-" is a path anywhere.
	for (int i = 1; i < argc; i++) {
		const char* arg = argv[i];
		if (!optionsDone && tool_support::IsHelp(arg)) {
			usage(stdout);
			return tool_support::kDone;
		}
		if (!optionsDone && strcmp(arg, "--") == 0)
			optionsDone = true;
		else if (!optionsDone && strcmp(arg, "-v") == 0)
			verbose = true;
		else if (!optionsDone && strcmp(arg, "--collect-store") == 0)
			collect = true;
		else if (!optionsDone && arg[0] == '-' && arg[1] != '\0')
			return tool_support::WrongUse(kTool, "unknown option %s", arg);
		else
			paths.push_back(arg);
	}
	if (paths.empty())
		return tool_support::WrongUse(kTool);
	int result = tool_support::kDone;
	// Each path is recorded on its own with a fresh count and list. A failure does not stop the
	// later paths, but it sets result and so rules out the collecting step.
	for (const char* path : paths) {
		int32 count = 0;
		std::vector<std::string> skipped;
		status_t status = fs_reindex(path, &count, &skipped);
		// Skipped folders are named whatever the status is; by themselves they do not change the
		// exit status.
		for (const std::string& folder : skipped)
			fprintf(stderr, "reindex: %s: skipped, cannot be read\n", folder.c_str());
		if (status != B_OK) {
			tool_support::ReportFailure(kTool, path, nullptr, status);
			result = tool_support::kFailed;
		} else if (verbose) {
			printf("%s: %d files\n", path, int(count));
		}
	}
	// Collecting waits until every path has been recorded without a failure.
	if (collect && result == tool_support::kDone) {
		// The folders in which files may name store files. The home folder is added even when it
		// was not given, because a store file named only from a folder outside this list would
		// look unused.
		std::vector<std::string> roots(paths.begin(), paths.end());
		BPath home;
		if (find_directory(B_USER_DIRECTORY, &home) == B_OK)
			roots.push_back(home.Path());
		StoreFolder::CollectResult collected;
		std::vector<std::string> skipped;
		// The age is in seconds: 3600 is the hour the usage text promises for recently written
		// files.
		status_t status = AttrStore::Collect(roots, 3600, &collected, &skipped);
		for (const std::string& path : skipped)
			fprintf(stderr, "reindex: %s: cannot be read, so no store file is removed\n",
				path.c_str());
		if (status != B_OK) {
			tool_support::ReportFailure(kTool, AttrStore::Folder().c_str(), nullptr, status);
			result = tool_support::kFailed;
		} else if (verbose) {
			// The totals appear only with -v; a failure above is reported either way.
			printf("store: %d files removed (%llu bytes), %d kept\n", collected.removed,
				(unsigned long long)collected.bytes, collected.kept);
		}
	}
	return result;
}

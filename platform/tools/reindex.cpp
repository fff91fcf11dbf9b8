// reindex PATH...: records again what the files at each PATH (and, for a
// folder, under it) hold, for files changed without the layer.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fs_index.h"
#include "ToolSupport.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: reindex [-v] [--] PATH...\n"
		"Records the attributes of each file PATH, or of every file in and under the\n"
		"folder PATH, in the volume's index, and forgets recorded files that are gone.\n"
		"  -v      tell how many files (not folders) were recorded\n"
		"  --help  show this text\n"
		"Folders that cannot be read are named on standard error.\n"
		"Exit status: 0 done, 1 the index could not record what was walked, 2 wrong use.\n");
}

const tool_support::Tool kTool = {"reindex", usage};

} // namespace

int main(int argc, char** argv)
{
	bool verbose = false;
	std::vector<const char*> paths;
	bool optionsDone = false;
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
		else if (!optionsDone && arg[0] == '-' && arg[1] != '\0')
			return tool_support::WrongUse(kTool, "unknown option %s", arg);
		else
			paths.push_back(arg);
	}
	if (paths.empty())
		return tool_support::WrongUse(kTool);
	int result = tool_support::kDone;
	for (const char* path : paths) {
		int32 count = 0;
		std::vector<std::string> skipped;
		status_t status = fs_reindex(path, &count, &skipped);
		for (const std::string& folder : skipped)
			fprintf(stderr, "reindex: %s: skipped, cannot be read\n", folder.c_str());
		if (status != B_OK) {
			tool_support::ReportFailure(kTool, path, nullptr, status);
			result = tool_support::kFailed;
		} else if (verbose) {
			printf("%s: %d files\n", path, int(count));
		}
	}
	return result;
}

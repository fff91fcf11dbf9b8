// reindex PATH...: records again what the files at each PATH (and, for a
// folder, under it) hold, for files changed without the layer.
#include <cstdio>
#include <cstring>

#include "fs_index.h"
#include "ToolSupport.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: reindex PATH...\n"
		"Records the attributes of each file PATH, or of every file in and under the\n"
		"folder PATH, in the volume's index, and forgets recorded files that are gone.\n"
		"  -v      tell how many files were recorded\n"
		"  --help  show this text\n");
}

const tool_support::Tool kTool = {"reindex", usage};

} // namespace

int main(int argc, char** argv)
{
	bool verbose = false;
	int paths = 0;
	for (int i = 1; i < argc; i++) {
		if (tool_support::IsHelp(argv[i])) {
			usage(stdout);
			return tool_support::kDone;
		}
		if (strcmp(argv[i], "-v") == 0)
			verbose = true;
		else if (argv[i][0] == '-' && argv[i][1] != '\0')
			return tool_support::WrongUse(kTool, "unknown option %s", argv[i]);
		else
			paths++;
	}
	if (paths == 0)
		return tool_support::WrongUse(kTool);
	int result = 0;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "-v") == 0)
			continue;
		int32 count = 0;
		status_t status = fs_reindex(argv[i], &count);
		if (status != B_OK) {
			tool_support::ReportFailure(kTool, argv[i], nullptr, status);
			result = tool_support::kFailed;
		} else if (verbose) {
			printf("%s: %d files\n", argv[i], int(count));
		}
	}
	return result;
}

// reindex PATH...: records again what the files at each PATH (and, for a
// folder, under it) hold, for files changed without the layer.
#include <cstdio>
#include <cstring>

#include "fs_index.h"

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

} // namespace

int main(int argc, char** argv)
{
	bool verbose = false;
	int paths = 0;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
			usage(stdout);
			return 0;
		}
		if (strcmp(argv[i], "-v") == 0)
			verbose = true;
		else if (argv[i][0] == '-' && argv[i][1] != '\0') {
			fprintf(stderr, "reindex: unknown option %s\n", argv[i]);
			usage(stderr);
			return 2;
		} else
			paths++;
	}
	if (paths == 0) {
		usage(stderr);
		return 2;
	}
	int result = 0;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "-v") == 0)
			continue;
		int32 count = 0;
		status_t status = fs_reindex(argv[i], &count);
		if (status != B_OK) {
			fprintf(stderr, "reindex: %s: %s\n", argv[i], status_text(status));
			result = 1;
		} else if (verbose) {
			printf("%s: %d files\n", argv[i], int(count));
		}
	}
	return result;
}

// rmattr: removes an attribute from files.
#include <cstdio>
#include <cstring>

#include "BNode.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: rmattr NAME FILE...\n"
		"Removes the attribute NAME from each FILE.\n"
		"Exit status: 0 done, 1 a file lacks it or could not be changed, 2 wrong use.\n");
}

} // namespace

int main(int argc, char** argv)
{
	int index = 1;
	while (index < argc && argv[index][0] == '-' && argv[index][1] != '\0') {
		const char* option = argv[index];
		if (strcmp(option, "--help") == 0 || strcmp(option, "-h") == 0) {
			usage(stdout);
			return 0;
		}
		index++;
		if (strcmp(option, "--") == 0)
			break;
		fprintf(stderr, "rmattr: unknown option %s\n", option);
		usage(stderr);
		return 2;
	}
	if (argc - index < 2) {
		usage(stderr);
		return 2;
	}
	const char* name = argv[index];
	int result = 0;
	for (int i = index + 1; i < argc; i++) {
		BNode node(argv[i]);
		status_t status = node.InitCheck();
		if (status == B_OK)
			status = node.RemoveAttr(name);
		if (status != B_OK) {
			fprintf(stderr, "rmattr: %s: %s: %s\n", argv[i], name, status_text(status));
			result = 1;
		}
	}
	return result;
}

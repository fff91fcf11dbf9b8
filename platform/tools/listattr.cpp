// listattr: lists the attributes of files.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "AttrText.h"
#include "BNode.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: listattr FILE...\n"
		"Lists the attributes of each FILE, one a line: type, size in bytes, name.\n"
		"With several files the list of each follows a line with its name and \":\".\n"
		"Exit status: 0 done, 1 a file could not be read, 2 wrong use.\n");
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
		fprintf(stderr, "listattr: unknown option %s\n", option);
		usage(stderr);
		return 2;
	}
	if (index >= argc) {
		usage(stderr);
		return 2;
	}
	bool several = argc - index > 1;
	int result = 0;
	for (int i = index; i < argc; i++) {
		BNode node(argv[i]);
		status_t status = node.InitCheck();
		if (status != B_OK) {
			fprintf(stderr, "listattr: %s: %s\n", argv[i], status_text(status));
			result = 1;
			continue;
		}
		if (several)
			printf("%s:\n", argv[i]);
		char name[B_ATTR_NAME_LENGTH];
		while ((status = node.GetNextAttrName(name)) == B_OK) {
			attr_info info;
			status_t infoStatus = node.GetAttrInfo(name, &info);
			if (infoStatus != B_OK) {
				fprintf(stderr, "listattr: %s: %s: %s\n", argv[i], name, status_text(infoStatus));
				result = 1;
				continue;
			}
			printf("%s %" PRId64 " %s\n", attr_text::TypeName(info.type).c_str(),
				int64(info.size), name);
		}
		if (status != B_ENTRY_NOT_FOUND) {
			fprintf(stderr, "listattr: %s: %s\n", argv[i], status_text(status));
			result = 1;
		}
	}
	return result;
}

// catattr: prints the value of an attribute of files.
#include <cstdio>
#include <cstring>
#include <string>

#include "AttrText.h"
#include "BNode.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: catattr [-r] NAME FILE...\n"
		"Prints the value of the attribute NAME of each FILE, as text by its type\n"
		"(strings as they are, numbers in decimal, rect as four numbers, other types\n"
		"in hex). With several files each line starts with the file's name and \": \".\n"
		"  -r  write the value's bytes unchanged\n"
		"Exit status: 0 done, 1 an attribute could not be read, 2 wrong use.\n");
}

} // namespace

int main(int argc, char** argv)
{
	bool raw = false;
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
		if (strcmp(option, "-r") == 0) {
			raw = true;
			continue;
		}
		fprintf(stderr, "catattr: unknown option %s\n", option);
		usage(stderr);
		return 2;
	}
	if (argc - index < 2) {
		usage(stderr);
		return 2;
	}
	const char* name = argv[index];
	bool several = argc - index > 2;
	int result = 0;
	for (int i = index + 1; i < argc; i++) {
		BNode node(argv[i]);
		status_t status = node.InitCheck();
		attr_info info = {};
		std::string bytes;
		if (status == B_OK)
			status = node.GetAttrInfo(name, &info);
		if (status == B_OK) {
			bytes.resize(size_t(info.size));
			ssize_t n = node.ReadAttr(name, info.type, 0, bytes.data(), bytes.size());
			if (n < 0)
				status = status_t(n);
			else
				bytes.resize(size_t(n));
		}
		if (status != B_OK) {
			fprintf(stderr, "catattr: %s: %s: %s\n", argv[i], name, status_text(status));
			result = 1;
			continue;
		}
		if (raw) {
			fwrite(bytes.data(), 1, bytes.size(), stdout);
			continue;
		}
		if (several)
			printf("%s: ", argv[i]);
		printf("%s\n", attr_text::Decode(info.type, bytes).c_str());
	}
	return result;
}

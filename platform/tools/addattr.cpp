// addattr: writes an attribute to files.
#include <cstdio>
#include <cstring>
#include <string>

#include "AttrText.h"
#include "BNode.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: addattr [-t TYPE] NAME VALUE FILE...\n"
		"Writes the attribute NAME with VALUE to each FILE.\n"
		"TYPE is one of: string (the default), int32, int64, bool (true, false, 1, 0),\n"
		"time (seconds since 1970 or YYYY-MM-DD [HH:MM[:SS]] local time), rect (left top\n"
		"right bottom), raw (hex digits), mime (a MIME type string), float, double.\n"
		"Exit status: 0 done, 1 a file could not be written, 2 wrong use.\n");
}

} // namespace

int main(int argc, char** argv)
{
	type_code type = B_STRING_TYPE;
	int index = 1;
	while (index < argc && argv[index][0] == '-' && argv[index][1] != '\0') {
		const char* option = argv[index];
		if (strcmp(option, "--help") == 0 || strcmp(option, "-h") == 0) {
			usage(stdout);
			return 0;
		}
		if (strcmp(option, "--") == 0) {
			index++;
			break;
		}
		if (strcmp(option, "-t") == 0) {
			if (index + 1 >= argc) {
				fprintf(stderr, "addattr: -t needs a type\n");
				return 2;
			}
			if (!attr_text::TypeOfWord(argv[index + 1], &type)) {
				fprintf(stderr, "addattr: unknown type \"%s\"\n", argv[index + 1]);
				return 2;
			}
			index += 2;
			continue;
		}
		fprintf(stderr, "addattr: unknown option %s\n", option);
		usage(stderr);
		return 2;
	}
	if (argc - index < 3) {
		usage(stderr);
		return 2;
	}
	const char* name = argv[index];
	const char* value = argv[index + 1];
	std::string bytes, error;
	if (!attr_text::Encode(type, value, &bytes, &error)) {
		fprintf(stderr, "addattr: \"%s\": %s\n", value, error.c_str());
		return 2;
	}
	int result = 0;
	for (int i = index + 2; i < argc; i++) {
		BNode node(argv[i]);
		status_t status = node.InitCheck();
		if (status == B_OK) {
			ssize_t written = node.WriteAttr(name, type, 0, bytes.data(), bytes.size());
			status = written < 0 ? status_t(written) : B_OK;
		}
		if (status != B_OK) {
			fprintf(stderr, "addattr: %s: %s\n", argv[i], status_text(status));
			result = 1;
		}
	}
	return result;
}

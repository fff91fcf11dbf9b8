// addattr: writes an attribute to files.
#include <cstdio>
#include <cstring>
#include <string>

#include "AttrText.h"
#include "BNode.h"
#include "ToolSupport.h"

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

const tool_support::Tool kTool = {"addattr", usage};

} // namespace

int main(int argc, char** argv)
{
	using tool_support::Option;
	type_code type = B_STRING_TYPE;
	int index = 0;
	// Three operands are the least that works: the name, the value and one file.
	int status = tool_support::ReadOptions(kTool, argc, argv, 3,
		[&](const char* option, int count, char** arguments, int* next) {
			if (strcmp(option, "-t") != 0)
				return Option::kUnknown;
			// *next is already past "-t", so reaching count means that "-t" was the last argument.
			if (*next >= count) {
				fprintf(stderr, "addattr: -t needs a type\n");
				return Option::kRefused;
			}
			if (!attr_text::TypeOfWord(arguments[*next], &type)) {
				fprintf(stderr, "addattr: unknown type \"%s\"\n", arguments[*next]);
				return Option::kRefused;
			}
			// Take the type word as used; otherwise ReadOptions would stop at it and count it as
			// the NAME operand.
			++*next;
			return Option::kTaken;
		},
		&index);
	if (status >= 0)
		return status;
	const char* name = argv[index];
	const char* value = argv[index + 1];
	std::string bytes, error;
	// The value is encoded once, before a file is opened, so a value that does not fit its type
	// leaves every file untouched.
	if (!attr_text::Encode(type, value, &bytes, &error)) {
		fprintf(stderr, "addattr: \"%s\": %s\n", value, error.c_str());
		return tool_support::kWrongUse;
	}
	return tool_support::ForEachNode(kTool, argv + index + 2, argv + argc, nullptr,
		[&](BNode& node, const char*) {
			// A negative result is the error to report; a count, even 0 for an empty value,
			// becomes B_OK.
			ssize_t written = node.WriteAttr(name, type, 0, bytes.data(), bytes.size());
			return written < 0 ? status_t(written) : B_OK;
		});
}

// catattr: prints the value of an attribute of files.
#include <cstdio>
#include <string>

#include "AttrText.h"
#include "BNode.h"
#include "ToolSupport.h"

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

const tool_support::Tool kTool = {"catattr", usage};

} // namespace

int main(int argc, char** argv)
{
	bool raw = false;
	int index = 0;
	int status = tool_support::ReadOptions(kTool, argc, argv, 2,
		tool_support::Flag("-r", &raw), &index);
	if (status >= 0)
		return status;
	const char* name = argv[index];
	// The name is one of the operands left, so more than two means at least two files.
	bool several = argc - index > 2;
	return tool_support::ForEachNode(kTool, argv + index + 1, argv + argc, name,
		[&](BNode& node, const char* path) -> status_t {
			attr_info info = {};
			// The stored type and size come first: the size sets the buffer's length, and the type
			// tells Decode how to read the bytes.
			status_t result = node.GetAttrInfo(name, &info);
			if (result != B_OK)
				return result;
			std::string bytes(size_t(info.size), '\0');
			ssize_t n = node.ReadAttr(name, info.type, 0, bytes.data(), bytes.size());
			if (n < 0)
				return status_t(n);
			// Keep just the bytes that were read; without this a short read would leave zero bytes
			// at the end of the value.
			bytes.resize(size_t(n));
			// Raw output gets neither a file name nor a line break, so the values of several files
			// follow each other directly.
			if (raw) {
				fwrite(bytes.data(), 1, bytes.size(), stdout);
				return B_OK;
			}
			if (several)
				printf("%s: ", path);
			printf("%s\n", attr_text::Decode(info.type, bytes).c_str());
			return B_OK;
		});
}

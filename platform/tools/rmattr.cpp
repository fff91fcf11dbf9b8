// rmattr: removes an attribute from files.
#include <cstdio>

#include "BNode.h"
#include "ToolSupport.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: rmattr NAME FILE...\n"
		"Removes the attribute NAME from each FILE.\n"
		"Exit status: 0 done, 1 a file lacks it or could not be changed, 2 wrong use.\n");
}

const tool_support::Tool kTool = {"rmattr", usage};

} // namespace

int main(int argc, char** argv)
{
	int index = 0;
	// The name and at least one file.
	int status = tool_support::ReadOptions(kTool, argc, argv, 2, nullptr, &index);
	if (status >= 0)
		return status;
	const char* name = argv[index];
	// The status of RemoveAttr goes back unchanged, so a file that lacks the attribute is reported
	// with its path and the name, and the files after it are still handled.
	return tool_support::ForEachNode(kTool, argv + index + 1, argv + argc, name,
		[&](BNode& node, const char*) { return node.RemoveAttr(name); });
}

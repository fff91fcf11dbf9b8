// listattr: lists the attributes of files.
#include <cinttypes>
#include <cstdio>

#include "AttrText.h"
#include "BNode.h"
#include "ToolSupport.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: listattr FILE...\n"
		"Lists the attributes of each FILE, one a line: type, size in bytes, name.\n"
		"A value that cannot be read whole shows \"damaged\" in place of its size.\n"
		"With several files the list of each follows a line with its name and \":\".\n"
		"Exit status: 0 done, 1 a file could not be read, 2 wrong use.\n");
}

const tool_support::Tool kTool = {"listattr", usage};

} // namespace

int main(int argc, char** argv)
{
	int index = 0;
	// Without a handler, any option other than "--help", "-h" and "--" is wrong use.
	int status = tool_support::ReadOptions(kTool, argc, argv, 1, nullptr, &index);
	if (status >= 0)
		return status;
	bool several = argc - index > 1;
	// Set inside the lambda but kept outside it: a bad attribute does not end its file's list, so
	// the status given to ForEachNode does not show it.
	bool attributeFailed = false;
	int result = tool_support::ForEachNode(kTool, argv + index, argv + argc, nullptr,
		[&](BNode& node, const char* path) -> status_t {
			if (several)
				printf("%s:\n", path);
			char name[B_ATTR_NAME_LENGTH];
			status_t next;
			// The node keeps its place in the list, so each call gives the next name.
			while ((next = node.GetNextAttrName(name)) == B_OK) {
				attr_info info = {};
				status_t infoStatus = node.GetAttrInfo(name, &info);
				// info starts zeroed, so a type other than 0 was filled in by the failed call and
				// can still be printed. With type 0 the next test reports the error and the list
				// gets no line.
				if (infoStatus == B_BAD_DATA && info.type != 0) {
					// A value whose store file is missing or does not agree
					// with it (a forged or damaged reference).
					printf("%s damaged %s\n", attr_text::TypeName(info.type).c_str(), name);
					tool_support::ReportFailure(kTool, path, name, infoStatus);
					attributeFailed = true;
					continue;
				}
				if (infoStatus != B_OK) {
					tool_support::ReportFailure(kTool, path, name, infoStatus);
					attributeFailed = true;
					continue;
				}
				printf("%s %" PRId64 " %s\n", attr_text::TypeName(info.type).c_str(),
					int64(info.size), name);
			}
			// Running out of names is the normal end; another status is a failure of the whole
			// file.
			return next == B_ENTRY_NOT_FOUND ? B_OK : next;
		});
	return attributeFailed ? tool_support::kFailed : result;
}

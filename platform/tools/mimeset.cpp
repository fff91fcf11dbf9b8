// mimeset: gives files their MIME type by extension from the MIME database.
#include <cstdio>

#include "BDirectory.h"
#include "BEntry.h"
#include "BMimeType.h"
#include "BNodeInfo.h"
#include "ToolSupport.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: mimeset [-f] PATH...\n"
		"Sets the type of each untyped file by its extension, from the installed\n"
		"types; folders are walked. Files with no known extension stay as they are.\n"
		"  -f  set the type of typed files as well\n"
		"Exit status: 0 done, 1 a path could not be read or changed, 2 wrong use.\n");
}

const tool_support::Tool kTool = {"mimeset", usage};

// Handles one path, calling itself for what a folder holds. Returns 1 when anything at or below
// the path failed, else 0, also for entries it passes over. A failure does not stop the walk.
int set_type(const char* path, bool force, int depth)
{
	BEntry entry(path);
	if (entry.InitCheck() != B_OK || !entry.Exists()) {
		tool_support::ReportFailure(kTool, path, nullptr, B_ENTRY_NOT_FOUND);
		return 1;
	}
	if (entry.IsDirectory()) {
		// A path from the command line has depth 0, so folders down to depth 64 are read and one
		// at 65 is passed over without a message.
		if (depth > 64)
			return 0;
		BDirectory folder(path);
		if (folder.InitCheck() != B_OK) {
			tool_support::ReportFailure(kTool, path, nullptr, folder.InitCheck());
			return 1;
		}
		int result = 0;
		BEntry child;
		while (folder.GetNextEntry(&child) == B_OK) {
			// Links found in a folder are not followed, so a link to a parent folder cannot send
			// the walk round in circles.
			if (child.IsSymLink())
				continue;
			if (set_type(child.EntryPath(), force, depth + 1) != 0)
				result = 1;
		}
		return result;
	}
	if (!entry.IsFile())
		return 0;
	BNode node(path);
	BNodeInfo info(&node);
	if (info.InitCheck() != B_OK) {
		tool_support::ReportFailure(kTool, path, nullptr, info.InitCheck());
		return 1;
	}
	char current[B_MIME_TYPE_LENGTH];
	// Without -f a type that is present and not empty stays; a missing or empty one goes on to the
	// guess.
	if (!force && info.GetType(current) == B_OK && current[0] != '\0')
		return 0;
	BMimeType type;
	// Having no guess is not a failure: the file keeps what it had.
	if (BMimeType::GuessMimeType(path, &type) != B_OK)
		return 0;
	status_t status = info.SetType(type.Type());
	if (status != B_OK) {
		tool_support::ReportFailure(kTool, path, nullptr, status);
		return 1;
	}
	return 0;
}

} // namespace

int main(int argc, char** argv)
{
	bool force = false;
	int index = 0;
	int status = tool_support::ReadOptions(kTool, argc, argv, 1,
		tool_support::Flag("-f", &force), &index);
	if (status >= 0)
		return status;
	int result = tool_support::kDone;
	for (int i = index; i < argc; i++) {
		if (set_type(argv[i], force, 0) != 0)
			result = tool_support::kFailed;
	}
	return result;
}

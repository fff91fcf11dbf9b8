// mkindex [-t TYPE] NAME: makes an index of the attribute NAME on the boot
// volume and fills it from the files there.
#include <cstdio>
#include <cstring>

#include "BVolume.h"
#include "BVolumeRoster.h"
#include "fs_index.h"
#include "ToolSupport.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: mkindex [-t string|int32|int64|float|double|time] [--] NAME\n"
		"Makes an index of the attribute NAME on the boot volume (type string when -t is\n"
		"not given) and records what the files under the home folder hold.\n"
		"  --help  show this text\n");
}

const tool_support::Tool kTool = {"mkindex", usage};

} // namespace

int main(int argc, char** argv)
{
	type_code type = B_STRING_TYPE;
	const char* name = nullptr;
	bool optionsDone = false;
	// Unlike ReadOptions, this loop takes options after the operand too: "mkindex NAME -t int32"
	// is accepted.
	for (int i = 1; i < argc; i++) {
		// After "--" each argument is a name, even "-t" or "--help", and a second name is wrong
		// use.
		if (optionsDone) {
			if (name)
				return tool_support::WrongUse(kTool);
			name = argv[i];
			continue;
		}
		if (tool_support::IsHelp(argv[i])) {
			usage(stdout);
			return tool_support::kDone;
		}
		if (strcmp(argv[i], "--") == 0) {
			optionsDone = true;
		} else if (strcmp(argv[i], "-t") == 0 || strcmp(argv[i], "--type") == 0) {
			// Move on to the type word here, so that the loop does not read it again as the name.
			if (++i >= argc)
				return tool_support::WrongUse(kTool);
			if (!tool_support::IndexTypeOfWord(argv[i], &type))
				return tool_support::WrongUse(kTool, "unknown type %s", argv[i]);
		} else if (argv[i][0] == '-' && !name) {
			// Reached only while there is no name. A later word with a dash that is not a known
			// option falls to the last branch, as a second name does.
			return tool_support::WrongUse(kTool, "unknown option %s", argv[i]);
		} else if (!name) {
			name = argv[i];
		} else {
			return tool_support::WrongUse(kTool);
		}
	}
	if (!name)
		return tool_support::WrongUse(kTool);
	BVolumeRoster roster;
	BVolume volume;
	status_t status = roster.GetBootVolume(&volume);
	if (status == B_OK)
		status = fs_create_index(volume.Device(), name, type, 0);
	// Tested ahead of the general failure, which would otherwise catch this status as well.
	if (status == B_FILE_EXISTS) {
		fprintf(stderr, "mkindex: the index %s exists already\n", name);
		return 1;
	}
	if (status != B_OK) {
		fprintf(stderr, "mkindex: cannot make the index %s: %s\n", name, status_text(status));
		return 1;
	}
	// The tool ends once the index holds what the files carry.
	fs_wait_for_index_fill(volume.Device());
	return 0;
}

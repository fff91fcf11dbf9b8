// lsindex [-l]: lists the indexes of the boot volume.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BVolume.h"
#include "BVolumeRoster.h"
#include "fs_index.h"
#include "ToolSupport.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: lsindex [-l]\n"
		"Lists the attribute indexes of the boot volume, one name per line.\n"
		"  -l      also show each index's type and number of recorded values\n"
		"  --help  show this text\n");
}

const tool_support::Tool kTool = {"lsindex", usage};

} // namespace

int main(int argc, char** argv)
{
	bool longForm = false;
	// There are no operands, so the loop reads the arguments itself and stops at the first one it
	// does not know. "--help" counts only if it comes before such an argument.
	for (int i = 1; i < argc; i++) {
		if (tool_support::IsHelp(argv[i])) {
			usage(stdout);
			return tool_support::kDone;
		}
		if (strcmp(argv[i], "-l") == 0) {
			longForm = true;
		} else {
			return tool_support::WrongUse(kTool, "unexpected argument %s", argv[i]);
		}
	}
	BVolumeRoster roster;
	BVolume volume;
	std::vector<std::string> names;
	status_t status = roster.GetBootVolume(&volume);
	// The names are read only once the volume is known; a failure of either step ends in the same
	// message below.
	if (status == B_OK)
		status = fs_read_index_names(volume.Device(), &names);
	if (status != B_OK) {
		fprintf(stderr, "lsindex: cannot read the indexes: %s\n", status_text(status));
		return 1;
	}
	for (const std::string& name : names) {
		if (!longForm) {
			// Printable keeps each name on one line, even a name with a line break in it.
			printf("%s\n", tool_support::Printable(name).c_str());
			continue;
		}
		index_info info;
		// An index that cannot be examined keeps its line, with "?" for type and count, and does
		// not change the exit status.
		if (fs_stat_index(volume.Device(), name.c_str(), &info) == B_OK)
			printf("%-8s %10lld  %s\n", tool_support::IndexTypeWord(info.type), (long long)info.size,
				tool_support::Printable(name).c_str());
		else
			printf("%-8s %10s  %s\n", "?", "?", tool_support::Printable(name).c_str());
	}
	return 0;
}

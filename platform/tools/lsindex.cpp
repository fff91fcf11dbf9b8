// lsindex [-l]: lists the indexes of the boot volume.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BVolume.h"
#include "BVolumeRoster.h"
#include "fs_index.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: lsindex [-l]\n"
		"Lists the attribute indexes of the boot volume, one name per line.\n"
		"  -l      also show each index's type and number of recorded values\n"
		"  --help  show this text\n");
}

const char* type_name(uint32 type)
{
	switch (type) {
		case B_STRING_TYPE: return "string";
		case B_INT32_TYPE: return "int32";
		case B_UINT32_TYPE: return "uint32";
		case B_INT64_TYPE: return "int64";
		case B_UINT64_TYPE: return "uint64";
		case B_FLOAT_TYPE: return "float";
		case B_DOUBLE_TYPE: return "double";
		case B_TIME_TYPE: return "time";
		default: return "unknown";
	}
}

} // namespace

int main(int argc, char** argv)
{
	bool longForm = false;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
			usage(stdout);
			return 0;
		}
		if (strcmp(argv[i], "-l") == 0) {
			longForm = true;
		} else {
			fprintf(stderr, "lsindex: unexpected argument %s\n", argv[i]);
			usage(stderr);
			return 2;
		}
	}
	BVolumeRoster roster;
	BVolume volume;
	std::vector<std::string> names;
	status_t status = roster.GetBootVolume(&volume);
	if (status == B_OK)
		status = fs_read_index_names(volume.Device(), &names);
	if (status != B_OK) {
		fprintf(stderr, "lsindex: cannot read the indexes: %s\n", status_text(status));
		return 1;
	}
	for (const std::string& name : names) {
		if (!longForm) {
			printf("%s\n", name.c_str());
			continue;
		}
		index_info info;
		if (fs_stat_index(volume.Device(), name.c_str(), &info) == B_OK)
			printf("%-8s %10lld  %s\n", type_name(info.type), (long long)info.size, name.c_str());
		else
			printf("%-8s %10s  %s\n", "?", "?", name.c_str());
	}
	return 0;
}

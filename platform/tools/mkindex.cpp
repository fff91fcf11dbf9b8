// mkindex [-t TYPE] NAME: makes an index of the attribute NAME on the boot
// volume and fills it from the files there.
#include <cstdio>
#include <cstring>

#include "BVolume.h"
#include "BVolumeRoster.h"
#include "fs_index.h"

namespace {

void usage(FILE* out)
{
	fprintf(out,
		"usage: mkindex [-t string|int32|int64|float|double|time] NAME\n"
		"Makes an index of the attribute NAME on the boot volume (type string when -t is\n"
		"not given) and records what the files under the home folder hold.\n"
		"  --help  show this text\n");
}

struct TypeName {
	const char* name;
	uint32 type;
};

const TypeName kTypes[] = {
	{"string", B_STRING_TYPE}, {"int32", B_INT32_TYPE}, {"uint32", B_UINT32_TYPE},
	{"int64", B_INT64_TYPE}, {"uint64", B_UINT64_TYPE}, {"float", B_FLOAT_TYPE},
	{"double", B_DOUBLE_TYPE}, {"time", B_TIME_TYPE},
};

} // namespace

int main(int argc, char** argv)
{
	uint32 type = B_STRING_TYPE;
	const char* name = nullptr;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
			usage(stdout);
			return 0;
		}
		if (strcmp(argv[i], "-t") == 0 || strcmp(argv[i], "--type") == 0) {
			if (++i >= argc) {
				usage(stderr);
				return 2;
			}
			bool known = false;
			for (const TypeName& t : kTypes) {
				if (strcmp(argv[i], t.name) == 0) {
					type = t.type;
					known = true;
				}
			}
			if (!known) {
				fprintf(stderr, "mkindex: unknown type %s\n", argv[i]);
				usage(stderr);
				return 2;
			}
		} else if (argv[i][0] == '-' && !name) {
			fprintf(stderr, "mkindex: unknown option %s\n", argv[i]);
			usage(stderr);
			return 2;
		} else if (!name) {
			name = argv[i];
		} else {
			usage(stderr);
			return 2;
		}
	}
	if (!name) {
		usage(stderr);
		return 2;
	}
	BVolumeRoster roster;
	BVolume volume;
	status_t status = roster.GetBootVolume(&volume);
	if (status == B_OK)
		status = fs_create_index(volume.Device(), name, type, 0);
	if (status == B_FILE_EXISTS) {
		fprintf(stderr, "mkindex: the index %s exists already\n", name);
		return 1;
	}
	if (status != B_OK) {
		fprintf(stderr, "mkindex: cannot make the index %s: %s\n", name, status_text(status));
		return 1;
	}
	return 0;
}

// The attribute indexes of a volume. A volume's index records, for every
// file it knows, the values of its indexed attributes; "name" and
// "BEOS:TYPE" (string indexes) are always there. Queries (BQuery) take their
// candidates from it.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "SupportDefs.h"

struct index_info {
	uint32 type;              // the type code values are compared by
	off_t size;               // number of values recorded
	time_t modification_time; // last change of the index
	time_t creation_time;
	uid_t uid;
	gid_t gid;
};

// Makes an index of the attribute name with one of the types B_STRING_TYPE,
// B_INT32_TYPE, B_UINT32_TYPE, B_INT64_TYPE, B_UINT64_TYPE, B_FLOAT_TYPE,
// B_DOUBLE_TYPE or B_TIME_TYPE, and fills it from the files of the volume
// under the home folder that carry the attribute (the home folder is the
// part of a volume the layer works in; a volume that does not hold it is
// walked from its mount point). The fill runs on a thread of its own, in
// batches; the index can be used at once (a query during the fill finds
// what is recorded so far, see BQuery::IndexFilling). A fill that a
// program's end cut short starts again when the index is next opened.
// An existing index is left unchanged: B_FILE_EXISTS.
status_t fs_create_index(dev_t device, const char* name, uint32 type, uint32 flags);
// Layer extension: waits until the fills of new indexes this program
// started on the volume are done.
status_t fs_wait_for_index_fill(dev_t device);
// B_ENTRY_NOT_FOUND for an unknown index; "name" and "BEOS:TYPE" stay
// (B_NOT_ALLOWED).
status_t fs_remove_index(dev_t device, const char* name);
status_t fs_stat_index(dev_t device, const char* name, index_info* info);
// The names of the volume's indexes, sorted.
status_t fs_read_index_names(dev_t device, std::vector<std::string>* names);

// Records again what the files at path (a file, or a folder and everything
// under it on the same volume) hold, and forgets recorded files under it
// that are gone: for files that changed outside the layer. *count, when
// given, is the number of files recorded (folders are not counted). An
// error when the index could not record what was walked; folders that could
// not be read go to *skipped.
status_t fs_reindex(const char* path, int32* count = nullptr,
	std::vector<std::string>* skipped = nullptr);

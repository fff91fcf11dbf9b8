// Notices the storage kit gives the volume's index after each change it has
// made, in the same call, so the index never lags behind the layer's own
// writes. Paths are absolute.
#pragma once

void index_note_attr_written(const char* path, const char* attrName);
void index_note_attr_removed(const char* path, const char* attrName);
void index_note_created(const char* path);
void index_note_renamed(const char* fromPath, const char* toPath);
void index_note_removed(const char* path);

// True once a notice of this process could not update the index (said once
// on standard error); the tools exit 1 then.
bool index_update_failed();

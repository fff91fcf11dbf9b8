#include "IndexUpdates.h"

// Until the index exists these notices have nowhere to go.
void index_note_attr_written(const char*, const char*) {}
void index_note_attr_removed(const char*, const char*) {}
void index_note_created(const char*) {}
void index_note_renamed(const char*, const char*) {}
void index_note_removed(const char*) {}

// Keeps live queries up to date. One thread per process (started with the
// first live query, ended with the last) looks at the live queries when the
// layer of this process has changed a file (only the files it changed are
// checked again; after a rename the whole query runs again), or when another
// program has committed to the volume's index (checked twice a second; the
// whole query runs again), and reports
// the entries that started or stopped matching.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>

#include "SupportDefs.h"

class QueryNode;

class LiveQueryWatcher {
public:
	// opcode is B_ENTRY_CREATED or B_ENTRY_REMOVED.
	using Sender = std::function<void(int32 opcode, const std::string& path)>;

	// Watches tree on the volume; matching is what matched at Fetch.
	static int64 Add(dev_t device, std::unique_ptr<QueryNode> tree,
		std::set<std::string> matching, Sender sender);
	static void Remove(int64 id);
	// Called by the index notices of this process; cheap. A change of path
	// (its attributes, its creation or removal); a rename changes both.
	static void NoteLocalChange(const char* path, const char* otherPath = nullptr);
	// Looks at every live query once, now, on the calling thread: the
	// pending local changes, and the whole query when anything else may
	// have changed.
	static void CheckNow();
};

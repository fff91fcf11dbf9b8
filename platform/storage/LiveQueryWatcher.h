// Keeps live queries up to date. One thread per process (started with the
// first live query, ended with the last) looks at every live query when the
// layer of this process has changed a file, or when another program has
// committed to the volume's index (checked twice a second), and reports the
// entries that started or stopped matching.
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
	// Called by the index notices of this process; cheap.
	static void NoteLocalChange();
	// Looks at every live query once, now, on the calling thread.
	static void CheckNow();
};

// Checks a file against a query tree by the attributes it holds now, read
// by path without opening the file: one system call an attribute the tree
// needs (values kept in the attribute store count as well). The folder of
// the entry is looked at once while the checked entries stay in it.
//
// One matcher serves one thread.
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "QueryNode.h"

class QueryMatcher {
public:
	enum Outcome {
		kNoMatch,
		kMatch,
		// The entry is not there (any more).
		kGone,
	};

	// What the check of one entry found.
	struct Result {
		Outcome outcome = kNoMatch;
		// The folder holding the entry (for its entry_ref), when it matched.
		dev_t device = -1;
		ino_t directory = 0;
		// The attributes read on the way: name, whether present, value.
		struct Read {
			std::string name;
			bool present;
			QueryAttrValue value;
		};
		std::vector<Read> read;
	};

	QueryMatcher(const QueryNode& tree, dev_t device);

	// Checks the entry at path; extra names attributes to read as well
	// when it matches (for the caller, so it need not read them again).
	void Check(const std::string& path, Result* result,
		const std::vector<std::string>* extra = nullptr);

	// True when the entry at path exists on the volume and matches. exists,
	// when given, tells whether the entry is there at all.
	static bool Matches(const QueryNode& tree, dev_t device, const std::string& path,
		bool* exists = nullptr);

private:
	// The folder's stat, reused while entries stay in it; false when it is
	// no folder of the volume. *gone when it is not there.
	bool Folder(const std::string& folder, dev_t* device, ino_t* inode, bool* gone);

	const QueryNode& fTree;
	dev_t fDevice;
	std::string fFolder;
	bool fFolderOk = false;
	bool fFolderGone = false;
	dev_t fFolderDevice = -1;
	ino_t fFolderInode = 0;
	// The folder's file system sets the change time at every attribute change.
	bool fFolderStamps = false;
};

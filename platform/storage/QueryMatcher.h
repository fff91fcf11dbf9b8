// Checks a file against a query tree by the attributes it holds now (read
// through BNode, so values kept in the attribute store count as well).
#pragma once

#include <string>
#include <sys/types.h>

class QueryNode;

class QueryMatcher {
public:
	// True when the entry at path exists on the volume and matches. exists,
	// when given, tells whether the entry is there at all.
	static bool Matches(const QueryNode& tree, dev_t device, const std::string& path,
		bool* exists = nullptr);
};

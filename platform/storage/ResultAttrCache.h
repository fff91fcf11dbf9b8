// The result attributes a query read of an entry, kept per path with the
// entry's inode and change time (nanoseconds) they were read in, so a later
// query hands them over again without reading them while the entry did not
// change. Only for file systems that set the change time when an attribute
// changes, and only when that time lies well before the moment the values
// were read (a change within the same tick of the file system's clock would
// keep it); anything else is read again.
//
// Private to the storage kit; shared by the threads of a process.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "QueryMatcher.h"
#include "SupportDefs.h"

class ResultAttrCache {
public:
	// The state of an entry its values were read in.
	struct Stamp {
		dev_t device = -1;
		ino_t inode = 0;
		int64 ctime = 0;
		bool operator==(const Stamp&) const = default;
	};

	// The stamp of the entry at path (a link is not followed); false when it
	// cannot be taken.
	static bool Take(const char* path, Stamp* stamp);
	// True when stamp may stand for values read from now on: its change time
	// lies at least the margin before the system's clock.
	static bool Settled(const Stamp& stamp);
	// True when the file system of the folder at path sets the change time
	// whenever an attribute changes.
	static bool StampsChanges(const char* folder);

	// Appends to *read the values of names kept for path under stamp, leaving
	// out names *read holds already; false (and *read untouched) when they
	// are not all kept under that stamp.
	static bool Lookup(const std::string& path, const std::vector<std::string>& names,
		const Stamp& stamp, std::vector<QueryMatcher::Result::Read>* read);
	// Keeps the values of names in read for path, read under stamp.
	static void Store(const std::string& path, const std::vector<std::string>& names,
		const Stamp& stamp, const std::vector<QueryMatcher::Result::Read>& read);
	// Forgets every entry.
	static void Clear();
	// The margin, for tests (the default is a second).
	static void SetMarginNs(int64 margin);
};

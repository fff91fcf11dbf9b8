// Fills new indexes of a volume on a thread of its own: one walk of the
// folder the index fills from serves every index waiting when it starts,
// and what it finds goes to the index in batches, each in one transaction,
// so the index stays usable (and queries find what is recorded so far).
// An index stays marked as filling in its database (with the process id of
// the program filling it) until its walk is done; a program that opens an
// index marked by a program no longer running fills it again, so a program
// may end during a fill (the walk stops at the next folder).
//
// Private to the storage kit.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QueryNode.h"

class VolumeIndex;

class IndexFiller {
public:
	// One value found by the walk; readable false: present, value not read.
	struct Row {
		std::string path;
		std::string name;
		bool readable;
		QueryAttrValue value;
	};

	explicit IndexFiller(VolumeIndex& index);
	// Stops a walk under way (its indexes stay marked as filling).
	~IndexFiller();

	// Fills the index name (joining the next walk).
	void Add(const std::string& name);
	// Waits until no fill is waiting or under way.
	void Wait();
	// Stops the walk under way and any later one (the indexes stay marked
	// as filling); at the end of the program this runs for every filler.
	void Stop();

private:
	void Run();
	// One walk for names; false when stopped.
	bool Fill(const std::set<std::string>& names);

	VolumeIndex& fIndex;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::set<std::string> fPending;
	size_t fAdds = 0;
	bool fBusy = false;
	bool fStop = false;
	// A caller waits: the walk starts without gathering more indexes.
	bool fHurry = false;
	std::thread fThread;
};

// Checks the candidates of a query against their files on a few threads of
// its own, a bounded number of candidates ahead of the caller, who takes
// the results in order (and checks candidates itself while its next result
// is not ready). Every result is a live check (QueryMatcher): the
// threads only make the file system's latency overlap. Few candidates are
// checked on the caller's thread.
//
// Private to the storage kit.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "QueryMatcher.h"

class QueryNode;

class QueryChecker {
public:
	// tree and candidates must outlive the checker; extra names attributes
	// also read for every match.
	QueryChecker(const QueryNode& tree, dev_t device, const std::vector<std::string>& candidates,
		std::vector<std::string> extra = {});
	~QueryChecker();
	QueryChecker(const QueryChecker&) = delete;
	QueryChecker& operator=(const QueryChecker&) = delete;

	// The result of candidate i, waiting until it is checked. Results are
	// taken in order (i never decreases); the previous one stays valid
	// until the next call.
	const QueryMatcher::Result& Result(size_t i);

	// Threads used for this many candidates and more.
	static constexpr size_t kParallelFrom = 128;

private:
	void Work();
	void Stop();
	void CheckChunk(QueryMatcher& matcher, size_t chunk);

	const QueryNode& fTree;
	dev_t fDevice;
	const std::vector<std::string>& fCandidates;
	std::vector<std::string> fExtra;
	std::vector<QueryMatcher::Result> fResults;
	// Chunks done, one flag each; chunks are claimed in order.
	std::unique_ptr<std::atomic<bool>[]> fDone;
	size_t fChunks;
	std::atomic<size_t> fNextChunk{0};
	// The caller's position, which bounds how far the threads run ahead.
	std::atomic<size_t> fCallerChunk{0};
	std::atomic<bool> fStop{false};
	std::mutex fLock;
	std::condition_variable fChunkDone;
	std::condition_variable fRoom;
	std::vector<std::thread> fThreads;
	// The caller's own matcher when no threads run, and the one it helps
	// the threads with.
	std::unique_ptr<QueryMatcher> fInline;
	std::unique_ptr<QueryMatcher> fCallerMatcher;
};

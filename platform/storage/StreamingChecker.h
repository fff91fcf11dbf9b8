// Checks the candidates of a query, also while the index is still
// returning them: each full chunk of candidates goes to a few threads at once, so the
// file system's latency overlaps the index's. Once the last is added, the
// results can be taken in any order (the caller checks chunks itself while
// the one it needs is not ready). Every result is a live check
// (QueryMatcher), made after Fetch began.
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

class StreamingChecker {
public:
	// tree must outlive the checker; extra names attributes also read for
	// every match.
	StreamingChecker(const QueryNode& tree, dev_t device, std::vector<std::string> extra = {});
	// A checker of candidates known already (added and finished at once).
	static std::unique_ptr<StreamingChecker> ForCandidates(const QueryNode& tree, dev_t device,
		const std::vector<std::string>& candidates, std::vector<std::string> extra = {});
	~StreamingChecker();
	StreamingChecker(const StreamingChecker&) = delete;
	StreamingChecker& operator=(const StreamingChecker&) = delete;

	// Adds a candidate (one thread adds them all).
	void Add(std::string path);
	// After the last Add.
	void Finish();

	// The candidates added, in their order; valid after Finish.
	size_t Count() const { return fCount; }
	const std::string& Path(size_t i) const;
	// The result of candidate i, waiting until it is checked (after Finish).
	const QueryMatcher::Result& Result(size_t i);
	// Frees what the result of candidate i holds.
	void Release(size_t i);

	// Threads are started once this many candidates have come.
	static constexpr size_t kParallelFrom = 128;

private:
	struct Chunk;

	void Work();
	void StartThreads();
	// Claims the next chunk ready to be checked, with fLock held; false
	// when none is.
	bool Claim(size_t* chunk);
	void CheckChunk(QueryMatcher& matcher, size_t chunk);

	const QueryNode& fTree;
	dev_t fDevice;
	std::vector<std::string> fExtra;

	std::mutex fLock;
	std::condition_variable fReady;
	std::condition_variable fChunkDone;
	// Guarded by fLock while adding; fixed after Finish.
	std::vector<std::unique_ptr<Chunk>> fChunks;
	// Chunks handed out for checking, in order.
	size_t fNextChunk = 0;
	bool fFinished = false;
	bool fStop = false;
	size_t fCount = 0;
	// The chunk being filled by Add (not yet visible to the threads).
	std::unique_ptr<Chunk> fFilling;

	std::vector<std::thread> fThreads;
	std::unique_ptr<QueryMatcher> fCallerMatcher;
};

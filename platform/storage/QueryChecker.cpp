/*
 * Checks candidates against a query, on several threads when the list is long enough, and hands
 * the results out by index. Threads claim chunks of 32 through fNextChunk, write to separate slots
 * of fResults and mark each chunk in fDone. Result must be asked for in rising order, since moving
 * to a later chunk clears the earlier results and lets the threads go further.
 */
#include "QueryChecker.h"

#include <algorithm>

namespace {

// Candidates a thread takes at once (consecutive paths share folders).
constexpr size_t kChunk = 32;
// How many chunks the threads may run ahead of the caller.
constexpr size_t kAhead = 32;
constexpr unsigned kMaxThreads = 4;

} // namespace

QueryChecker::QueryChecker(const QueryNode& tree, dev_t device,
	const std::vector<std::string>& candidates, std::vector<std::string> extra)
	: fTree(tree), fDevice(device), fCandidates(candidates), fExtra(std::move(extra)),
	  fResults(candidates.size()), fChunks((candidates.size() + kChunk - 1) / kChunk)
{
	// hardware_concurrency may return 0, which becomes 1 here and leads to checking inline.
	unsigned threads = std::min(kMaxThreads, std::max(1u, std::thread::hardware_concurrency()));
	if (candidates.size() < kParallelFrom || threads < 2) {
		fInline = std::make_unique<QueryMatcher>(fTree, fDevice);
		return;
	}
	fCallerMatcher = std::make_unique<QueryMatcher>(fTree, fDevice);
	fDone = std::make_unique<std::atomic<bool>[]>(fChunks);
	// The flags must be set before the first thread starts, as a thread may finish its chunk at
	// once.
	for (size_t i = 0; i < fChunks; i++)
		fDone[i] = false;
	threads = unsigned(std::min<size_t>(threads, fChunks));
	for (unsigned i = 0; i < threads; i++)
		fThreads.emplace_back([this] { Work(); });
}

QueryChecker::~QueryChecker()
{
	Stop();
}

// Threads waiting for room are woken to see fStop. Clearing the list makes a second call harmless.
void QueryChecker::Stop()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fStop = true;
	}
	fRoom.notify_all();
	for (std::thread& thread : fThreads)
		thread.join();
	fThreads.clear();
}

void QueryChecker::Work()
{
	QueryMatcher matcher(fTree, fDevice);
	while (!fStop) {
		size_t chunk = fNextChunk.fetch_add(1);
		if (chunk >= fChunks)
			return;
		// With the caller at chunk 0, chunks 0 to 31 (1024 candidates) may be checked; a thread
		// that claimed chunk 32 waits until the caller moves on.
		if (chunk >= fCallerChunk + kAhead) {
			std::unique_lock<std::mutex> guard(fLock);
			fRoom.wait(guard, [&] { return fStop || chunk < fCallerChunk + kAhead; });
			if (fStop)
				return;
		}
		CheckChunk(matcher, chunk);
	}
}

const QueryMatcher::Result& QueryChecker::Result(size_t i)
{
	if (fInline) {
		fInline->Check(fCandidates[i], &fResults[i], fExtra.empty() ? nullptr : &fExtra);
		return fResults[i];
	}
	size_t chunk = i / kChunk;
	if (chunk != fCallerChunk) {
		// The results before this chunk are no longer asked for.
		for (size_t done = fCallerChunk * kChunk; done < chunk * kChunk && done < fResults.size();
			 done++)
			fResults[done] = QueryMatcher::Result();
		{
			std::lock_guard<std::mutex> guard(fLock);
			fCallerChunk = chunk;
		}
		fRoom.notify_all();
	}
	// While the chunk is not done the caller checks chunks itself, so a
	// busy machine that leaves the threads waiting never leaves it idle.
	while (!fDone[chunk].load(std::memory_order_acquire)) {
		// The exchange succeeds only if no thread took the same chunk in between, so a chunk is
		// checked once.
		size_t next = fNextChunk.load();
		if (next < fChunks && next < chunk + kAhead
			&& fNextChunk.compare_exchange_strong(next, next + 1)) {
			CheckChunk(*fCallerMatcher, next);
			continue;
		}
		std::unique_lock<std::mutex> guard(fLock);
		fChunkDone.wait(guard, [&] { return fDone[chunk].load(std::memory_order_acquire); });
	}
	return fResults[i];
}

void QueryChecker::CheckChunk(QueryMatcher& matcher, size_t chunk)
{
	const std::vector<std::string>* extra = fExtra.empty() ? nullptr : &fExtra;
	size_t end = std::min(fCandidates.size(), (chunk + 1) * kChunk);
	for (size_t i = chunk * kChunk; i < end; i++)
		matcher.Check(fCandidates[i], &fResults[i], extra);
	{
		// Storing under fLock keeps the caller from missing the wake-up between testing the flag
		// and going to sleep.
		std::lock_guard<std::mutex> guard(fLock);
		fDone[chunk].store(true, std::memory_order_release);
	}
	fChunkDone.notify_all();
}

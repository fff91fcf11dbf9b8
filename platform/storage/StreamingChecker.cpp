/*
 * Checks query candidates in chunks, on several threads once there are enough, while the caller is
 * still adding. Add fills a private chunk and publishes it when full, and Finish publishes the
 * rest. Chunks are claimed in order by the threads or by a caller waiting in Result, so the work
 * gets done without threads too. fLock guards the list of chunks, the next one to claim and the
 * flags, while the checking runs outside it. Path and Result also read the list without the lock,
 * so they belong to the thread that adds.
 */
#include "StreamingChecker.h"

#include <algorithm>

namespace {

// Candidates a thread takes at once (the index returns files of one folder
// close together).
constexpr size_t kChunk = 32;
constexpr unsigned kMaxThreads = 6;

} // namespace

struct StreamingChecker::Chunk {
	std::vector<std::string> paths;
	// Has its full size before the chunk is published, so that slots are filled in place and do
	// not move; done tells when they may be read.
	std::vector<QueryMatcher::Result> results;
	std::atomic<bool> done{false};
};

StreamingChecker::StreamingChecker(const QueryNode& tree, dev_t device,
	std::vector<std::string> extra)
	: fTree(tree), fDevice(device), fExtra(std::move(extra)),
	  fCallerMatcher(std::make_unique<QueryMatcher>(tree, device))
{
}

std::unique_ptr<StreamingChecker> StreamingChecker::ForCandidates(const QueryNode& tree,
	dev_t device, const std::vector<std::string>& candidates, std::vector<std::string> extra)
{
	auto checker = std::make_unique<StreamingChecker>(tree, device, std::move(extra));
	for (const std::string& path : candidates)
		checker->Add(path);
	checker->Finish();
	return checker;
}

StreamingChecker::~StreamingChecker()
{
	{
		// Set under the lock so that a thread between its test and its wait does not miss the
		// wake-up. Chunks not claimed by then stay unchecked.
		std::lock_guard<std::mutex> guard(fLock);
		fStop = true;
	}
	fReady.notify_all();
	for (std::thread& thread : fThreads)
		thread.join();
}

void StreamingChecker::Add(std::string path)
{
	if (!fFilling) {
		fFilling = std::make_unique<Chunk>();
		fFilling->paths.reserve(kChunk);
	}
	fFilling->paths.push_back(std::move(path));
	fCount++;
	if (fFilling->paths.size() < kChunk)
		return;
	fFilling->results.resize(kChunk);
	{
		std::lock_guard<std::mutex> guard(fLock);
		fChunks.push_back(std::move(fFilling));
	}
	fReady.notify_one();
	if (fThreads.empty() && fCount >= kParallelFrom)
		StartThreads();
}

void StreamingChecker::Finish()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fFilling) {
			fFilling->results.resize(fFilling->paths.size());
			fChunks.push_back(std::move(fFilling));
		}
		fFinished = true;
	}
	fReady.notify_all();
}

void StreamingChecker::StartThreads()
{
	// The thread adding candidates is busy with the index meanwhile.
	const unsigned cores = std::thread::hardware_concurrency();
	// 8 cores give 6 threads and 4 give 3; 2 cores, or an unknown count of 0, start none, and the
	// caller does the checking in Result.
	const unsigned threads = std::min(kMaxThreads, cores > 1 ? cores - 1 : 0);
	if (threads < 2)
		return;
	for (unsigned i = 0; i < threads; i++)
		fThreads.emplace_back([this] { Work(); });
}

const std::string& StreamingChecker::Path(size_t i) const
{
	// Candidate 70 is in chunk 2 at place 6. This holds because chunks before the last are
	// published full.
	return fChunks[i / kChunk]->paths[i % kChunk];
}

// Call with fLock held, so that no chunk goes out twice.
bool StreamingChecker::Claim(size_t* chunk)
{
	if (fNextChunk >= fChunks.size())
		return false;
	*chunk = fNextChunk++;
	return true;
}

void StreamingChecker::Work()
{
	QueryMatcher matcher(fTree, fDevice);
	std::unique_lock<std::mutex> guard(fLock);
	for (;;) {
		fReady.wait(guard, [&] { return fStop || fFinished || fNextChunk < fChunks.size(); });
		if (fStop)
			return;
		size_t chunk;
		if (!Claim(&chunk)) {
			if (fFinished)
				return;
			continue;
		}
		// CheckChunk takes fLock itself, so it must be free here.
		guard.unlock();
		CheckChunk(matcher, chunk);
		guard.lock();
	}
}

void StreamingChecker::CheckChunk(QueryMatcher& matcher, size_t index)
{
	Chunk* chunk;
	{
		// Add may be growing the list meanwhile; the chunk itself stays where it is once its
		// pointer is taken.
		std::lock_guard<std::mutex> guard(fLock);
		chunk = fChunks[index].get();
	}
	const std::vector<std::string>* extra = fExtra.empty() ? nullptr : &fExtra;
	for (size_t i = 0; i < chunk->paths.size(); i++) {
		QueryMatcher::Result& result = chunk->results[i];
		matcher.Check(chunk->paths[i], &result, extra);
		// Only a match's values are handed over.
		if (result.outcome != QueryMatcher::kMatch)
			std::vector<QueryMatcher::Result::Read>().swap(result.read);
	}
	{
		// Under the lock, so that Result cannot test done, miss this notification and then wait
		// for it.
		std::lock_guard<std::mutex> guard(fLock);
		chunk->done.store(true, std::memory_order_release);
	}
	fChunkDone.notify_all();
}

const QueryMatcher::Result& StreamingChecker::Result(size_t i)
{
	const size_t index = i / kChunk;
	Chunk& chunk = *fChunks[index];
	if (!chunk.done.load(std::memory_order_acquire)) {
		std::unique_lock<std::mutex> guard(fLock);
		while (!chunk.done.load(std::memory_order_acquire)) {
			// Chunks are claimed in order: while this one is not taken yet
			// the caller checks the next ones itself.
			size_t next;
			// Asked for chunk 5 with 3 next, the caller checks 3, 4 and 5 unless threads take some
			// of them; once 5 is claimed elsewhere it waits.
			if (fNextChunk <= index && Claim(&next)) {
				guard.unlock();
				CheckChunk(*fCallerMatcher, next);
				guard.lock();
				continue;
			}
			fChunkDone.wait(guard);
		}
	}
	return chunk.results[i % kChunk];
}

void StreamingChecker::Release(size_t i)
{
	// Frees the values of a result that has been used; Result gives an empty one for i afterwards.
	fChunks[i / kChunk]->results[i % kChunk] = QueryMatcher::Result();
}

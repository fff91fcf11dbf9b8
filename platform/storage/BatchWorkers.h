// Hands items from one thread, in batches, to a few threads of their own,
// which turn each batch into results that the first thread takes back: so
// a walk of a folder tree goes on while the file system answers for what it
// met. A bounded number of batches waits for the threads (Add waits while
// it is reached).
//
// Private to the storage kit.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

template <typename Item, typename Result>
class BatchWorkers {
public:
	// work turns a batch into results (appended), on the threads.
	using Work = std::function<void(std::vector<Item>& batch, std::vector<Result>* results)>;

	BatchWorkers(unsigned threads, size_t batchSize, Work work)
		: fBatchSize(batchSize), fWork(std::move(work))
	{
		threads = std::min(threads, std::max(1u, std::thread::hardware_concurrency()));
		for (unsigned i = 0; i < threads; i++)
			fThreads.emplace_back([this] { Run(); });
		fBatch.reserve(fBatchSize);
	}

	// Drops what still waits.
	~BatchWorkers() { Finish(false); }

	BatchWorkers(const BatchWorkers&) = delete;
	BatchWorkers& operator=(const BatchWorkers&) = delete;

	// True when the item filled a batch, which went to the threads.
	bool Add(Item item)
	{
		fBatch.push_back(std::move(item));
		if (fBatch.size() < fBatchSize)
			return false;
		HandOver();
		return true;
	}

	// The results that came back so far.
	std::vector<Result> Take()
	{
		std::vector<Result> results;
		std::lock_guard<std::mutex> guard(fLock);
		results.swap(fResults);
		return results;
	}

	// Hands over the last batch (or, without keep, drops every batch not
	// yet taken) and waits for the threads; Take then gives the rest.
	void Finish(bool keep)
	{
		if (keep)
			HandOver();
		{
			std::lock_guard<std::mutex> guard(fLock);
			fDone = true;
			if (!keep)
				fWaiting.clear();
		}
		fChanged.notify_all();
		for (std::thread& thread : fThreads)
			thread.join();
		fThreads.clear();
	}

private:
	static constexpr size_t kWaitingBatches = 16;

	void HandOver()
	{
		if (fBatch.empty())
			return;
		{
			std::unique_lock<std::mutex> guard(fLock);
			fChanged.wait(guard, [this] { return fWaiting.size() < kWaitingBatches; });
			fWaiting.push_back(std::move(fBatch));
		}
		fChanged.notify_all();
		fBatch.clear();
		fBatch.reserve(fBatchSize);
	}

	void Run()
	{
		std::unique_lock<std::mutex> guard(fLock);
		for (;;) {
			fChanged.wait(guard, [this] { return fDone || !fWaiting.empty(); });
			if (fWaiting.empty())
				return;
			std::vector<Item> batch = std::move(fWaiting.front());
			fWaiting.pop_front();
			fChanged.notify_all();
			guard.unlock();
			std::vector<Result> results;
			fWork(batch, &results);
			guard.lock();
			for (Result& result : results)
				fResults.push_back(std::move(result));
		}
	}

	const size_t fBatchSize;
	const Work fWork;
	std::vector<Item> fBatch;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::deque<std::vector<Item>> fWaiting;
	std::vector<Result> fResults;
	bool fDone = false;
	std::vector<std::thread> fThreads;
};

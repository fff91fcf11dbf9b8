// The helper that hands walked entries to threads: every item's results
// come back once, also while they are taken during the adding, and a walk
// that stops leaves no thread running.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <thread>

#include "BatchWorkers.h"

namespace {

using Doubler = BatchWorkers<int, int>;

void Double(std::vector<int>& batch, std::vector<int>* results)
{
	for (int item : batch)
		results->push_back(item * 2);
}

} // namespace

TEST(BatchWorkers, EveryResultComesBackOnce)
{
	struct Case {
		const char* label;
		unsigned threads;
		size_t batch;
		int items;
		bool takeWhileAdding;
	};
	const Case cases[] = {
		{"no items", 3, 8, 0, false},
		{"fewer than a batch", 3, 8, 5, false},
		{"exact batches", 2, 10, 1000, false},
		{"many small batches", 4, 3, 20000, true},
		{"one thread", 1, 64, 5000, true},
	};
	for (const Case& c : cases) {
		Doubler workers(c.threads, c.batch, Double);
		std::vector<int> seen;
		for (int i = 0; i < c.items; i++)
			if (workers.Add(i) && c.takeWhileAdding)
				for (int result : workers.Take())
					seen.push_back(result);
		workers.Finish(true);
		for (int result : workers.Take())
			seen.push_back(result);
		std::sort(seen.begin(), seen.end());
		std::vector<int> expected(size_t(c.items));
		for (int i = 0; i < c.items; i++)
			expected[size_t(i)] = 2 * i;
		EXPECT_EQ(seen, expected) << c.label;
	}
}

TEST(BatchWorkers, AStoppedWalkEndsItsThreads)
{
	std::atomic<int> worked{0};
	{
		BatchWorkers<int, int> workers(2, 1, [&](std::vector<int>& batch, std::vector<int>*) {
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
			worked += int(batch.size());
		});
		// More than may wait: Add waits for room.
		for (int i = 0; i < 40; i++)
			workers.Add(i);
		workers.Finish(false);
		// Nothing runs after Finish.
		const int atFinish = worked.load();
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		EXPECT_EQ(worked.load(), atFinish);
		EXPECT_LE(atFinish, 40);
	}
	// Destroyed without Finish while batches wait.
	{
		BatchWorkers<int, int> workers(2, 1, [](std::vector<int>&, std::vector<int>*) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		});
		for (int i = 0; i < 20; i++)
			workers.Add(i);
	}
}

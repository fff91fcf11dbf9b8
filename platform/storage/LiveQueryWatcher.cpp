#include "LiveQueryWatcher.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "BQuery.h"
#include "QueryMatcher.h"
#include "QueryNode.h"
#include "VolumeIndex.h"

namespace {

struct LiveQuery {
	dev_t device;
	std::unique_ptr<QueryNode> tree;
	std::set<std::string> matching;
	LiveQueryWatcher::Sender sender;
	int64 seenCounter = -1;
};

class Watcher {
public:
	~Watcher() { Stop(); }

	int64 Add(std::unique_ptr<LiveQuery> query)
	{
		std::lock_guard<std::mutex> guard(fLock);
		int64 id = ++fNextId;
		VolumeIndex* index = VolumeIndex::ForDevice(query->device);
		if (index)
			query->seenCounter = index->ChangeCounter();
		fQueries[id] = std::shared_ptr<LiveQuery>(std::move(query));
		fAny = true;
		if (!fThread.joinable()) {
			fStop = false;
			fThread = std::thread([this] { Run(); });
		}
		return id;
	}

	void Remove(int64 id)
	{
		bool stop = false;
		{
			std::lock_guard<std::mutex> guard(fLock);
			fQueries.erase(id);
			fAny = !fQueries.empty();
			stop = fQueries.empty();
		}
		// Waits for a round that may still use the query's sender.
		{ std::lock_guard<std::mutex> round(fRoundLock); }
		if (stop)
			Stop();
	}

	void Note()
	{
		if (!fAny)
			return;
		fDirty = true;
		fWake.notify_all();
	}

	void Round(bool force)
	{
		std::lock_guard<std::mutex> round(fRoundLock);
		std::vector<std::shared_ptr<LiveQuery>> queries;
		{
			std::lock_guard<std::mutex> guard(fLock);
			for (auto& [id, query] : fQueries)
				queries.push_back(query);
		}
		bool local = fDirty.exchange(false);
		for (auto& query : queries) {
			VolumeIndex* index = VolumeIndex::ForDevice(query->device);
			if (!index)
				continue;
			int64 counter = index->ChangeCounter();
			if (!force && !local && counter == query->seenCounter)
				continue;
			query->seenCounter = counter;
			std::vector<std::string> candidates;
			if (index->Candidates(*query->tree, &candidates) != B_OK)
				continue;
			std::set<std::string> now;
			for (const std::string& path : candidates)
				if (QueryMatcher::Matches(*query->tree, query->device, path))
					now.insert(path);
			for (const std::string& path : query->matching)
				if (!now.count(path))
					query->sender(B_ENTRY_REMOVED, path);
			for (const std::string& path : now)
				if (!query->matching.count(path))
					query->sender(B_ENTRY_CREATED, path);
			query->matching = std::move(now);
		}
	}

private:
	void Run()
	{
		std::unique_lock<std::mutex> guard(fLock);
		while (!fStop) {
			fWake.wait_for(guard, std::chrono::milliseconds(500),
				[this] { return fStop || fDirty.load(); });
			if (fStop)
				break;
			guard.unlock();
			Round(false);
			guard.lock();
		}
	}

	void Stop()
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fStop = true;
		}
		fWake.notify_all();
		if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
			fThread.join();
		else if (fThread.joinable())
			fThread.detach();
	}

	std::mutex fLock;
	std::mutex fRoundLock;
	std::condition_variable fWake;
	std::map<int64, std::shared_ptr<LiveQuery>> fQueries;
	std::thread fThread;
	bool fStop = false;
	int64 fNextId = 0;
	std::atomic<bool> fDirty{false};
	std::atomic<bool> fAny{false};
};

Watcher& watcher()
{
	static Watcher instance;
	return instance;
}

} // namespace

int64 LiveQueryWatcher::Add(dev_t device, std::unique_ptr<QueryNode> tree,
	std::set<std::string> matching, Sender sender)
{
	auto query = std::make_unique<LiveQuery>();
	query->device = device;
	query->tree = std::move(tree);
	query->matching = std::move(matching);
	query->sender = std::move(sender);
	return watcher().Add(std::move(query));
}

void LiveQueryWatcher::Remove(int64 id)
{
	watcher().Remove(id);
}

void LiveQueryWatcher::NoteLocalChange()
{
	watcher().Note();
}

void LiveQueryWatcher::CheckNow()
{
	watcher().Round(true);
}

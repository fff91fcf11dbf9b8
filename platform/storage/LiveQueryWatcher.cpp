/*
 * Keeps, for each live query, the set of paths last known to match, and calls its sender when a
 * path enters or leaves that set. Notices only record paths and set fDirty; the work happens in
 * Round, run by the watcher's thread or by CheckNow. Round takes a snapshot under fLock, then
 * rechecks either the noted paths (Partial) or the whole query (Full). Where both locks are held,
 * fRoundLock is taken before fLock, and fRoundLock lets one round run at a time.
 */
#include "LiveQueryWatcher.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <new>
#include <mutex>
#include <thread>
#include <vector>

#include "BQuery.h"
#include "QueryMatcher.h"
#include "StreamingChecker.h"
#include "QueryNode.h"
#include "VolumeIndex.h"

namespace {

// Past this many pending paths a round runs the whole queries instead.
constexpr size_t kMaxPendingPaths = 512;

// matching is what the receiver has been told so far, so it may change only together with a
// report. A query with narrowed false is passed over by each round. seenVersion stays -1 until an
// index has supplied a count.
struct LiveQuery {
	dev_t device;
	std::unique_ptr<QueryNode> tree;
	std::set<std::string> matching;
	LiveQueryWatcher::Sender sender;
	bool narrowed = true;
	int64 seenVersion = -1;
};

bool is_below(const std::string& path, const std::string& folder)
{
	// The slash test keeps siblings apart: "/a/bc" starts with "/a/b" but is not below it.
	return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
		&& path[folder.size()] == '/';
}

// Set once the watcher is gone at exit; later notices are dropped.
std::atomic<bool> gWatcherGone{false};

class Watcher {
public:
	Watcher()
	{
		pthread_atfork(&Watcher::BeforeFork, &Watcher::AfterForkInParent,
			&Watcher::AfterForkInChild);
	}

	// The flag goes up before the thread is stopped, so a notice that arrives during exit no
	// longer reaches this object.
	~Watcher()
	{
		gWatcherGone = true;
		Stop();
	}

	int64 Add(std::unique_ptr<LiveQuery> query)
	{
		VolumeIndex* index = VolumeIndex::ForDevice(query->device);
		if (index) {
			// The count is read before the query becomes visible to rounds, so a commit by another
			// program after this point shows up as a different version.
			query->seenVersion = index->OtherChanges();
			query->narrowed = index->Narrows(*query->tree);
		}
		std::lock_guard<std::mutex> guard(fLock);
		int64 id = ++fNextId;
		fQueries[id] = std::shared_ptr<LiveQuery>(std::move(query));
		fAny = true;
		// Stop leaves the handle unjoinable, so the first query added after the last one went
		// starts a new thread; fStop must be cleared first or Run would end at once.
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
			// A round under way may still hold this query through its own shared_ptr, so erasing
			// it here does not destroy it under that round.
			fQueries.erase(id);
			fAny = !fQueries.empty();
			stop = fQueries.empty();
		}
		// Waits for a round that may still use the query's sender.
		{ std::lock_guard<std::mutex> round(fRoundLock); }
		if (stop)
			Stop();
	}

	void Note(const char* path, const char* otherPath)
	{
		// With no live query a notice costs one atomic read and takes no lock.
		if (!fAny)
			return;
		{
			std::lock_guard<std::mutex> guard(fLock);
			// A rename may move a whole folder: the queries run again.
			if (otherPath || fPending.size() >= kMaxPendingPaths)
				fPendingOverflow = true;
			else if (path)
				fPending.insert(path);
			fDirty = true;
		}
		fWake.notify_all();
	}

	// Emptying fPending and clearing fDirty in the same locked block means a notice that comes
	// later counts for the next round and is not lost. The checks and senders then run without
	// fLock, so notices are not held up by a slow query.
	void Round()
	{
		std::lock_guard<std::mutex> round(fRoundLock);
		std::vector<std::shared_ptr<LiveQuery>> queries;
		std::set<std::string> pending;
		bool overflow;
		{
			std::lock_guard<std::mutex> guard(fLock);
			for (auto& [id, query] : fQueries)
				queries.push_back(query);
			pending.swap(fPending);
			overflow = fPendingOverflow;
			fPendingOverflow = false;
			fDirty = false;
		}
		for (auto& query : queries) {
			if (!query->narrowed)
				continue;
			VolumeIndex* index = VolumeIndex::ForDevice(query->device);
			if (!index)
				continue;
			int64 version = index->OtherChanges();
			// An overflow makes the whole query run for every narrowed query whose index opens,
			// whatever its device, since the dropped paths are unknown. The version was read
			// before Full runs, so a commit during the run triggers another one next time.
			if (overflow || version != query->seenVersion) {
				query->seenVersion = version;
				Full(*query, *index);
			} else {
				Partial(*query, pending);
			}
		}
	}

	bool Dirty() const { return fDirty; }

private:
	// Only transitions are sent: a path that matched before and still matches after an attribute
	// write causes no message.
	void Report(LiveQuery& query, const std::string& path, bool matches)
	{
		bool was = query.matching.count(path) > 0;
		if (matches && !was) {
			query.matching.insert(path);
			query.sender(B_ENTRY_CREATED, path);
		} else if (!matches && was) {
			query.matching.erase(path);
			query.sender(B_ENTRY_REMOVED, path);
		}
	}

	void Full(LiveQuery& query, VolumeIndex& index)
	{
		std::vector<std::string> candidates;
		// A failed lookup leaves matching as it was; going on with an empty list would report each
		// entry as removed.
		if (index.Candidates(*query.tree, &candidates) != B_OK)
			return;
		std::set<std::string> now;
		auto checker = StreamingChecker::ForCandidates(*query.tree, query.device, candidates);
		for (size_t i = 0; i < candidates.size(); i++)
			if (checker->Result(i).outcome == QueryMatcher::kMatch)
				now.insert(candidates[i]);
		// Report erases from query.matching, so the paths to drop are collected first instead of
		// being reported while iterating over that set.
		std::vector<std::string> gone;
		for (const std::string& path : query.matching)
			if (!now.count(path))
				gone.push_back(path);
		for (const std::string& path : gone)
			Report(query, path, false);
		for (const std::string& path : now)
			Report(query, path, true);
	}

	void Partial(LiveQuery& query, const std::set<std::string>& pending)
	{
		for (const std::string& path : pending) {
			Report(query, path, QueryMatcher::Matches(*query.tree, query.device, path));
			// A folder that went takes the entries below it along.
			std::vector<std::string> below;
			for (auto it = query.matching.upper_bound(path);
				 it != query.matching.end() && is_below(*it, path); ++it)
				below.push_back(*it);
			for (const std::string& entry : below)
				Report(query, entry, QueryMatcher::Matches(*query.tree, query.device, entry));
		}
	}

	void Run()
	{
		std::unique_lock<std::mutex> guard(fLock);
		while (!fStop) {
			// The wait also ends after 500 ms without a notice, and a round then runs anyway; this
			// is how commits by other programs are found, as they set no flag here.
			fWake.wait_for(guard, std::chrono::milliseconds(500),
				[this] { return fStop || fDirty.load(); });
			if (fStop)
				break;
			// Round locks fRoundLock and then fLock itself, so holding fLock here would deadlock.
			guard.unlock();
			Round();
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
		// The join happens outside fLock because Run must take that lock again to leave its wait.
		// A thread cannot join itself, hence the comparison of ids.
		if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
			fThread.join();
		else if (fThread.joinable())
			fThread.detach();
	}

	// A fork must not copy the locks while the watcher's thread holds them:
	// the child would wait for them for ever. The child has no watcher
	// thread; its live queries are its parent's, so it starts with none.
	static void BeforeFork();
	static void AfterForkInParent();
	static void AfterForkInChild();

	std::mutex fLock;
	std::mutex fRoundLock;
	std::condition_variable fWake;
	std::map<int64, std::shared_ptr<LiveQuery>> fQueries;
	std::set<std::string> fPending;
	bool fPendingOverflow = false;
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

void Watcher::BeforeFork()
{
	if (gWatcherGone)
		return;
	Watcher& w = watcher();
	// Taking fRoundLock first, as Round does, makes the fork wait until a round under way has
	// finished.
	w.fRoundLock.lock();
	w.fLock.lock();
}

void Watcher::AfterForkInParent()
{
	if (gWatcherGone)
		return;
	Watcher& w = watcher();
	w.fLock.unlock();
	w.fRoundLock.unlock();
}

void Watcher::AfterForkInChild()
{
	if (gWatcherGone)
		return;
	Watcher& w = watcher();
	// Placement new replaces the objects without running their destructors; destroying a
	// std::thread that is still joinable would terminate the child.
	new (&w.fLock) std::mutex();
	new (&w.fRoundLock) std::mutex();
	new (&w.fWake) std::condition_variable();
	// The parent's thread does not exist here: its handle is forgotten.
	new (&w.fThread) std::thread();
	// fNextId is kept, so an id inherited from the parent never names a query added in the child.
	w.fQueries.clear();
	w.fPending.clear();
	w.fPendingOverflow = false;
	w.fStop = false;
	w.fDirty = false;
	w.fAny = false;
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
	if (!gWatcherGone)
		watcher().Remove(id);
}

void LiveQueryWatcher::NoteLocalChange(const char* path, const char* otherPath)
{
	if (!gWatcherGone)
		watcher().Note(path, otherPath);
}

void LiveQueryWatcher::CheckNow()
{
	// Waits for a round already running on the watcher's thread, then does its own before
	// returning.
	watcher().Round();
}

#include "IndexFiller.h"

#include "PathUtils.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "AttrReader.h"
#include "BatchWorkers.h"
#include "VolumeIndex.h"

namespace {

// Entries a reading thread takes at once, and the threads reading.
constexpr size_t kReadBatch = 256;
constexpr unsigned kReaders = 4;
// Entries walked between two writes to the index (each one transaction).
constexpr size_t kBatchEntries = 4000;
// How long a new fill waits for others to share its walk.
constexpr auto kGather = std::chrono::milliseconds(20);
constexpr auto kGatherMost = std::chrono::milliseconds(500);

// The fillers of this process, stopped when it ends (before the static
// objects their walks may use are destroyed); never destroyed themselves.
std::mutex& fillers_lock()
{
	static auto* lock = new std::mutex;
	return *lock;
}

std::set<IndexFiller*>& fillers()
{
	static auto* all = new std::set<IndexFiller*>;
	return *all;
}

pid_t gFillersOwner = 0;

void stop_fillers_at_exit()
{
	// A forked child holds copies of its parent's fillers, not their threads.
	if (getpid() != gFillersOwner)
		return;
	std::lock_guard<std::mutex> guard(fillers_lock());
	for (IndexFiller* filler : fillers())
		filler->Stop();
}

} // namespace

IndexFiller::IndexFiller(VolumeIndex& index) : fIndex(index)
{
	static std::once_flag once;
	std::call_once(once, [] {
		gFillersOwner = getpid();
		atexit(stop_fillers_at_exit);
	});
	std::lock_guard<std::mutex> guard(fillers_lock());
	fillers().insert(this);
}

IndexFiller::~IndexFiller()
{
	{
		std::lock_guard<std::mutex> guard(fillers_lock());
		fillers().erase(this);
	}
	Stop();
}

void IndexFiller::Stop()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fStop = true;
	}
	fChanged.notify_all();
	if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
		fThread.join();
}

void IndexFiller::Add(const std::string& name)
{
	std::lock_guard<std::mutex> guard(fLock);
	fPending.insert(name);
	fAdds++;
	if (fStop)
		return;
	if (!fBusy) {
		if (fThread.joinable())
			fThread.join();
		fBusy = true;
		fThread = std::thread([this] { Run(); });
	}
	fChanged.notify_all();
}

void IndexFiller::Wait()
{
	std::unique_lock<std::mutex> guard(fLock);
	// Nobody adds an index while its maker waits: the walk need not wait
	// for more.
	if (fBusy) {
		fHurry = true;
		fChanged.notify_all();
	}
	fChanged.wait(guard, [this] { return !fBusy || fStop; });
}

void IndexFiller::Run()
{
	std::unique_lock<std::mutex> guard(fLock);
	while (!fStop && !fPending.empty()) {
		// Indexes made one after another share the walk: it starts once no
		// new one came for a moment (and at the latest after kGatherMost).
		const auto latest = std::chrono::steady_clock::now() + kGatherMost;
		size_t adds;
		do {
			adds = fAdds;
			fChanged.wait_for(guard, kGather, [this] { return fStop || fHurry; });
		} while (!fStop && !fHurry && adds != fAdds
			&& std::chrono::steady_clock::now() < latest);
		fHurry = false;
		if (fStop)
			break;
		std::set<std::string> names;
		names.swap(fPending);
		guard.unlock();
		bool done = Fill(names);
		guard.lock();
		if (!done)
			break;
	}
	fBusy = false;
	fHurry = false;
	fChanged.notify_all();
}

bool IndexFiller::Fill(const std::set<std::string>& names)
{
	const std::string root = fIndex.FillRoot();
	if (root.empty()) {
		fIndex.FinishFill(names);
		return true;
	}
	const std::string skip = fIndex.OwnDataFolder();
	const dev_t device = fIndex.Device();

	// The walk hands the entries it meets to a few threads that read the
	// attributes (the file system's latency overlaps); their rows are
	// written from the walk's thread.
	BatchWorkers<std::string, Row> readers(kReaders, kReadBatch,
		[&names](std::vector<std::string>& batch, std::vector<Row>* rows) {
			for (const std::string& path : batch)
				for (const std::string& name : names) {
					Row row{path, name, false, {}};
					bool gone = false;
					status_t status = AttrReader::Read(path.c_str(), name.c_str(),
						&row.value.type, &row.value.data, &gone);
					if (status == B_ENTRY_NOT_FOUND || gone)
						continue;
					row.readable = status == B_OK;
					rows->push_back(std::move(row));
				}
		});
	size_t walked = 0;
	auto look = [&](const std::string& path) {
		readers.Add(path);
		if (++walked % kBatchEntries == 0)
			fIndex.StoreFillRows(readers.Take());
	};
	const bool finished = storage_paths::WalkVolumeTree(root, device, skip,
		[&](const std::string& folder) {
			{
				std::lock_guard<std::mutex> guard(fLock);
				if (fStop)
					return false;
			}
			look(folder);
			return true;
		},
		look,
		[](const std::string&, int) {});
	readers.Finish(finished);
	if (!finished)
		return false;
	const std::vector<Row> rows = readers.Take();
	fIndex.StoreFillRows(rows);
	fIndex.FinishFill(names);
	return true;
}

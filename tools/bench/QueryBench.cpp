// Speed of a query through the volume index against a full walk of the home
// folder that reads the same attributes: a temporary home with 10,000 event
// files (made through the storage kit, so the index is written through) and
// 100,000 other files (made plainly, then recorded with one reindex), the
// alarm-scan predicate, best of several runs of each, and their ratio.
//   QueryBench [--keep] [EVENTS [OTHERS]] | --again ROOT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <vector>

#include "BEntry.h"
#include "BFile.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "BQuery.h"
#include "BString.h"
#include "BVolume.h"
#include "BVolumeRoster.h"
#include "BenchSupport.h"
#include "entry_ref.h"
#include "fs_index.h"

namespace {

// The first term asks only that the attribute exists; the second needs the exact type. Matches()
// makes the same test by hand, so a change here must be made there too.
const char* const kPredicate = "((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Agendo'))";
const char* const kAlarms[] = {"PT5M", "PT15M", "PT1H", "None", "Rule", "PT1D"};
using bench_support::kRuns;
using bench_support::SecondsSince;

void MakeEvents(const std::string& folder, int count)
{
	std::filesystem::create_directories(folder);
	for (int i = 0; i < count; i++) {
		std::string path = folder + "/event" + std::to_string(i);
		BFile file(path.c_str(), B_CREATE_FILE | B_READ_WRITE);
		if (file.InitCheck() != B_OK) {
			fprintf(stderr, "cannot make %s\n", path.c_str());
			exit(1);
		}
		BNodeInfo(&file).SetType("text/x-Agendo");
		// The six texts rotate and serve as both summary and alarm value.
		BString text(kAlarms[i % 6]);
		file.WriteAttrString("EVENT:Summary", &text);
		// Every tenth event has no alarm, so 9,000 of 10,000 events fit kPredicate.
		if (i % 10 != 0)
			file.WriteAttrString("EVENT:Alarm", &text);
		// Values for the two pattern queries in main: of 10,000 events, 1,429 carry OOPS and 3,334
		// a capital M.
		text.SetTo(i % 7 == 0 ? "OOPS" : "wait");
		file.WriteAttrString("EVENT:Warn", &text);
		text.SetTo(i % 3 == 0 ? "-u-M--" : "-u-m--");
		file.WriteAttrString("EVENT:Extd", &text);
	}
}

// Plain files in folders of 100, every fifth typed as text, every
// hundredth with an alarm attribute of its own.
void MakeOthers(const std::string& folder, int count)
{
	for (int i = 0; i < count; i++) {
		std::string dir = folder + "/d" + std::to_string(i / 100);
		// The folder is made with its first file: file 200 creates d2, which then holds files 200
		// to 299.
		if (i % 100 == 0)
			std::filesystem::create_directories(dir);
		std::string path = dir + "/file" + std::to_string(i);
		int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
		if (fd < 0) {
			perror(path.c_str());
			exit(1);
		}
		if (i % 5 == 0) {
			// A raw attribute has its four-letter type code in front of the value. sizeof adds the
			// terminating NUL: 4 + 10 + 1 = 15 bytes.
			const char value[] = "MIMStext/plain";
			fsetxattr(fd, "user.BEOS:TYPE", value, sizeof value, 0);
		}
		// A number ending in 07 is never a multiple of 5, so these files have an alarm but no
		// type. They pass the predicate's first term and must fail the second.
		if (i % 100 == 7) {
			const char value[] = "CSTRPT5M";
			fsetxattr(fd, "user.EVENT:Alarm", value, sizeof value, 0);
		}
		close(fd);
	}
}

// The number of matches; *fetch gets the time of Fetch alone (parsing and
// the candidates from the index, before the check of each file).
int QueryOnce(dev_t device, double* fetch, const char* predicate = kPredicate)
{
	BVolume volume(device);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	// Only Fetch lies between this clock and *fetch. The callers time the whole call, including
	// the loop over the matches.
	bigtime_t start = system_time();
	if (query.Fetch() != B_OK) {
		fprintf(stderr, "query failed\n");
		exit(1);
	}
	*fetch = SecondsSince(start);
	int found = 0;
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK)
		found++;
	return found;
}

bool Matches(const std::string& path)
{
	// A file that cannot be opened counts as no match, as does one without either attribute.
	BNode node(path.c_str());
	if (node.InitCheck() != B_OK)
		return false;
	attr_info info;
	if (node.GetAttrInfo("EVENT:Alarm", &info) != B_OK)
		return false;
	char type[B_MIME_TYPE_LENGTH];
	// One byte is held back, so the terminator below fits even when the read fills the rest of the
	// buffer.
	ssize_t size = node.ReadAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, type, sizeof type - 1);
	if (size < 0)
		return false;
	type[size] = '\0';
	return strcmp(type, "text/x-Agendo") == 0;
}

// Walks the home folder, visit(path) for each file. With statEach the kind
// of each entry comes from lstat (as in a walk through the layer), else
// from readdir.
template <typename Visit>
void WalkTree(const std::string& home, bool statEach, const Visit& visit)
{
	// Folders wait in a list instead of being entered by recursion, so only one directory is open
	// at a time, however deep the tree is. A folder that cannot be opened is left out.
	std::vector<std::string> pending{home};
	while (!pending.empty()) {
		std::string folder = pending.back();
		pending.pop_back();
		DIR* dir = opendir(folder.c_str());
		if (!dir)
			continue;
		while (struct dirent* entry = readdir(dir)) {
			if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
				continue;
			std::string path = folder + "/" + entry->d_name;
			// A symbolic link is neither a folder nor a file here, whether the kind comes from
			// readdir or lstat. Links are thus not followed, and the walk cannot run in circles.
			bool isFolder = entry->d_type == DT_DIR;
			bool isFile = entry->d_type == DT_REG;
			if (statEach) {
				struct stat st;
				if (lstat(path.c_str(), &st) != 0)
					continue;
				isFolder = S_ISDIR(st.st_mode);
				isFile = S_ISREG(st.st_mode);
			}
			if (isFolder)
				pending.push_back(path);
			else if (isFile)
				visit(path);
		}
		closedir(dir);
	}
}

int WalkOnce(const std::string& home, int* visited)
{
	int found = 0;
	*visited = 0;
	// Passes true, so this walk pays one lstat for each entry on top of the attribute reads in
	// Matches().
	WalkTree(home, true, [&](const std::string& path) {
		(*visited)++;
		if (Matches(path))
			found++;
	});
	return found;
}

// The floors: plain C loops of the system calls each figure cannot do
// without.
// Two lgetxattr by path a file (the predicate's attributes).
double PredicateFloor(const std::vector<std::string>& paths)
{
	bigtime_t start = system_time();
	char buffer[256];
	int found = 0;
	for (const std::string& path : paths) {
		// The second read happens only if the first finds the attribute. The callers pass files
		// that matched the query, so both calls are normally made for each.
		if (lgetxattr(path.c_str(), "user.EVENT:Alarm", buffer, sizeof buffer) >= 0
			&& lgetxattr(path.c_str(), "user.BEOS:TYPE", buffer, sizeof buffer) >= 0)
			found++;
	}
	// found is never negative, so nothing is added to the time; the expression only makes the
	// result depend on the loop's count.
	return SecondsSince(start) + (found < 0 ? 1 : 0);
}

// The walk of the home folder; for each file visit(path).
template <typename Visit>
double PlainWalk(const std::string& home, const Visit& visit)
{
	bigtime_t start = system_time();
	// Passes false, so the kind comes from readdir and no lstat is made. What visit does is part
	// of the time.
	WalkTree(home, false, visit);
	return SecondsSince(start);
}

std::vector<std::string> QueryPaths(dev_t device, const char* predicate)
{
	// Collects the paths for PredicateFloor, outside its timing. A failed query gives an empty
	// list, and a reference without a path is left out.
	BVolume volume(device);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	std::vector<std::string> paths;
	if (query.Fetch() != B_OK)
		return paths;
	entry_ref ref;
	char path[B_PATH_NAME_LENGTH];
	while (query.GetNextRef(&ref) == B_OK)
		if (ref.get_path(path, sizeof path))
			paths.push_back(path);
	return paths;
}

// Takes seconds and prints milliseconds. With 0.02 s, a floor of 0.01 s and a walk of 0.5 s it
// shows 20.0 ms, x 2.00 of floor and walk/it 25.0. The goal is text only and is not checked.
void Figure(const char* name, double seconds, double floor, double walk, const char* goal)
{
	printf("%-34s %9.1f ms  floor %8.1f ms  x%5.2f of floor  walk/it %6.1f  goal %s\n", name,
		seconds * 1e3, floor * 1e3, seconds / floor, walk / seconds, goal);
}

} // namespace

// QueryBench --again ROOT: the query and its floor once more on the home a
// --keep run left at ROOT.
int Again(const std::string& root)
{
	// The environment has to point into the kept home before the first storage call, so that the
	// query works on that home and not on the user's own.
	const std::string home = root + "/home";
	setenv("HOME", home.c_str(), 1);
	setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
	setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
	setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
	setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
	setenv("TMPDIR", (root + "/tmp").c_str(), 1);
	BVolumeRoster roster;
	BVolume volume;
	if (roster.GetBootVolume(&volume) != B_OK)
		return 1;
	// Starting values far above a real measurement, so the first run replaces them.
	double best = 1e9, bestFetch = 1e9, floor = 1e9;
	int found = 0;
	std::vector<std::string> matches = QueryPaths(volume.Device(), kPredicate);
	for (int run = 0; run < kRuns; run++) {
		// Query and floor take turns within a run, so both meet similar conditions. The smallest
		// value of each is kept on its own and may come from different runs.
		bigtime_t start = system_time();
		double fetch;
		found = QueryOnce(volume.Device(), &fetch);
		best = std::min(best, SecondsSince(start));
		bestFetch = std::min(bestFetch, fetch);
		floor = std::min(floor, PredicateFloor(matches));
	}
	printf("query: %d files, %.1f ms (Fetch %.1f ms); floor %.1f ms\n", found, best * 1e3,
		bestFetch * 1e3, floor * 1e3);
	return 0;
}

int main(int argc, char** argv)
{
	// Handled before a temporary home is created, since this mode works on an existing one.
	if (argc > 2 && strcmp(argv[1], "--again") == 0)
		return Again(argv[2]);
	// QueryBench [--keep] [EVENTS [OTHERS]]: --keep leaves the home in place.
	bool keep = argc > 1 && strcmp(argv[1], "--keep") == 0;
	// Dropping the option moves the counts to positions 1 and 2: "--keep 500 2000" then reads like
	// "500 2000".
	if (keep) {
		argc--;
		argv++;
	}
	int events = argc > 1 ? atoi(argv[1]) : 10000;
	int others = argc > 2 ? atoi(argv[2]) : 100000;
	bench_support::TempHome temp("agendo-querybench");
	if (keep)
		temp.Keep();
	const std::string home = temp.Home();
	BVolumeRoster roster;
	BVolume volume;
	if (roster.GetBootVolume(&volume) != B_OK) {
		fprintf(stderr, "no boot volume\n");
		return 1;
	}
	dev_t device = volume.Device();
	// These indexes exist before the first event is written. EVENT:Summary is left out on purpose,
	// because its first fill over existing files is timed further down.
	for (const char* name : {"EVENT:Alarm", "EVENT:Warn", "EVENT:Extd"})
		fs_create_index(device, name, B_STRING_TYPE, 0);

	printf("home: %s\n", home.c_str());
	bigtime_t start = system_time();
	MakeEvents(home + "/events", events);
	double makeEvents = SecondsSince(start);
	printf("made %d event files through the layer: %.2f s (%.0f per second)\n", events,
		makeEvents, events / makeEvents);
	start = system_time();
	MakeOthers(home + "/documents", others);
	printf("made %d other files plainly: %.2f s\n", others, SecondsSince(start));
	start = system_time();
	int32 recorded = 0;
	// The plain files were written without the storage kit, so this call is what brings them into
	// the index.
	fs_reindex(home.c_str(), &recorded);
	printf("reindex of the home folder: %d entries in %.2f s\n", int(recorded), SecondsSince(start));

	start = system_time();
	fs_create_index(device, "EVENT:Summary", B_STRING_TYPE, 0);
	// Taken when the create call returns, while the fill may still be running. The total printed
	// below uses the same start and includes the wait for its end.
	double held = SecondsSince(start);
	fs_wait_for_index_fill(device);
	printf("first fill of a new index (EVENT:Summary, %d files carry it): %.2f s (the caller"
		" waited %.1f ms)\n", events, SecondsSince(start), held * 1e3);

	double bestQuery = 1e9, bestWalk = 1e9, bestFetch = 1e9;
	int queryFound = 0, walkFound = 0, visited = 0;
	// Both ways are measured in each run over the same files; their counts are compared at the end
	// and decide the exit status.
	for (int run = 0; run < kRuns; run++) {
		start = system_time();
		double fetch;
		queryFound = QueryOnce(device, &fetch);
		bestQuery = std::min(bestQuery, SecondsSince(start));
		bestFetch = std::min(bestFetch, fetch);
		start = system_time();
		walkFound = WalkOnce(home, &visited);
		bestWalk = std::min(bestWalk, SecondsSince(start));
	}
	printf("predicate: %s\n", kPredicate);
	printf("query through the index: %d files, best of %d: %.1f ms\n", queryFound, kRuns,
		bestQuery * 1e3);
	printf("  of which Fetch (candidates from the index): %.1f ms\n", bestFetch * 1e3);
	printf("full walk reading the attributes: %d of %d files, best of %d: %.1f ms\n",
		walkFound, visited, kRuns, bestWalk * 1e3);
	printf("ratio walk / query: %.1f\n", bestWalk / bestQuery);
	// Saved queries whose values are patterns.
	for (const char* other : {"((EVENT:Warn=='[oO][oO][pP][sS]')&&(BEOS:TYPE=='text/x-Agendo'))",
			 "EVENT:Extd=='*M*'"}) {
		double best = 1e9, fetch = 0;
		int found = 0;
		for (int run = 0; run < kRuns; run++) {
			start = system_time();
			found = QueryOnce(device, &fetch, other);
			best = std::min(best, SecondsSince(start));
		}
		printf("query %s: %d files, best of %d: %.1f ms\n", other, found, kRuns, best * 1e3);
	}

	// The table: each figure beside its floor and the full walk.
	std::vector<std::string> matches = QueryPaths(device, kPredicate);
	// Four lower bounds, each the smallest of the runs: the reads of the matched files, one read a
	// file, the listing with its reads, and the bare walk.
	double predicateFloor = 1e9, fillFloor = 1e9, reindexFloor = 1e9, plainWalk = 1e9;
	for (int run = 0; run < kRuns; run++) {
		predicateFloor = std::min(predicateFloor, PredicateFloor(matches));
		plainWalk = std::min(plainWalk, PlainWalk(home, [](const std::string&) {}));
		char buffer[4096];
		// A new index needs at least one look at its attribute in each file, so the floor is the
		// walk plus one read a file.
		fillFloor = std::min(fillFloor, PlainWalk(home, [&](const std::string& path) {
			lgetxattr(path.c_str(), "user.EVENT:Summary", buffer, sizeof buffer);
		}));
		reindexFloor = std::min(reindexFloor, PlainWalk(home, [&](const std::string& path) {
			char names[4096];
			ssize_t size = llistxattr(path.c_str(), names, sizeof names);
			// The names lie one after another, each ended by a NUL. After user.BEOS:TYPE with 14
			// characters, the next name starts at 15. A negative size, from a failed call, skips
			// the loop.
			for (ssize_t at = 0; at < size; at += ssize_t(strlen(names + at)) + 1) {
				const char* name = names + at;
				// Only attributes that have an index at this point are read; the list has to
				// follow the indexes created in main.
				for (const char* indexed : {"user.BEOS:TYPE", "user.EVENT:Alarm", "user.EVENT:Warn",
						 "user.EVENT:Extd", "user.EVENT:Summary"})
					if (strcmp(name, indexed) == 0)
						lgetxattr(path.c_str(), name, buffer, sizeof buffer);
			}
		}));
	}
	// The first fill and a reindex of the whole home once more, now that
	// every file is recorded.
	// Best of the runs, each with the system calls counted in a run of its
	// own.
	double fill = 1e9, fillHeld = 1e9, reindex = 1e9;
	for (int run = 0; run < kRuns; run++) {
		// Removed before the clock starts, so each run times a fill from nothing and not the
		// removal.
		fs_remove_index(device, "EVENT:Summary");
		start = system_time();
		fs_create_index(device, "EVENT:Summary", B_STRING_TYPE, 0);
		fillHeld = std::min(fillHeld, SecondsSince(start));
		fs_wait_for_index_fill(device);
		fill = std::min(fill, SecondsSince(start));
		start = system_time();
		// Runs after the fill has ended, so the two do not compete and each time stands alone.
		fs_reindex(home.c_str(), &recorded);
		reindex = std::min(reindex, SecondsSince(start));
	}
	// The number of files in the home, events and others together, by which the system calls are
	// divided below.
	int walked = 0;
	PlainWalk(home, [&](const std::string&) { walked++; });
	// A value of -1 stays in place if counting could not start.
	long fillCalls = -1, reindexCalls = -1;
	{
		bench_support::SyscallCount count;
		fs_remove_index(device, "EVENT:Summary");
		if (count.Start()) {
			fs_create_index(device, "EVENT:Summary", B_STRING_TYPE, 0);
			fs_wait_for_index_fill(device);
			fillCalls = count.Stop();
		}
		// Waits for any fill to end, so that its system calls are not counted with those of the
		// reindex.
		fs_wait_for_index_fill(device);
		if (count.Start()) {
			fs_reindex(home.c_str(), &recorded);
			reindexCalls = count.Stop();
		}
	}

	printf("\n%-34s %12s  %14s  %14s  %12s\n", "figure (best of runs)", "time", "floor",
		"ratio", "walk ratio");
	printf("full walk reading the predicate's attributes through the layer: %.1f ms;"
		" plain walk (readdir only): %.1f ms\n", bestWalk * 1e3, plainWalk * 1e3);
	Figure("alarm-scan predicate query", bestQuery, predicateFloor, bestWalk,
		"<= 20 ms, walk/it >= 25");
	// What is left after Fetch, spread over the matches: 20 ms with a Fetch of 2 ms and 9,000
	// files gives 2.00 us each. The max keeps an empty result from dividing by zero.
	printf("  Fetch alone: %.1f ms; live check: %.2f us a file\n", bestFetch * 1e3,
		(bestQuery - bestFetch) * 1e6 / std::max(1, queryFound));
	// From here on the walk ratio uses the plain walk; the predicate query above is set against
	// the walk that reads attributes.
	Figure("first fill of a new index", fill, fillFloor, plainWalk, "<= 0.35 s");
	printf("  the caller of fs_create_index waited %.2f ms; system calls %.2f a file\n",
		fillHeld * 1e3, double(fillCalls) / std::max(1, walked));
	Figure("reindex of the whole home", reindex, reindexFloor, plainWalk, "<= 0.5 s");
	printf("  system calls %.2f a file (%d files)\n", double(reindexCalls) / std::max(1, walked),
		walked);

	// One more query, run only to be counted, so tracing does not slow the times printed above.
	// Calls() is asked after Stop() for the share of single system calls.
	bench_support::SyscallCount count;
	if (count.Start()) {
		double ignored;
		int found = QueryOnce(device, &ignored);
		long calls = count.Stop();
		printf("system calls of one query: %ld for %d files: %.2f a file (lgetxattr %ld,"
			" stat %ld, newfstatat %ld, openat %ld, futex %ld)\n", calls, found,
			double(calls) / std::max(1, found), count.Calls("lgetxattr"), count.Calls("stat"),
			count.Calls("newfstatat"), count.Calls("openat"), count.Calls("futex"));
	} else {
		printf("system calls: strace is missing or cannot attach\n");
	}

	// The walk checks the index: a different number of files fails the program, while a missed
	// time goal does not. Only the counts are compared, not the paths.
	if (queryFound != walkFound)
		printf("MISMATCH: the query and the walk found different files\n");

	return queryFound == walkFound ? 0 : 1;
}

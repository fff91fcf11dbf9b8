// What the benchmark programs share: a temporary home that stands in for the
// user's, and timing of repeated runs.
#pragma once

#include <string>

#include "Clock.h"

namespace bench_support {

// How many times a figure is measured; the best run counts.
constexpr int kRuns = 5;

// A temporary folder ROOT (under $TMPDIR, else /tmp) with the home ROOT/home,
// its XDG folders (.config, .local/share, .cache, .local/state), the runtime
// folder ROOT/run and TMPDIR ROOT/tmp, all set in the environment, so a
// benchmark never touches the user's own files. Removed with the object
// unless kept. Ends the program when the folder cannot be made.
class TempHome {
public:
	explicit TempHome(const char* name);
	~TempHome();
	TempHome(const TempHome&) = delete;
	TempHome& operator=(const TempHome&) = delete;

	const std::string& Root() const { return fRoot; }
	const std::string& Home() const { return fHome; }
	// Leaves the folder in place.
	void Keep() { fKeep = true; }

private:
	std::string fRoot;
	std::string fHome;
	bool fKeep = false;
};

// Counts the system calls of this process (all its threads) between Start
// and Stop by attaching strace -c -f to it. Without strace (or when it
// cannot attach) Available() is false and the counts are -1.
class SyscallCount {
public:
	SyscallCount();
	~SyscallCount();
	bool Start();
	// The calls made since Start; by name with Calls(name).
	long Stop();
	long Calls(const char* name) const;
	static bool Available();

private:
	int fPid = -1;
	std::string fOutput;
	std::string fReport;
};

// The seconds since start (a system_time()).
double SecondsSince(bigtime_t start);

// The best of kRuns runs of run(count), in microseconds per one of the count.
template <typename Run>
double BestMicrosPerRun(int count, const Run& run)
{
	double best = 1e30;
	for (int i = 0; i < kRuns; i++) {
		bigtime_t start = system_time();
		run(count);
		double each = double(system_time() - start) / count;
		if (each < best)
			best = each;
	}
	return best;
}

// The best of kRuns runs of calls calls of call(i), in microseconds per call.
template <typename Call>
double BestMicros(int calls, const Call& call)
{
	return BestMicrosPerRun(calls, [&](int n) {
		for (int i = 0; i < n; i++)
			call(i);
	});
}

} // namespace bench_support

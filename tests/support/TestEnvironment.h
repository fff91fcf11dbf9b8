// The private world of a test process: a temporary home folder with its XDG
// folders, a pinned time zone, and guards that set and restore the clock and
// the zone.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "SupportDefs.h"

namespace testenv {

// The temporary root made for this process (removed at exit), and the home
// folder inside it. HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
// XDG_STATE_HOME and XDG_RUNTIME_DIR point inside it.
const std::string& Root();
const std::string& Home();

// Called once by the test main before anything else runs.
void Setup(const char* argv0);
void Teardown();

// Writes a text file (creating its folders); returns false on failure.
bool WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
// The lines of a text file (none when it cannot be read).
std::vector<std::string> ReadLines(const std::string& path);
// Removes a tree below the temporary root (refuses paths outside it).
void RemoveTree(const std::string& path);

// Whether the process of a /proc folder ("/proc/1234") runs with this
// test's home folder in its environment (as what the test starts does).
bool RunsInTestHome(const std::string& procFolder);
// The processes running with this test's home folder, this one excepted;
// with a program path, only those running that executable.
std::vector<pid_t> TestProcesses(const std::string& program = std::string());

// The folder of the built executables (the programs and tools).
std::string BinDir();

// Starts program without arguments, its input from /dev/null and its output
// and errors appended to log, with env (this process's environment when
// null); -1 when it cannot be started.
pid_t SpawnLogged(const std::string& program, const std::string& log, char* const* env = nullptr);

} // namespace testenv

// Pins the platform clock for the guard's life.
class ClockGuard {
public:
	explicit ClockGuard(int64 secondsSinceEpoch);
	~ClockGuard();
	void Set(int64 secondsSinceEpoch);

private:
	bool fWasOverridden;
	int64 fPrevious;
};

// Sets an environment variable (or, with null, removes it) for the guard's
// life.
class EnvGuard {
public:
	EnvGuard(const char* name, const char* value);
	~EnvGuard();
	EnvGuard(const EnvGuard&) = delete;
	EnvGuard& operator=(const EnvGuard&) = delete;

private:
	std::string fName;
	std::string fOld;
	bool fHad;
};

// Sets TZ (and calls tzset) for the guard's life.
class TzGuard {
public:
	explicit TzGuard(const char* zone);
	~TzGuard();

private:
	std::string fPrevious;
	bool fHadPrevious;
};

// Seconds since the epoch of a local date and time in the current zone.
int64 LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

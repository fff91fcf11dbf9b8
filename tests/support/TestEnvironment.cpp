/*
 * Builds a throwaway world for one test process and takes it down again. Setup makes the root
 * folder and redirects the environment into it, and the helpers work from the root and home paths
 * it stored, so it has to run first. Started programs inherit the private HOME, which is how
 * TestProcesses recognises them in /proc. The guards save a setting when constructed and put it
 * back when destroyed, so nested ones unwind in the right order.
 */
#include "TestEnvironment.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "Clock.h"

namespace fs = std::filesystem;

namespace testenv {

namespace {
std::string sRoot;
std::string sHome;
std::string sBinDir;
} // namespace

const std::string& Root() { return sRoot; }
const std::string& Home() { return sHome; }
std::string BinDir() { return sBinDir; }

void Setup(const char* argv0)
{
	std::string base = fs::temp_directory_path().string() + "/agendo-test-XXXXXX";
	// mkdtemp replaces the XXXXXX in place and returns a pointer into base, so base must be
	// writable and the result is copied.
	char* made = mkdtemp(base.data());
	if (!made)
		abort();
	sRoot = made;
	sHome = sRoot + "/home";
	const char* xdg[][2] = {
		{"XDG_CONFIG_HOME", "/home/.config"},
		{"XDG_DATA_HOME", "/home/.local/share"},
		{"XDG_CACHE_HOME", "/home/.cache"},
		{"XDG_STATE_HOME", "/home/.local/state"},
		{"XDG_RUNTIME_DIR", "/run"},
	};
	fs::create_directories(sHome);
	setenv("HOME", sHome.c_str(), 1);
	for (auto& pair : xdg) {
		std::string path = sRoot + pair[1];
		fs::create_directories(path);
		setenv(pair[0], path.c_str(), 1);
	}
	// The XDG base directory rules ask for a runtime folder that only its owner can access, mode
	// 0700.
	fs::permissions(sRoot + "/run", fs::perms::owner_all, fs::perm_options::replace);
	setenv("XDG_CONFIG_DIRS", (sRoot + "/etc/xdg").c_str(), 1);
	// The system's own data folders stay behind the private one, so installed MIME types and icons
	// are still found.
	setenv("XDG_DATA_DIRS", (sRoot + "/usr/share:/usr/local/share:/usr/share").c_str(), 1);
	// Changed only after the root was made, because temp_directory_path() above reads TMPDIR
	// itself.
	setenv("TMPDIR", (sRoot + "/tmp").c_str(), 1);
	fs::create_directories(sRoot + "/tmp");
	if (!getenv("QT_QPA_PLATFORM"))
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
	const char* zone = getenv("AGENDO_TEST_TZ");
	// An empty AGENDO_TEST_TZ counts as unset and gives UTC.
	setenv("TZ", zone && *zone ? zone : "UTC", 1);
	tzset();

	std::error_code ec;
	fs::path self = fs::canonical("/proc/self/exe", ec);
	if (ec && argv0)
		self = fs::absolute(argv0);
	// Tests live in <build>/tests, the programs in <build>/bin.
	sBinDir = (self.parent_path().parent_path() / "bin").string();
	if (const char* bin = getenv("AGENDO_BIN_DIR"))
		sBinDir = bin;
}

void Teardown()
{
	// An empty sRoot means that Setup never made a folder, so there is nothing to delete.
	if (sRoot.empty() || getenv("AGENDO_KEEP_TEST_ROOT"))
		return;
	std::error_code ec;
	fs::remove_all(sRoot, ec);
}

bool WriteFile(const std::string& path, const std::string& content)
{
	std::error_code ec;
	fs::create_directories(fs::path(path).parent_path(), ec);
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << content;
	// The flush brings out errors of buffered data, and it also fails when the file could not be
	// opened.
	return bool(out.flush());
}

std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream buffer;
	buffer << in.rdbuf();
	return buffer.str();
}

std::vector<std::string> ReadLines(const std::string& path)
{
	std::vector<std::string> lines;
	std::ifstream in(path);
	std::string line;
	while (std::getline(in, line))
		lines.push_back(line);
	return lines;
}

pid_t SpawnLogged(const std::string& program, const std::string& log, char* const* env)
{
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
	// File actions run in the order they were added, so descriptor 1 is already the log when 2 is
	// duplicated from it.
	posix_spawn_file_actions_adddup2(&actions, 1, 2);
	char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
	pid_t pid = -1;
	const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv,
		env ? env : environ);
	posix_spawn_file_actions_destroy(&actions);
	return failed == 0 ? pid : -1;
}

bool RunsInTestHome(const std::string& procFolder)
{
	// The whole entry is compared, so a home that merely starts with the same path does not match.
	// An unreadable environ reads as empty and gives false.
	const std::string home = "HOME=" + Home();
	std::istringstream variables(ReadFile(procFolder + "/environ"));
	std::string variable;
	while (std::getline(variables, variable, '\0')) {
		if (variable == home)
			return true;
	}
	return false;
}

std::vector<pid_t> TestProcesses(const std::string& program)
{
	std::vector<pid_t> found;
	std::string executable = program;
	char real[4096];
	// The exe link in /proc holds a resolved path, so a program given through a symbolic link is
	// resolved before comparing.
	if (!program.empty() && realpath(program.c_str(), real) != nullptr)
		executable = real;
	DIR* proc = opendir("/proc");
	if (proc == nullptr)
		return found;
	while (dirent* entry = readdir(proc)) {
		char* end = nullptr;
		const long pid = strtol(entry->d_name, &end, 10);
		// Folder names that are not entirely digits are no processes.
		if (end == entry->d_name || *end != '\0' || pid == getpid())
			continue;
		const std::string base = std::string("/proc/") + entry->d_name;
		if (!executable.empty()) {
			char exe[4096];
			const ssize_t length = readlink((base + "/exe").c_str(), exe, sizeof(exe) - 1);
			// The link cannot be read for kernel threads, for processes that just ended, or
			// without permission.
			if (length <= 0)
				continue;
			exe[length] = '\0';
			if (executable != exe)
				continue;
		}
		if (RunsInTestHome(base))
			found.push_back(pid_t(pid));
	}
	closedir(proc);
	return found;
}

void RemoveTree(const std::string& path)
{
	// The added slash refuses the root itself and siblings that share its prefix, such as /tmp/ab
	// for the root /tmp/a.
	if (sRoot.empty() || path.rfind(sRoot + "/", 0) != 0)
		return;
	std::error_code ec;
	fs::remove_all(path, ec);
}

} // namespace testenv

ClockGuard::ClockGuard(int64 seconds)
	: fWasOverridden(real_time_clock_is_overridden()), fPrevious(real_time_clock())
{
	set_real_time_clock_override(seconds);
}

ClockGuard::~ClockGuard()
{
	// Inside another ClockGuard the outer pinned time returns; otherwise the real clock runs
	// again.
	if (fWasOverridden)
		set_real_time_clock_override(fPrevious);
	else
		clear_real_time_clock_override();
}

void ClockGuard::Set(int64 seconds)
{
	set_real_time_clock_override(seconds);
}

EnvGuard::EnvGuard(const char* name, const char* value) : fName(name)
{
	const char* old = getenv(name);
	// The old value is copied before setenv, which may invalidate the pointer from getenv.
	fHad = old != nullptr;
	if (fHad)
		fOld = old;
	if (value)
		setenv(name, value, 1);
	else
		unsetenv(name);
}

EnvGuard::~EnvGuard()
{
	if (fHad)
		setenv(fName.c_str(), fOld.c_str(), 1);
	else
		unsetenv(fName.c_str());
}

TzGuard::TzGuard(const char* zone)
{
	const char* previous = getenv("TZ");
	fHadPrevious = previous != nullptr;
	if (previous)
		fPrevious = previous;
	setenv("TZ", zone, 1);
	tzset();
}

TzGuard::~TzGuard()
{
	if (fHadPrevious)
		setenv("TZ", fPrevious.c_str(), 1);
	else
		unsetenv("TZ");
	// The C library keeps the zone it parsed last, so it has to be told about the restored TZ.
	tzset();
}

int64 LocalTime(int year, int month, int day, int hour, int minute, int second)
{
	return local_time_seconds(year, month, day, hour, minute, second);
}

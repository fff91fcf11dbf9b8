/*
 * Redirects the process to a throwaway folder tree through environment variables, and counts its
 * system calls with an attached strace. A TempHome has to be constructed before any code that
 * reads those variables. Start forks the tracer, Stop ends it and loads its report into fReport,
 * and Calls parses that text, so counts by name describe the last stopped run.
 */
#include "BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench_support {

TempHome::TempHome(const char* name)
{
	namespace fs = std::filesystem;
	const char* base = getenv("TMPDIR");
	// A relative TMPDIR is passed over, so fRoot is an absolute path. mkdtemp overwrites the six X
	// characters in place.
	std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/"
		+ name + "-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr) {
		perror("mkdtemp");
		exit(1);
	}
	fRoot = pattern;
	fHome = fRoot + "/home";
	struct Folder {
		const char* variable;
		std::string path;
	};
	const Folder folders[] = {
		{"HOME", fHome},
		{"XDG_CONFIG_HOME", fHome + "/.config"},
		{"XDG_DATA_HOME", fHome + "/.local/share"},
		{"XDG_CACHE_HOME", fHome + "/.cache"},
		{"XDG_STATE_HOME", fHome + "/.local/state"},
		{"XDG_RUNTIME_DIR", fRoot + "/run"},
		{"TMPDIR", fRoot + "/tmp"},
	};
	for (const Folder& folder : folders) {
		std::error_code error;
		fs::create_directories(folder.path, error);
		if (error) {
			fprintf(stderr, "cannot make %s: %s\n", folder.path.c_str(), error.message().c_str());
			exit(1);
		}
		setenv(folder.variable, folder.path.c_str(), 1);
	}
	// create_directories follows the umask, so the owner-only mode is set explicitly.
	fs::permissions(fRoot + "/run", fs::perms::owner_all, fs::perm_options::replace);
	fs::permissions(fRoot + "/tmp", fs::perms::owner_all, fs::perm_options::replace);
}

TempHome::~TempHome()
{
	if (fKeep)
		return;
	std::error_code ignored;
	std::filesystem::remove_all(fRoot, ignored);
}

SyscallCount::SyscallCount() {}

SyscallCount::~SyscallCount()
{
	if (fPid > 0)
		Stop();
}

bool SyscallCount::Available()
{
	// AGENDO_BENCH_NO_STRACE=1 leaves the counting out (for profiling).
	const char* off = getenv("AGENDO_BENCH_NO_STRACE");
	// Unset, empty or a value starting with 0 leaves counting on.
	if (off != nullptr && off[0] != '\0' && off[0] != '0')
		return false;
	return access("/usr/bin/strace", X_OK) == 0;
}

bool SyscallCount::Start()
{
	if (!Available())
		return false;
	char output[] = "/tmp/agendo-strace-XXXXXX";
	int fd = mkstemp(output);
	if (fd < 0)
		return false;
	close(fd);
	fOutput = output;
	std::string self = std::to_string(getpid());
	pid_t pid = fork();
	if (pid == 0) {
		int null = open("/dev/null", O_WRONLY);
		dup2(null, 2);
		execl("/usr/bin/strace", "strace", "-c", "-f", "-o", output, "-p", self.c_str(),
			static_cast<char*>(nullptr));
		// _exit skips the exit handlers and stdio buffers copied from the parent, which would
		// otherwise run or be flushed twice.
		_exit(127);
	}
	if (pid < 0)
		return false;
	fPid = pid;
	// Waits until strace has attached: the tracer shows in our status.
	for (int i = 0; i < 400; i++) {
		std::ifstream status("/proc/self/status");
		std::string line;
		while (std::getline(status, line))
			if (line.rfind("TracerPid:", 0) == 0 && atoi(line.c_str() + 10) != 0)
				return true;
		// 400 sleeps of 5 ms give strace about two seconds to attach.
		usleep(5000);
	}
	Stop();
	return false;
}

long SyscallCount::Stop()
{
	// This also keeps -1 away from kill, where it would address every process we may signal.
	if (fPid <= 0)
		return -1;
	kill(fPid, SIGINT);
	int status = 0;
	// The report is complete only once strace has ended, so the wait comes before the read.
	waitpid(fPid, &status, 0);
	fPid = -1;
	std::ifstream in(fOutput);
	fReport.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	unlink(fOutput.c_str());
	return Calls("total");
}

long SyscallCount::Calls(const char* name) const
{
	// Lines: % time, seconds, usecs/call, calls, [errors,] name.
	std::istringstream lines(fReport);
	std::string line;
	while (std::getline(lines, line)) {
		std::istringstream words(line);
		std::vector<std::string> fields;
		std::string word;
		while (words >> word)
			fields.push_back(word);
		// The errors column may be blank, so the name is taken from the end and the count from
		// index 3: "12.50 0.000100 2 50 openat" gives 50.
		if (fields.size() < 4 || fields.back() != name)
			continue;
		return atol(fields[3].c_str());
	}
	return -1;
}

double SecondsSince(bigtime_t start)
{
	return double(system_time() - start) / 1e6;
}

} // namespace bench_support

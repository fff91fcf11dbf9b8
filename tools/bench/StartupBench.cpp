// Time from the start of Agendo to its first window shown: a cold first
// start in a home of 110,000 files (the six event indexes are made and
// filled by walks of it) and later starts. Agendo runs offscreen with its
// diagnostics on; the first window is there when it says so.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BDirectory.h"
#include "BFile.h"
#include "BNodeInfo.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "EventFile.h"
#include "FindDirectory.h"

extern char** environ;

namespace {

std::string ProgramsFolder()
{
	char self[4096];
	const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
	if (n <= 0)
		return ".";
	self[n] = '\0';
	std::string path(self);
	return path.substr(0, path.rfind('/'));
}

// Plain files in folders of 1,000, and some event files among them.
void MakeHome(const std::string& home, int files, int events)
{
	for (int d = 0; d * 1000 < files; d++) {
		char folder[256];
		snprintf(folder, sizeof(folder), "%s/files/f%03d", home.c_str(), d);
		std::string path(folder);
		mkdir((home + "/files").c_str(), 0755);
		mkdir(path.c_str(), 0755);
		for (int i = d * 1000; i < std::min(files, (d + 1) * 1000); i++) {
			char name[64];
			snprintf(name, sizeof(name), "/n%06d.txt", i);
			const int fd = open((path + name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
			if (fd >= 0)
				close(fd);
		}
	}
	const std::string folder = home + "/events";
	create_directory(folder.c_str(), 0755);
	BDirectory dir(folder.c_str());
	const int32 now = int32(real_time_clock());
	for (int i = 0; i < events; i++) {
		char name[64];
		snprintf(name, sizeof(name), "Event %04d", i);
		BFile file;
		if (dir.CreateFile(name, &file, false) != B_OK)
			continue;
		BNodeInfo(&file).SetType(EVENT_MIME_TYPE);
		const char* alarm = i % 3 == 0 ? "None" : "PT15M";
		file.WriteAttr(EVENT_ATTR_SUMMARY, B_STRING_TYPE, 0, name, strlen(name) + 1);
		file.WriteAttr(EVENT_ATTR_ALARM, B_STRING_TYPE, 0, alarm, strlen(alarm) + 1);
		const int32 start = now + 86400 * (i % 30);
		file.WriteAttr(EVENT_ATTR_TSTART, B_TIME_TYPE, 0, &start, sizeof(start));
		file.WriteAttr(EVENT_ATTR_TEND, B_TIME_TYPE, 0, &start, sizeof(start));
	}
}

struct Start {
	double window = -1;	// seconds to the first window
	double indexes = -1;	// seconds to the indexes made (first start only)
};

// Starts Agendo and reads its diagnostics until the first window is shown
// (and, when waitIndexes, the indexes are ready); then ends it.
Start Measure(const std::string& program, bool waitIndexes)
{
	int out[2];
	if (pipe(out) != 0)
		exit(1);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawn_file_actions_addclose(&actions, out[0]);
	char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
	pid_t pid = 0;
	const bigtime_t begin = system_time();
	if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
		fprintf(stderr, "cannot start %s\n", program.c_str());
		exit(1);
	}
	close(out[1]);
	posix_spawn_file_actions_destroy(&actions);

	Start start;
	std::string pending;
	char buffer[4096];
	while (start.window < 0 || (waitIndexes && start.indexes < 0)) {
		const ssize_t n = read(out[0], buffer, sizeof(buffer));
		if (n <= 0)
			break;
		pending.append(buffer, size_t(n));
		size_t end;
		while ((end = pending.find('\n')) != std::string::npos) {
			const std::string line = pending.substr(0, end);
			pending.erase(0, end + 1);
			if (line == "first window shown" && start.window < 0)
				start.window = bench_support::SecondsSince(begin);
			if (line == "indexes ready" && start.indexes < 0)
				start.indexes = bench_support::SecondsSince(begin);
		}
	}
	kill(pid, SIGTERM);
	int status = 0;
	waitpid(pid, &status, 0);
	close(out[0]);
	return start;
}

} // namespace

int main(int argc, char** argv)
{
	bench_support::TempHome home("agendo-startup-bench");
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	setenv("AGENDO_DEBUG", "1", 1);
	const int files = argc > 1 ? atoi(argv[1]) : 110000;
	const std::string program = ProgramsFolder() + "/Agendo";

	const bigtime_t made = system_time();
	MakeHome(home.Home(), files, 300);
	printf("home of %d files made in %.1f s\n", files, bench_support::SecondsSince(made));

	const Start cold = Measure(program, true);
	std::vector<double> later;
	for (int i = 0; i < bench_support::kRuns; i++)
		later.push_back(Measure(program, false).window);
	std::sort(later.begin(), later.end());

	printf("Agendo start to first window, offscreen\n");
	printf("  first start (%d files, six new indexes): %7.0f ms  (indexes ready after %.0f ms)\n",
		files, cold.window * 1000, cold.indexes * 1000);
	printf("  later start, best of %d:                    %7.0f ms  (median %.0f ms)\n",
		bench_support::kRuns, later.front() * 1000, later[later.size() / 2] * 1000);
	printf("goals: 1,000 ms on the first start, 300 ms on a later one\n");
	return 0;
}

/*
 * Runs xdg-mime as a child process, reads its answer through a pipe and accepts it only if it
 * looks like a desktop entry name. Reading has a time limit, and a child that was started is
 * waited for before the function returns. A child that cannot start, answers too late or exits
 * with an error gives B_NAME_NOT_FOUND.
 */
#include "DesktopDefaults.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Clock.h"

extern char** environ;

namespace {

// Types the desktop knows under another name.
struct Alias {
	const char* type;
	const char* desktopType;
};

constexpr Alias kAliases[] = {
	{"text/x-email", "x-scheme-handler/mailto"},
	{"text/x-url", "x-scheme-handler/http"},
};

// In microseconds, so 5 seconds.
constexpr bigtime_t kAnswerTimeout = 5000000;

bool plausible_entry(const std::string& name)
{
	if (name.empty() || name.size() >= B_MIME_TYPE_LENGTH || name.find('/') != std::string::npos)
		return false;
	for (unsigned char c : name) {
		if (c < 0x20 || c == 0x7f)
			return false;
	}
	// Something must come before the suffix: ".desktop" has 8 characters and fails, "a.desktop"
	// has 9 and passes.
	return name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0;
}

} // namespace

namespace desktop_defaults {

status_t DefaultApp(const char* mimeType, std::string* desktopEntry)
{
	if (!mimeType || !*mimeType || !desktopEntry)
		return B_BAD_VALUE;
	const char* asked = mimeType;
	for (const Alias& alias : kAliases) {
		if (strcasecmp(alias.type, mimeType) == 0)
			asked = alias.desktopType;
	}

	int pipeFds[2];
	// Both ends close on exec, so the child keeps only the copy that dup2 makes as its standard
	// output.
	if (pipe2(pipeFds, O_CLOEXEC) != 0)
		return B_NAME_NOT_FOUND;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
	char program[] = "xdg-mime";
	char query[] = "query";
	char defaultWord[] = "default";
	std::string type = asked;
	char* argv[] = {program, query, defaultWord, type.data(), nullptr};
	pid_t child = -1;
	int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
	posix_spawn_file_actions_destroy(&actions);
	// While this process held the write end open, read would never report the end of the output.
	close(pipeFds[1]);
	if (spawned != 0) {
		close(pipeFds[0]);
		return B_NAME_NOT_FOUND;
	}

	std::string output;
	bigtime_t deadline = system_time() + kAnswerTimeout;
	bool timedOut = false;
	for (;;) {
		bigtime_t left = deadline - system_time();
		if (left <= 0) {
			timedOut = true;
			break;
		}
		struct pollfd item = {pipeFds[0], POLLIN, 0};
		// Microseconds become milliseconds, plus one: 400 left gives 1, so poll does not spin with
		// a timeout of 0.
		int ready = poll(&item, 1, int(left / 1000) + 1);
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready <= 0) {
			timedOut = ready == 0;
			break;
		}
		char buffer[512];
		ssize_t n = read(pipeFds[0], buffer, sizeof(buffer));
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		// Output past the limit is still read but dropped, so the child does not block on a full
		// pipe.
		if (output.size() < 4096)
			output.append(buffer, size_t(n));
	}
	close(pipeFds[0]);
	// Killing first keeps waitpid from waiting on a child that is still running.
	if (timedOut)
		kill(child, SIGKILL);
	int childStatus = 0;
	while (waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
	}
	if (timedOut || !WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0)
		return B_NAME_NOT_FOUND;

	size_t end = output.find('\n');
	std::string name = output.substr(0, end);
	while (!name.empty() && (name.back() == '\r' || name.back() == ' '))
		name.pop_back();
	if (!plausible_entry(name))
		return B_NAME_NOT_FOUND;
	*desktopEntry = name;
	return B_OK;
}

} // namespace desktop_defaults

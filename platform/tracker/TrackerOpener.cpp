/*
 * Open() makes the path absolute, then tries the cases in a fixed order: folder, query file,
 * executable, typed file. Launching goes through the roster, while xdg-open and xdg-mime run
 * through fRunner, which tests can replace. OpenWithDesktop() fills in action and status but
 * leaves the report to its caller, who knows what was being opened. RunProgram() is the default
 * runner and bounds its wait with a single deadline.
 */
#include "TrackerOpener.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#include "BMimeType.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "BPath.h"
#include "BRoster.h"
#include "Diagnostics.h"
#include "entry_ref.h"

extern char** environ;

namespace {

constexpr int kDetectTimeoutMs = 5000;
constexpr int kDesktopOpenTimeoutMs = 3000;

// Monotonic, so setting the system clock does not stretch or cut a deadline.
int64 NowMs()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return int64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string Quoted(const std::string& path)
{
	return "'" + path + "'";
}

std::string Trimmed(const std::string& text)
{
	size_t start = text.find_first_not_of(" \t\r\n");
	if (start == std::string::npos)
		return std::string();
	size_t end = text.find_last_not_of(" \t\r\n");
	return text.substr(start, end - start + 1);
}

} // namespace

TrackerOpener::TrackerOpener()
	: fRunner(&TrackerOpener::RunProgram)
{
}

void TrackerOpener::SetQueryHandler(std::function<status_t(const char* path)> handler)
{
	fQueryHandler = std::move(handler);
}

void TrackerOpener::SetRunner(Runner runner)
{
	// An empty runner restores RunProgram, so fRunner can be called at any time.
	fRunner = runner ? std::move(runner) : Runner(&TrackerOpener::RunProgram);
}

std::string TrackerOpener::FindInPath(const char* name)
{
	if (!name || !name[0])
		return std::string();
	if (strchr(name, '/'))
		return access(name, X_OK) == 0 ? std::string(name) : std::string();
	const char* path = getenv("PATH");
	std::string list = path && path[0] ? path : "/usr/local/bin:/usr/bin:/bin";
	size_t start = 0;
	// With "/usr/bin:/bin" (13 characters) start goes 0, 9, 14; the last entry has no colon and
	// ends at the list's size, and 14 ends the loop.
	while (start <= list.size()) {
		size_t end = list.find(':', start);
		if (end == std::string::npos)
			end = list.size();
		std::string folder = list.substr(start, end - start);
		// Empty and relative entries are skipped, so the result does not depend on the current
		// folder.
		if (!folder.empty() && folder[0] == '/') {
			std::string candidate = folder + "/" + name;
			struct stat st;
			// Folders can pass the X_OK test too, hence the check for a regular file.
			if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)
				&& access(candidate.c_str(), X_OK) == 0)
				return candidate;
		}
		start = end + 1;
	}
	return std::string();
}

// Reads the output until it ends or the deadline passes, then waits for the exit under the same
// deadline. An empty argv, an unknown program or a failed pipe or spawn returns with started
// false.
TrackerOpener::Run TrackerOpener::RunProgram(const std::vector<std::string>& argv, int timeoutMs)
{
	Run run;
	if (argv.empty())
		return run;
	std::string program = FindInPath(argv[0].c_str());
	if (program.empty())
		return run;
	int pipeFds[2];
	// Close-on-exec keeps both pipe ends out of the child; the copy made on descriptor 1 does not
	// inherit the flag.
	if (pipe2(pipeFds, O_CLOEXEC) != 0)
		return run;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	std::vector<char*> args;
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	// args only points into argv and program, so both must outlive the spawn call.
	args[0] = const_cast<char*>(program.c_str());
	args.push_back(nullptr);
	pid_t pid = -1;
	int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// While this process held the write end, read() would never report the end of the output.
	close(pipeFds[1]);
	if (error != 0) {
		close(pipeFds[0]);
		return run;
	}
	run.started = true;
	int64 deadline = NowMs() + timeoutMs;
	bool open = true;
	while (open) {
		int64 left = deadline - NowMs();
		if (left <= 0)
			break;
		struct pollfd pfd = {pipeFds[0], POLLIN, 0};
		int ready = poll(&pfd, 1, int(left));
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready <= 0)
			break;
		char chunk[4096];
		ssize_t got = read(pipeFds[0], chunk, sizeof(chunk));
		// Past the limit, output is still read but dropped, so a talkative child does not block on
		// a full pipe. The limit is tested before appending, so the text can exceed it by up to
		// one chunk.
		if (got > 0 && run.output.size() < 65536)
			run.output.append(chunk, size_t(got));
		else if (got == 0 || (got < 0 && errno != EINTR))
			open = false;
	}
	close(pipeFds[0]);
	int status = 0;
	for (;;) {
		// Asked before the deadline is checked: a child that has ended counts as finished even if
		// another process held its output open until time ran out.
		pid_t done = waitpid(pid, &status, WNOHANG);
		if (done == pid) {
			run.finished = true;
			// A child killed by a signal is finished with exit code -1, which callers treat as
			// failure.
			run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
			break;
		}
		if (done < 0 && errno != EINTR)
			break;
		if (NowMs() >= deadline) {
			// Still running (an application the desktop started in its
			// place, say): it is left to run and reaped later.
			std::thread([pid]() {
				int ignored = 0;
				while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
				}
			}).detach();
			break;
		}
		struct timespec pause = {0, 10 * 1000 * 1000};
		nanosleep(&pause, nullptr);
	}
	return run;
}

std::string TrackerOpener::DetectType(const char* path)
{
	BPath full(path);
	if (full.InitCheck() != B_OK)
		return std::string();
	BMimeType guessed;
	if (BMimeType::GuessMimeType(full.Leaf(), &guessed) == B_OK && guessed.Type())
		return guessed.Type();
	// full.Path() is absolute, so a file name starting with "-" cannot be taken for an option.
	Run run = fRunner({"xdg-mime", "query", "filetype", full.Path()}, kDetectTimeoutMs);
	if (!run.started || !run.finished || run.exitCode != 0)
		return std::string();
	std::string type = Trimmed(run.output);
	// Some detectors add parameters ("text/plain; charset=us-ascii").
	size_t semicolon = type.find(';');
	if (semicolon != std::string::npos)
		type = Trimmed(type.substr(0, semicolon));
	return BMimeType::IsValid(type.c_str()) ? type : std::string();
}

TrackerOpener::Result TrackerOpener::OpenWithDesktop(const std::string& path, Result result)
{
	Run run = fRunner({"xdg-open", path}, kDesktopOpenTimeoutMs);
	if (!run.started) {
		result.action = kNothing;
		result.status = B_LAUNCH_FAILED_NO_PREFERRED_APP;
		return result;
	}
	// A run that is still going at the timeout counts as opened, because xdg-open may last as long
	// as the application it started.
	if (run.finished && run.exitCode != 0) {
		result.action = kNothing;
		result.status = B_LAUNCH_FAILED;
		return result;
	}
	result.action = kDesktop;
	result.status = B_OK;
	return result;
}

TrackerOpener::Result TrackerOpener::Open(const char* given, const char* workingFolder)
{
	Result result;
	if (!given || !given[0]) {
		result.status = B_BAD_VALUE;
		result.report = "Nothing to open: no path was given.";
		return result;
	}
	std::string path = given;
	if (path[0] != '/') {
		// The caller's folder counts only when absolute. "notes.txt" with "/home/u" becomes
		// "/home/u/notes.txt"; otherwise this process's folder is used.
		std::string base = workingFolder && workingFolder[0] == '/' ? workingFolder : "";
		if (base.empty()) {
			char cwd[B_PATH_NAME_LENGTH];
			if (getcwd(cwd, sizeof(cwd)))
				base = cwd;
		}
		path = base + "/" + path;
	}
	BPath normalized(path.c_str());
	if (normalized.InitCheck() == B_OK)
		path = normalized.Path();

	struct stat st;
	if (stat(path.c_str(), &st) != 0) {
		result.status = B_ENTRY_NOT_FOUND;
		result.report = "Could not open " + Quoted(path) + ": there is no such file or folder.";
		return result;
	}

	if (S_ISDIR(st.st_mode)) {
		result.type = "application/x-vnd.Be-directory";
		Result opened = OpenWithDesktop(path, result);
		if (opened.action == kNothing) {
			opened.report = "Could not open the folder " + Quoted(path)
				+ ": the desktop's file manager is not available.";
			return opened;
		}
		// Replaces the kDesktop that OpenWithDesktop() sets on success.
		opened.action = kFolder;
		return opened;
	}

	entry_ref ref;
	if (get_ref_for_path(path.c_str(), &ref) != B_OK) {
		result.status = B_BAD_VALUE;
		result.report = "Could not open " + Quoted(path) + ".";
		return result;
	}

	BNode node(path.c_str());
	char type[B_MIME_TYPE_LENGTH] = "";
	if (node.InitCheck() == B_OK) {
		BNodeInfo info(&node);
		if (info.InitCheck() == B_OK)
			info.GetType(type);
	}
	result.type = type;

	// Tested before the execute permission, so a query file marked executable still opens in a
	// window. MIME types ignore case.
	if (strcasecmp(type, B_QUERY_MIME_TYPE) == 0) {
		result.status = fQueryHandler ? fQueryHandler(path.c_str()) : B_NOT_SUPPORTED;
		if (result.status == B_OK) {
			result.action = kQuery;
		} else {
			result.report = "Could not show the query " + Quoted(path)
				+ (result.status == B_BAD_VALUE ? ": it holds no valid query."
					: " (" + std::string(status_text(result.status)) + ").");
		}
		return result;
	}

	if (S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0) {
		team_id team = -1;
		result.status = be_roster->Launch(&ref, (const BMessage*)nullptr, &team);
		// Already running is a success here: the action tells the two apart, and status becomes
		// B_OK for both.
		if (result.status == B_OK || result.status == B_ALREADY_RUNNING) {
			result.action = result.status == B_OK ? kStarted : kDelivered;
			result.status = B_OK;
		} else {
			result.report = "Could not start the program " + Quoted(path) + " ("
				+ status_text(result.status) + ").";
		}
		return result;
	}

	if (!type[0]) {
		result.type = DetectType(path.c_str());
		// The detected type is stored on the file, so a later Open() finds it there and skips
		// detection. A failed write is only logged.
		if (!result.type.empty() && node.InitCheck() == B_OK) {
			BNodeInfo info(&node);
			if (info.SetType(result.type.c_str()) != B_OK)
				diagnostic("Tracker: could not type %s\n", path.c_str());
		}
	}
	if (result.type.empty()) {
		result.status = B_UNKNOWN_MIME_TYPE;
		Result opened = OpenWithDesktop(path, result);
		if (opened.action == kNothing) {
			opened.report = "Could not open " + Quoted(path)
				+ ": its type is unknown and no application was found for it.";
		}
		return opened;
	}

	team_id team = -1;
	status_t status = be_roster->Launch(&ref, (const BMessage*)nullptr, &team);
	if (status == B_OK || status == B_ALREADY_RUNNING) {
		result.action = status == B_OK ? kLaunched : kDelivered;
		result.status = B_OK;
		return result;
	}
	// Only a missing preferred application falls back to the desktop; other launch failures are
	// reported as they are.
	if (status == B_LAUNCH_FAILED_NO_PREFERRED_APP) {
		Result opened = OpenWithDesktop(path, result);
		if (opened.action == kNothing) {
			opened.report = "Could not open " + Quoted(path) + ": no application is known for "
				+ "its type " + Quoted(result.type) + ".";
		}
		return opened;
	}
	result.status = status;
	result.report = "Could not open " + Quoted(path) + " with the application of its type "
		+ Quoted(result.type) + " (" + status_text(status) + ").";
	return result;
}

/*
 * Runs a private X display for the tray tests, with either trayer or a session bus, watcher and
 * StatusNotifierItem host on it. Start brings up Xvfb and points this process's environment at it;
 * the programs spawned later inherit that environment, so each setenv has to come before the spawn
 * that needs it. Start also saves the variables, which is why it must run before StartSniTray.
 * Stop ends the programs and puts the variables back, and the start methods call it themselves
 * when they fail after a program was started.
 */
#include "XSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "BDeskbar.h"
#include "TestEnvironment.h"

extern char** environ;

namespace {

// The monotonic clock keeps deadlines right when the system time is changed.
int64_t NowMs()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Gives the path of an executable, or an empty string. A name with a slash is tested as it stands,
// others are looked up in PATH. Empty entries are skipped: "/a::/b" gives the ranges 0-2, 3-3 and
// 4-6, and the middle one fails end > start.
std::string FindProgram(const char* name)
{
	if (strchr(name, '/') != nullptr)
		return access(name, X_OK) == 0 ? std::string(name) : std::string();
	const char* path = getenv("PATH");
	std::string folders = path ? path : "/usr/bin:/bin";
	size_t start = 0;
	while (start <= folders.size()) {
		size_t end = folders.find(':', start);
		if (end == std::string::npos)
			end = folders.size();
		std::string candidate = folders.substr(start, end - start) + "/" + name;
		if (end > start && access(candidate.c_str(), X_OK) == 0)
			return candidate;
		start = end + 1;
	}
	return std::string();
}

// argv as the null-terminated array exec takes; it points into argv.
std::vector<char*> ExecArguments(const std::vector<std::string>& argv)
{
	std::vector<char*> args;
	for (const std::string& a : argv)
		args.push_back(const_cast<char*>(a.c_str()));
	args.push_back(nullptr);
	return args;
}

// Starts a program with its output in a log file of the test root; keepFd
// stays open in the child. The program dies with this process, so a test
// that is killed leaves no display behind (and the hosts on it end with it).
pid_t Spawn(const std::vector<std::string>& argv, int keepFd = -1)
{
	std::string program = FindProgram(argv[0].c_str());
	if (program.empty())
		return -1;
	// Everything that allocates memory is done before the fork; the child may only use what is
	// ready by then.
	std::vector<char*> args = ExecArguments(argv);
	std::string log = testenv::Root() + "/x-programs.log";
	int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
	int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
	if (logFd < 0 || nullFd < 0)
		return -1;
	pid_t parent = getpid();
	pid_t pid = fork();
	if (pid == 0) {
		// Only calls that are safe after fork until exec.
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		// If the parent died before prctl took effect, no death signal will come; the changed
		// parent id shows it.
		if (getppid() != parent)
			_exit(127);
		dup2(nullFd, 0);
		dup2(logFd, 1);
		dup2(logFd, 2);
		// Clears close-on-exec for this one descriptor, so it alone survives the exec beside the
		// standard three.
		if (keepFd >= 0)
			fcntl(keepFd, F_SETFD, 0);
		execve(program.c_str(), args.data(), environ);
		_exit(127);
	}
	close(logFd);
	close(nullFd);
	return pid;
}

// Asks the program to end, kills it after five seconds and reaps it. The pid is set to -1
// afterwards, so a second call does nothing; the check at the top also keeps -1 away from kill,
// where it would mean all processes.
void End(pid_t* pid)
{
	if (*pid <= 0)
		return;
	kill(*pid, SIGTERM);
	int64_t deadline = NowMs() + 5000;
	int status = 0;
	// Zero means still running; both a reaped child and an error end the loop.
	while (waitpid(*pid, &status, WNOHANG) == 0) {
		if (NowMs() > deadline) {
			kill(*pid, SIGKILL);
			waitpid(*pid, &status, 0);
			break;
		}
		usleep(5000);
	}
	*pid = -1;
}

} // namespace

// The check comes before the deadline test, so it runs at least once and once more after the last
// sleep.
bool WaitForImpl(bool (*check)(void*), void* data, int timeoutMs)
{
	int64_t deadline = NowMs() + timeoutMs;
	while (true) {
		if (check(data))
			return true;
		if (NowMs() >= deadline)
			return false;
		usleep(20000);
	}
}

XSession::XSession() {}

XSession::~XSession()
{
	Stop();
}

std::string XSession::MissingPrograms(bool withTray)
{
	std::string missing;
	for (const char* program : {"Xvfb", "trayer"}) {
		if (!withTray && strcmp(program, "trayer") == 0)
			continue;
		if (FindProgram(program).empty())
			missing += std::string(missing.empty() ? "" : ", ") + program;
	}
	return missing;
}

// Keeps whether the variable was set apart from its value, so that Stop can tell an unset variable
// from an empty one.
void XSession::SaveVariable(const char* name)
{
	const char* value = getenv(name);
	fSaved.push_back({name, {value != nullptr, value ? value : ""}});
}

bool XSession::Start(bool withTray, std::string* error, const char* screen)
{
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0) {
		*error = "pipe";
		return false;
	}
	// With -displayfd the server picks a free display number itself and writes it once it accepts
	// connections, so tests can run side by side.
	fServer = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
		"-nolisten", "tcp", "-noreset"}, fds[1]);
	// With the parent's copy closed, a server that dies early ends the read below instead of using
	// up the whole timeout.
	close(fds[1]);
	if (fServer < 0) {
		close(fds[0]);
		*error = "cannot start Xvfb";
		return false;
	}
	std::string number;
	int64_t deadline = NowMs() + 20000;
	// The number may arrive in pieces, so only the newline marks it as complete: "99\n" becomes
	// ":99".
	while (number.find('\n') == std::string::npos) {
		int left = int(deadline - NowMs());
		struct pollfd p = {fds[0], POLLIN, 0};
		if (left <= 0 || poll(&p, 1, left) <= 0)
			break;
		char buffer[32];
		ssize_t n = read(fds[0], buffer, sizeof(buffer));
		if (n <= 0)
			break;
		number.append(buffer, size_t(n));
	}
	close(fds[0]);
	if (number.find('\n') == std::string::npos) {
		*error = "Xvfb did not report its display";
		Stop();
		return false;
	}
	fDisplay = ":" + number.substr(0, number.find('\n'));

	SaveVariable("DISPLAY");
	SaveVariable("QT_QPA_PLATFORM");
	SaveVariable("DBUS_SESSION_BUS_ADDRESS");
	setenv("DISPLAY", fDisplay.c_str(), 1);
	setenv("QT_QPA_PLATFORM", "xcb", 1);
	// Keeps the programs started from here off the session bus the tests were run in.
	unsetenv("DBUS_SESSION_BUS_ADDRESS");

	if (!withTray)
		return true;
	return StartTray(error);
}

namespace {

// Reads what a program writes to fd until a line ends or the time runs out.
std::string ReadLine(int fd, int timeoutMs)
{
	std::string text;
	int64_t deadline = NowMs() + timeoutMs;
	while (text.find('\n') == std::string::npos) {
		int left = int(deadline - NowMs());
		struct pollfd p = {fd, POLLIN, 0};
		if (left <= 0 || poll(&p, 1, left) <= 0)
			break;
		char buffer[256];
		ssize_t n = read(fd, buffer, sizeof(buffer));
		if (n <= 0)
			break;
		text.append(buffer, size_t(n));
	}
	return text;
}

} // namespace

std::string XSession::MissingSniPrograms()
{
	std::string missing;
	for (const char* program : {"Xvfb", "dbus-daemon", "status-notifier-watcher",
			 "gtk-sni-tray-standalone"}) {
		if (FindProgram(program).empty())
			missing += std::string(missing.empty() ? "" : ", ") + program;
	}
	return missing;
}

bool XSession::StartSniTray(std::string* error)
{
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0) {
		*error = "pipe";
		return false;
	}
	fBus = Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile",
		"--print-address=" + std::to_string(fds[1])}, fds[1]);
	close(fds[1]);
	std::string address = fBus > 0 ? ReadLine(fds[0], 20000) : std::string();
	close(fds[0]);
	if (address.find('\n') == std::string::npos) {
		*error = "the session bus did not report its address";
		Stop();
		return false;
	}
	fBusAddress = address.substr(0, address.find('\n'));
	// Must be set before the watcher and the host are spawned, as they find the bus through it.
	setenv("DBUS_SESSION_BUS_ADDRESS", fBusAddress.c_str(), 1);
	fWatcher = Spawn({"status-notifier-watcher"});
	if (fWatcher < 0) {
		*error = "cannot start status-notifier-watcher";
		Stop();
		return false;
	}
	return StartSniHost(error);
}

void XSession::StopSniHost()
{
	// Bus and watcher keep running, so the items stay registered there and StartSniHost can bring
	// up a new host for them.
	End(&fTray);
}

bool XSession::StartSniHost(std::string* error)
{
	fTray = Spawn({"gtk-sni-tray-standalone", "--top", "--beginning", "--size", "32",
		"--color", "#202020", "--no-strut"});
	if (fTray < 0) {
		*error = "cannot start gtk-sni-tray-standalone";
		Stop();
		return false;
	}
	// A pid only shows that the fork worked, not that the program could run, so wait until a tray
	// is really there.
	if (!WaitFor([]() { return BDeskbar().IsRunning(); }, 30000)) {
		*error = "no StatusNotifierItem host came up on the session bus";
		Stop();
		return false;
	}
	return true;
}

void XSession::StopTray()
{
	End(&fTray);
}

bool XSession::StartTray(std::string* error)
{
	fTray = Spawn({"trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel",
		"--width", "160", "--heighttype", "pixel", "--height", "32", "--SetDockType", "false",
		"--SetPartialStrut", "false", "--expand", "false", "--transparent", "false",
		"--iconspacing", "4"});
	if (fTray < 0) {
		*error = "cannot start trayer";
		Stop();
		return false;
	}
	if (!WaitFor([]() { return BDeskbar().IsRunning(); })) {
		*error = "trayer did not take the system tray of " + fDisplay;
		Stop();
		return false;
	}
	return true;
}

// Ends the tray first and the display last, so that no program loses the bus or server it uses
// while still running. Can be called again: ended pids are -1 and the saved list is empty.
void XSession::Stop()
{
	End(&fTray);
	End(&fWatcher);
	End(&fBus);
	fBusAddress.clear();
	End(&fServer);
	// Backwards, so that a variable saved twice ends up with its oldest value.
	for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
		if (it->second.first)
			setenv(it->first.c_str(), it->second.second.c_str(), 1);
		else
			unsetenv(it->first.c_str());
	}
	fSaved.clear();
}

// Runs a program to its end and gives its exit code, or -1 if it was not found, could not be
// started, was ended by a signal or took over 30 seconds.
int XSession::Run(const std::vector<std::string>& argv, std::string* output)
{
	std::string program = FindProgram(argv[0].c_str());
	if (program.empty())
		return -1;
	std::vector<char*> args = ExecArguments(argv);
	// The output goes to a file, not a pipe: a program may leave a process
	// behind (a replicant host) that keeps what it inherited open.
	static int sRuns = 0;
	std::string file = testenv::Root() + "/x-run-" + std::to_string(++sRuns) + ".out";
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	std::string log = testenv::Root() + "/x-programs.log";
	posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
	pid_t pid = -1;
	int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (error != 0)
		return -1;
	int status = 0;
	int64_t deadline = NowMs() + 30000;
	bool ended = false;
	while (!ended) {
		pid_t done = waitpid(pid, &status, WNOHANG);
		if (done == pid) {
			ended = true;
		} else if (done < 0 && errno != EINTR) {
			return -1;
		} else if (NowMs() > deadline) {
			kill(pid, SIGKILL);
			waitpid(pid, &status, 0);
			return -1;
		} else {
			usleep(2000);
		}
	}
	if (output)
		*output = testenv::ReadFile(file);
	unlink(file.c_str());
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool XSession::SavePicture(const std::string& path)
{
	return Run({"import", "-display", fDisplay, "-window", "root", path}) == 0;
}

pid_t XSession::Launch(const std::vector<std::string>& argv)
{
	return Spawn(argv);
}

// True just once for a child, because waitpid reaps it; a status of -1 means that a signal ended
// it.
bool XSession::Ended(pid_t pid, int* status)
{
	int value = 0;
	if (pid <= 0 || waitpid(pid, &value, WNOHANG) != pid)
		return false;
	if (status != nullptr)
		*status = WIFEXITED(value) ? WEXITSTATUS(value) : -1;
	return true;
}

void XSession::EndProgram(pid_t* pid)
{
	End(pid);
}

// Takes the whole screen as a binary PPM. For "P6 640 480 255" the numbers are 640, 480 and 255,
// and 640 * 480 * 3 = 921600 bytes must follow. The shot is changed only when all of this holds.
bool XSession::Capture(Screenshot* shot)
{
	std::string ppm;
	if (Run({"import", "-display", fDisplay, "-window", "root", "-depth", "8", "ppm:-"}, &ppm) != 0)
		return false;
	// P6 <width> <height> <max> and one blank, then the pixels.
	size_t pos = 0;
	std::vector<long> numbers;
	if (ppm.compare(0, 2, "P6") != 0)
		return false;
	pos = 2;
	while (numbers.size() < 3 && pos < ppm.size()) {
		while (pos < ppm.size() && (isspace(static_cast<unsigned char>(ppm[pos])) || ppm[pos] == '#')) {
			if (ppm[pos] == '#')
				while (pos < ppm.size() && ppm[pos] != '\n')
					pos++;
			else
				pos++;
		}
		size_t start = pos;
		while (pos < ppm.size() && isdigit(static_cast<unsigned char>(ppm[pos])))
			pos++;
		if (start == pos)
			return false;
		numbers.push_back(strtol(ppm.substr(start, pos - start).c_str(), nullptr, 10));
	}
	// A maximum of 255 means one byte for each colour value, as Screenshot expects.
	if (numbers.size() != 3 || numbers[2] != 255 || pos >= ppm.size())
		return false;
	// Skips exactly one blank: the first pixel bytes may themselves look like white space.
	pos++;
	size_t size = size_t(numbers[0] * numbers[1] * 3);
	if (ppm.size() - pos < size)
		return false;
	shot->width = int(numbers[0]);
	shot->height = int(numbers[1]);
	shot->rgb.assign(ppm.begin() + long(pos), ppm.begin() + long(pos + size));
	return true;
}

// Cost of the tray replicant with 1,000 events in the home folder: the time
// of one rescan, and the CPU time and resident memory over 120 pulses.
//   ReplicantBench [PULSES]         the replicant in a hidden pulsing window
//                                   of this process (offscreen), its picture
//                                   taken after every pulse as the tray does
//   ReplicantBench --tray [PULSES]  the real thing: Vigilbar on a private X
//                                   display (Xvfb) with a tray (trayer); the
//                                   figures are those of its tray host
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AlarmScan.h"
#include "BApplication.h"
#include "BBitmap.h"
#include "BDeskbar.h"
#include "BDirectory.h"
#include "BFile.h"
#include "BList.h"
#include "BMessage.h"
#include "BNodeInfo.h"
#include "BRoster.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "DeskbarEventView.h"
#include "EventFile.h"
#include "EventQueries.h"
#include "EventType.h"
#include "FindDirectory.h"
#include "InterfaceTesting.h"
#include "ReplicantProtocol.h"
#include "ReplicantWindow.h"

// Passed to posix_spawnp, so the child programs see the DISPLAY and QT_QPA_PLATFORM values set by
// setenv before they start.
extern char** environ;

namespace {

const int kEvents = 1000;
// Dealt out by i % 8, so the 1,000 events hold 125 of each entry; "Rule" is the one that also
// needs a stored next alarm.
const char* const kAlarms[] = {"PT5M", "PT15M", "PT1H", "PT1D", "None", "Rule", "PT2D", "PT30M"};

void WriteText(BFile& file, const char* name, const char* text)
{
	// The length counts the terminating NUL, so the attribute holds a complete C string.
	file.WriteAttr(name, B_STRING_TYPE, 0, text, strlen(text) + 1);
}

void WriteTime(BFile& file, const char* name, int32 value)
{
	file.WriteAttr(name, B_TIME_TYPE, 0, &value, sizeof(value));
}

// Events spread over the two weeks around now, a fixed pattern; none of
// their alarms falls within the next few minutes, so that no pulse of the
// run opens one.
void MakeEvents(const std::string& folder, int32 now)
{
	create_directory(folder.c_str(), 0755);
	BDirectory dir(folder.c_str());
	for (int i = 0; i < kEvents; i++) {
		char name[64];
		snprintf(name, sizeof(name), "Event %05d", i);
		BFile file;
		if (dir.CreateFile(name, &file, false) != B_OK) {
			fprintf(stderr, "could not create %s\n", name);
			exit(1);
		}
		BNodeInfo(&file).SetType(EVENT_MIME_TYPE);
		const char* alarm = kAlarms[i % 8];
		// The starts run from now - 7 days to just under now + 7 days. Event 100 gives 791,900 -
		// 604,800, so it starts 187,100 s after now, a little over two days ahead.
		int32 start = now + (i * 7919) % (14 * 86400) - 7 * 86400;
		// Keeps starts out of the run. Event 77 would start at now + 4,963 and moves to now +
		// 12,163. The lower bound of 600 s matches the next alarm written below: an unmoved start
		// in the past is at most now - 600, so start + 600 is no later than now.
		if (start > now - 600 && start < now + 7200)
			start += 7200;
		WriteText(file, EVENT_ATTR_SUMMARY, name);
		WriteText(file, EVENT_ATTR_ALARM, alarm);
		WriteText(file, EVENT_ATTR_EXTD, EVENT_INITIAL_FLAGS);
		WriteTime(file, EVENT_ATTR_TSTART, start);
		WriteTime(file, EVENT_ATTR_TEND, start + 3600);
		if (strcmp(alarm, "Rule") == 0)
			WriteTime(file, EVENT_ATTR_NEXTA, start + 600);
	}
}

double CpuSeconds()
{
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	// Adds user and system time; the microsecond parts are joined before the division, so no
	// fraction is lost.
	return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
		+ (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident memory of a process in KiB (VmRSS), -1 when unknown.
long ResidentKiB(pid_t pid)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	// atol skips the blanks after the colon and stops at the unit, so the rest of the line needs
	// no parsing.
	while (std::getline(in, line))
		if (line.compare(0, 6, "VmRSS:") == 0)
			return atol(line.c_str() + 6);
	return -1;
}

// CPU seconds (user and system) of another process.
double ProcessCpuSeconds(pid_t pid)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
	std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// The second field is the command name in parentheses and may itself hold blanks or
	// parentheses, so the fields are counted from the last closing one.
	size_t paren = text.rfind(')');
	if (paren == std::string::npos)
		return -1;
	// Skipping the parenthesis and the blank after it makes the first word read field 3, which is
	// why the count below starts at 3.
	std::istringstream fields(text.substr(paren + 2));
	std::string field;
	long utime = 0, stime = 0;
	for (int i = 3; fields >> field; i++) {
		// Fields 14 and 15 are user and system time in clock ticks. With 100 ticks a second, 250
		// and 50 ticks come out as 3.0 s.
		if (i == 14)
			utime = atol(field.c_str());
		if (i == 15) {
			stime = atol(field.c_str());
			break;
		}
	}
	return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The replicant, counting its pulses and taking its picture after each as
// the tray host does.
class BenchView : public DeskbarEventView {
public:
	BenchView(BMessage* archive, int32 pulses)
		:
		DeskbarEventView(archive),
		fPulses(pulses)
	{
	}

	// The replicant's own work comes first, so the picture shows the state after this pulse. The
	// count is tested for equality, so the quit request is posted once even if further pulses
	// arrive before the application stops.
	void Pulse() override
	{
		DeskbarEventView::Pulse();
		delete test_render_window(Window());
		if (++fCount == fPulses)
			be_app->PostMessage(B_QUIT_REQUESTED);
	}

private:
	int32 fPulses;
	int32 fCount = 0;
};

double RescanSeconds(DeskbarEventView* view)
{
	// BestMicros gives microseconds, hence the division. The caller holds the window's lock,
	// because Rescan changes the list the view draws from.
	return bench_support::BestMicros(1, [&](int) { view->Rescan(); }) / 1e6;
}

int RunInProcess(int pulses)
{
	// Set before the BApplication is made, as Qt picks its platform when the application starts.
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	// No alarm of the run opens anything.
	SetTrackerPath("/bin/true");
	BApplication app("application/x-vnd.agendo-replicant-bench");

	bigtime_t started = system_time();
	// Takes the same route as the tray: a plain view is archived and the working replicant is
	// built from that archive, so the start time covers both and the first scan.
	DeskbarEventView handed(BRect(0, 0, 15, 14));
	BMessage archive;
	handed.Archive(&archive);
	BenchView* view = new BenchView(&archive, pulses);
	const double startSeconds = bench_support::SecondsSince(started);
	printf("start (archive, first scan, missed count): %.3f s, %d alarms today, %d missed\n",
		startSeconds, int(view->AlarmList()->CountItems()), int(view->MissedCount()));

	ReplicantWindow* window = new ReplicantWindow(BRect(0, 0, 17, 16), "Vigilbar", nullptr);
	window->AddChild(view);
	window->Lock();
	printf("one rescan (best of %d): %.1f ms\n", bench_support::kRuns,
		RescanSeconds(view) * 1000);
	window->Unlock();

	const long rssBefore = ResidentKiB(getpid());
	const double cpuBefore = CpuSeconds();
	started = system_time();
	// The readings before this line leave out the start and the rescans. Run returns once
	// BenchView has counted its pulses and posted the quit request.
	window->StartHidden();
	app.Run();
	const double wall = bench_support::SecondsSince(started);
	const double cpu = CpuSeconds() - cpuBefore;
	const long rssAfter = ResidentKiB(getpid());
	// For example, 0.6 s of CPU over 120 pulses in 120 s prints as 5.00 ms a pulse and 0.500 % of
	// one core. The picture taken after each pulse is part of the figure.
	printf("%d pulses in %.1f s: CPU %.3f s (%.2f ms a pulse, %.3f %% of one core)\n", pulses,
		wall, cpu, cpu * 1000 / pulses, cpu * 100 / wall);
	printf("resident memory: %ld KiB before, %ld KiB after (%+ld KiB)\n", rssBefore, rssAfter,
		rssAfter - rssBefore);
	return 0;
}

// Starts a program found through PATH with its output discarded and returns its pid, or -1 when it
// could not be started. keepFd names a descriptor the child shall inherit; -1 means none.
pid_t Spawn(const std::vector<std::string>& args, int keepFd = -1)
{
	std::vector<char*> argv;
	// The pointers lead into the strings of args, which outlive the spawn call; the array needs a
	// null pointer at its end.
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	// The pipe is opened close-on-exec. Duplicating the descriptor onto itself in the child clears
	// that flag, so it survives the exec under the same number.
	if (keepFd >= 0)
		posix_spawn_file_actions_adddup2(&actions, keepFd, keepFd);
	pid_t pid = -1;
	int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	return error == 0 ? pid : -1;
}

void End(pid_t pid)
{
	// A failed Spawn gives -1, and kill with -1 would signal every process the user may signal,
	// with 0 the whole process group.
	if (pid <= 0)
		return;
	kill(pid, SIGTERM);
	waitpid(pid, nullptr, 0);
}

// Tests the condition every 50 ms and once more at the end; 15,000 ms makes 300 sleeps. Time spent
// in the condition itself is not counted.
bool WaitUntil(int timeoutMs, bool (*condition)())
{
	for (int waited = 0; waited < timeoutMs; waited += 50) {
		if (condition())
			return true;
		usleep(50000);
	}
	return condition();
}

int RunInTray(int pulses, const std::string& programs)
{
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0)
		return 1;
	pid_t server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
		"320x200x24", "-nolisten", "tcp"}, fds[1]);
	// With the parent's copy of the write end closed, read reports the end of the pipe if the
	// server dies, instead of waiting on.
	close(fds[1]);
	std::string number;
	struct pollfd p = {fds[0], POLLIN, 0};
	char buffer[32];
	// The server writes its display number and a newline when it is ready. The number may come in
	// pieces, so reading goes on until the newline; each wait lasts at most 20 s.
	while (number.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
		ssize_t n = read(fds[0], buffer, sizeof(buffer));
		if (n <= 0)
			break;
		number.append(buffer, size_t(n));
	}
	close(fds[0]);
	if (server < 0 || number.find('\n') == std::string::npos) {
		fprintf(stderr, "needs Xvfb (Debian package xvfb)\n");
		End(server);
		return 1;
	}
	// "7\n" from the pipe becomes ":7". The tray and Vigilbar are spawned after this and so use
	// the private display.
	setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
	setenv("QT_QPA_PLATFORM", "xcb", 1);
	unsetenv("DBUS_SESSION_BUS_ADDRESS");
	pid_t tray = Spawn({"trayer", "--edge", "top", "--align", "left", "--SetDockType", "false",
		"--SetPartialStrut", "false", "--expand", "false", "--transparent", "false"});
	if (tray < 0 || !WaitUntil(15000, []() { return BDeskbar().IsRunning(); })) {
		fprintf(stderr, "needs trayer (Debian package trayer)\n");
		End(tray);
		End(server);
		return 1;
	}

	const std::string watcher = programs + "/Vigilbar";
	bigtime_t started = system_time();
	pid_t installer = Spawn({watcher});
	int status = 0;
	// Vigilbar ends after installing, so waiting for it also times the installation. The replicant
	// lives on in the host process looked up below.
	waitpid(installer, &status, 0);
	const double install = bench_support::SecondsSince(started);
	const std::string signature = replicant::HostSignature("Vigilbar");
	const team_id host = BRoster().TeamFor(signature.c_str());
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || host <= 0) {
		fprintf(stderr, "Vigilbar did not install its replicant\n");
		End(tray);
		End(server);
		return 1;
	}
	printf("Vigilbar installed in %.2f s (program start, archive, host start, first scan)\n",
		install);
	const double cpuBefore = ProcessCpuSeconds(host);
	const long rssBefore = ResidentKiB(host);
	printf("tray host after the start: CPU %.3f s, resident memory %ld KiB\n", cpuBefore,
		rssBefore);
	// A pulse comes once a second, so sleeping that many seconds covers the wanted number of
	// pulses.
	sleep(unsigned(pulses));
	const double cpu = ProcessCpuSeconds(host) - cpuBefore;
	const long rssAfter = ResidentKiB(host);
	printf("%d pulses (%d s): CPU %.3f s (%.2f ms a pulse, %.3f %% of one core)\n", pulses,
		pulses, cpu, cpu * 1000 / pulses, cpu * 100 / pulses);
	printf("resident memory: %ld KiB before, %ld KiB after (%+ld KiB)\n", rssBefore, rssAfter,
		rssAfter - rssBefore);
	// The replicant is taken out while the tray still runs; the tray goes next and the display
	// server last.
	BDeskbar().RemoveItem("Vigilbar");
	End(tray);
	End(server);
	return 0;
}

} // namespace

int main(int argc, char** argv)
{
	setvbuf(stdout, nullptr, _IOLBF, 0);
	bool inTray = argc > 1 && strcmp(argv[1], "--tray") == 0;
	const int first = inTray ? 2 : 1;
	int pulses = argc > first ? atoi(argv[first]) : 120;
	// Also catches text that is no number, for which atoi gives 0; the pulse count is a divisor in
	// the results.
	if (pulses < 1)
		pulses = 1;

	// The programs beside this one, found before the home changes.
	char self[4096];
	// readlink adds no terminating NUL, so the string is built from the returned length.
	ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	std::string programs = length > 0 ? std::string(self, size_t(length)) : std::string(".");
	programs = programs.substr(0, programs.rfind('/'));

	bench_support::TempHome home("replicant-bench");
	CreateEventIndexes();
	RegisterEventType();
	const int32 now = int32(real_time_clock());
	bigtime_t started = system_time();
	MakeEvents(home.Home() + "/events", now);
	printf("ReplicantBench: %d events made in %.1f s; %s, %d pulses\n", kEvents,
		bench_support::SecondsSince(started), inTray ? "Vigilbar in a real tray" : "in process",
		pulses);
	return inTray ? RunInTray(pulses, programs) : RunInProcess(pulses);
}

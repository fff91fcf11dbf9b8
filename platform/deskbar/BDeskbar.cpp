/*
 * Puts views into the system tray by running each in a host process of its own. AddItem archives
 * the view into a private file, starts the program that the archive names, and waits on a pipe for
 * the host's process id and status. From then on an item is found through the signature derived
 * from its name, so HasItem and RemoveItem ask the message bus and CountItems asks the roster; no
 * table is kept here. Inside a host, ReplicantHost::Current() answers for the host's own item.
 */
#include "BDeskbar.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BList.h"
#include "BMessage.h"
#include "BPath.h"
#include "BRoster.h"
#include "BView.h"
#include "BusSocket.h"
#include "Diagnostics.h"
#include "MessageBus.h"
#include "ReplicantHost.h"
#include "ReplicantProtocol.h"
#include "SystemTrayProbe.h"

extern char** environ;

namespace {

// How long AddItem waits for the host to report, and RemoveItem for it to end.
const int kInstallTimeoutMs = 20000;
const int kRemoveTimeoutMs = 10000;

// Waits are measured on the monotonic clock, not on the layer's clock,
// which tests may pin.
int64 now_ms()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return int64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void pause_ms(int ms)
{
	// 1500 ms becomes 1 s and 500000000 ns. nanosleep writes the time left back into ts, so an
	// interrupted pause continues instead of starting over.
	struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
	while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
	}
}

// A process that has ended (gone, or a zombie waiting for its parent).
bool process_ended(pid_t pid)
{
	// An invalid id counts as ended, so that a caller waiting for it does not wait in vain.
	if (pid <= 0)
		return true;
	if (kill(pid, 0) != 0 && errno == ESRCH)
		return true;
	char path[64];
	snprintf(path, sizeof(path), "/proc/%d/stat", int(pid));
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return true;
	char buffer[512];
	ssize_t n = read(fd, buffer, sizeof(buffer) - 1);
	close(fd);
	if (n <= 0)
		return true;
	buffer[n] = '\0';
	// The line reads "pid (name) state ...", and the name may itself contain spaces and brackets.
	// Searching for the last ')' finds the state: "812 (a) b) Z 1" gives 'Z'.
	const char* paren = strrchr(buffer, ')');
	return paren != nullptr && paren[1] == ' ' && (paren[2] == 'Z' || paren[2] == 'X');
}

// The private folder with the archive for one host start.
class ArchiveFolder {
public:
	// Clears up on the early returns of AddItem too.
	~ArchiveFolder() { Remove(); }

	status_t Write(const std::string& flat)
	{
		std::string bus = bus::BusFolder();
		if (bus.empty())
			return B_PERMISSION_DENIED;
		std::string pattern = bus + "/" + replicant::kArchiveFolderPrefix + "XXXXXX";
		// mkdtemp replaces the X characters in place, so it needs a writable copy with a
		// terminating zero.
		std::vector<char> name(pattern.begin(), pattern.end());
		name.push_back('\0');
		if (mkdtemp(name.data()) == nullptr)
			return status_from_errno(errno);
		// Stored as soon as the folder exists, so that Remove finds it even when creating the file
		// fails.
		fFolder = name.data();
		fFile = fFolder + "/" + replicant::kArchiveFileName;
		int fd = open(fFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
		if (fd < 0)
			return status_from_errno(errno);
		size_t done = 0;
		// write may take just part of the data; the loop continues after what was accepted.
		while (done < flat.size()) {
			ssize_t n = write(fd, flat.data() + done, flat.size() - done);
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0) {
				status_t error = status_from_errno(errno);
				close(fd);
				return error;
			}
			done += size_t(n);
		}
		// close can still report a write error that was held back until now.
		return close(fd) == 0 ? B_OK : status_from_errno(errno);
	}

	const std::string& File() const { return fFile; }

	void Remove()
	{
		// The file goes first, because rmdir removes empty folders only. Clearing the names
		// afterwards turns the destructor's later call into a no-op.
		if (!fFile.empty())
			unlink(fFile.c_str());
		if (!fFolder.empty())
			rmdir(fFolder.c_str());
		fFile.clear();
		fFolder.clear();
	}

private:
	std::string fFolder;
	std::string fFile;
};

// Reads one record; false on end of file, an error or when the deadline
// passes (timedOut is set then).
bool read_record(int fd, int64 deadline, replicant::Record* record, bool* timedOut)
{
	// The record arrives as raw bytes, so both ends of the pipe must share its layout.
	char* out = reinterpret_cast<char*>(record);
	size_t done = 0;
	*timedOut = false;
	while (done < sizeof(*record)) {
		// The time left is worked out anew for each round, so a record that trickles in cannot
		// stretch the wait beyond the deadline.
		int64 left = deadline - now_ms();
		if (left <= 0) {
			*timedOut = true;
			return false;
		}
		struct pollfd p = {fd, POLLIN, 0};
		int ready = poll(&p, 1, int(left));
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready == 0) {
			*timedOut = true;
			return false;
		}
		if (ready < 0)
			return false;
		ssize_t n = read(fd, out + done, sizeof(*record) - done);
		if (n < 0 && errno == EINTR)
			continue;
		// End of file in the middle of a record discards the part already read.
		if (n <= 0)
			return false;
		done += size_t(n);
	}
	return true;
}

void reap(pid_t child)
{
	int status = 0;
	while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
	}
}

// Starts the host and waits for its report. The program forks once at the
// start of host mode, so that the host is not a child of this process; the
// first process reports the host's pid and ends.
status_t start_host(const char* executable, const std::string& archiveFile, int32* hostPid)
{
	int fds[2];
	// Both ends close on exec, so other programs started meanwhile do not inherit them. A stray
	// copy of the write end would hide the end of file when the host dies.
	if (pipe2(fds, O_CLOEXEC) != 0)
		return status_from_errno(errno);
	int readEnd = fds[0], writeEnd = fds[1];

	std::vector<std::string> env;
	std::string hostPrefix = std::string(replicant::kHostVariable) + "=";
	std::string statusPrefix = std::string(replicant::kStatusVariable) + "=";
	// Copies of the two variables that this process may have inherited are left out, so the new
	// program sees one value for each.
	for (char** e = environ; e && *e; e++) {
		if (strncmp(*e, hostPrefix.c_str(), hostPrefix.size()) == 0
			|| strncmp(*e, statusPrefix.c_str(), statusPrefix.size()) == 0)
			continue;
		env.emplace_back(*e);
	}
	env.push_back(hostPrefix + archiveFile);
	env.push_back(statusPrefix + std::to_string(writeEnd));
	std::vector<char*> envp;
	// These pointers lead into the strings of env, which must stay unchanged until the spawn.
	for (std::string& e : env)
		envp.push_back(e.data());
	envp.push_back(nullptr);

	std::string path = executable;
	char* argv[] = {path.data(), nullptr};

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// Duplicating a descriptor onto itself clears its close-on-exec flag.
	posix_spawn_file_actions_adddup2(&actions, writeEnd, writeEnd);
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	// Ignored signals and the signal mask survive exec, so the host would otherwise start with
	// this process's settings.
	sigset_t defaults;
	sigemptyset(&defaults);
	sigaddset(&defaults, SIGPIPE);
	sigaddset(&defaults, SIGCHLD);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	sigset_t none;
	sigemptyset(&none);
	posix_spawnattr_setsigmask(&attributes, &none);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

	pid_t child = -1;
	int spawnError = posix_spawn(&child, path.c_str(), &actions, &attributes, argv, envp.data());
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	// With this copy open, reading would not reach end of file after the host has died, and a
	// failed start would take the whole timeout.
	close(writeEnd);
	if (spawnError != 0) {
		close(readEnd);
		diagnostic("deskbar: cannot start %s: %s", path.c_str(), strerror(spawnError));
		return B_LAUNCH_FAILED_EXECUTABLE;
	}

	int64 deadline = now_ms() + kInstallTimeoutMs;
	replicant::Record record;
	bool timedOut = false;
	pid_t host = -1;
	// Stands when the pipe closes before a status record arrives.
	status_t result = B_LAUNCH_FAILED;
	bool childReaped = false;
	// Ends with a status record, at end of file or at the deadline. A process id alone does not
	// end it, since the host has still to say whether the item was installed.
	while (read_record(readEnd, deadline, &record, &timedOut)) {
		if (record.tag == replicant::kRecordPid && host < 0) {
			host = record.value;
			// The first process ends after reporting the id, so it is collected here and leaves no
			// zombie.
			reap(child);
			childReaped = true;
		} else if (record.tag == replicant::kRecordStatus) {
			result = record.value;
			break;
		}
	}
	close(readEnd);
	if (timedOut) {
		diagnostic("deskbar: the host %s did not answer in time", path.c_str());
		result = B_TIMED_OUT;
		if (host > 0)
			kill(host, SIGKILL);
	}
	if (!childReaped) {
		// The program never entered host mode (or died before it forked).
		if (timedOut)
			kill(child, SIGKILL);
		reap(child);
	}
	if (result != B_OK && host > 0) {
		// A host that refused ends by itself; wait for that, briefly.
		int64 until = now_ms() + 2000;
		while (!process_ended(host) && now_ms() < until)
			pause_ms(5);
	}
	// Error codes are negative; a positive value from the host is turned into a plain error.
	if (result > 0)
		result = B_ERROR;
	*hostPid = host;
	return result;
}

} // namespace

BDeskbar::BDeskbar() {}

BDeskbar::~BDeskbar() {}

bool BDeskbar::IsRunning() const
{
	// Within a host the tray is taken as present without probing.
	if (ReplicantHost::Current() != nullptr)
		return true;
	return system_tray_probe::x11_tray_available() || system_tray_probe::sni_host_available();
}

status_t BDeskbar::AddItem(BView* view, int32* id)
{
	if (view == nullptr)
		return B_BAD_VALUE;
	const char* name = view->Name();
	if (name == nullptr || name[0] == '\0')
		return B_BAD_VALUE;

	BMessage archive;
	view->Archive(&archive, true);
	const char* addOn = nullptr;
	if (archive.FindString("add_on", &addOn) != B_OK || addOn == nullptr || addOn[0] == '\0') {
		diagnostic("deskbar: the archive of '%s' names no add_on", name);
		return B_BAD_VALUE;
	}
	const char* archivedName = nullptr;
	// The names must agree: HasItem below checks the view's name, while the host gets to see the
	// archive alone.
	if (archive.FindString("_name", &archivedName) != B_OK)
		archive.AddString("_name", name);
	else if (strcmp(archivedName, name) != 0)
		return B_BAD_VALUE;

	if (HasItem(name))
		return B_NAME_IN_USE;

	entry_ref app;
	status_t status = BRoster().FindApp(addOn, &app);
	BPath appPath(&app);
	if (status != B_OK || appPath.Path() == nullptr) {
		diagnostic("deskbar: no program for %s", addOn);
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	}

	std::string flat;
	status = archive.Flatten(&flat);
	if (status != B_OK)
		return status;
	// Has to outlive start_host, since the new process opens the file by its path.
	ArchiveFolder folder;
	status = folder.Write(flat);
	if (status != B_OK)
		return status;

	int32 host = -1;
	status = start_host(appPath.Path(), folder.File(), &host);
	folder.Remove();
	// The id handed out is the host's process id; on failure the caller's variable stays as it
	// was.
	if (status == B_OK && id != nullptr)
		*id = host;
	return status;
}

status_t BDeskbar::AddItem(entry_ref* addon, int32* id)
{
	return B_NOT_SUPPORTED;
}

bool BDeskbar::HasItem(const char* name) const
{
	if (name == nullptr || name[0] == '\0')
		return false;
	// The host's own item is known here, also while it is being removed
	// (the host is still on the bus then).
	ReplicantHost* local = ReplicantHost::Current();
	if (local != nullptr && local->ItemName() == name)
		return local->Holds(name);
	return message_bus_is_running(replicant::HostSignature(name).c_str());
}

status_t BDeskbar::RemoveItem(const char* name)
{
	if (name == nullptr || name[0] == '\0')
		return B_BAD_VALUE;
	ReplicantHost* local = ReplicantHost::Current();
	// Waiting here for the host to end would mean this process waiting for itself, so its own item
	// is removed without a wait.
	if (local != nullptr && local->Holds(name))
		return local->RemoveItemSoon();

	std::string signature = replicant::HostSignature(name);
	// Looked up before the request is sent, because once the host has left the bus its signature
	// no longer leads to a process.
	team_id host = BRoster().TeamFor(signature.c_str());
	if (!message_bus_is_running(signature.c_str()))
		return B_NAME_NOT_FOUND;
	status_t status = message_bus_send(signature.c_str(), BMessage(replicant::kRemoveItem));
	if (status != B_OK)
		return status;
	int64 deadline = now_ms() + kRemoveTimeoutMs;
	// Leaving the bus is not enough: the process must have ended as well before the item counts as
	// removed.
	while (message_bus_is_running(signature.c_str()) || !process_ended(host)) {
		if (now_ms() >= deadline)
			return B_TIMED_OUT;
		pause_ms(10);
	}
	return B_OK;
}

int32 BDeskbar::CountItems() const
{
	BList teams;
	BRoster roster;
	roster.GetAppList(&teams);
	size_t prefixLength = strlen(replicant::kHostSignaturePrefix);
	int32 count = 0;
	for (int32 i = 0; i < teams.CountItems(); i++) {
		app_info info;
		// The list holds team ids stored in its pointer slots, not addresses to follow.
		team_id team = team_id(reinterpret_cast<intptr_t>(teams.ItemAt(i)));
		// A program that ended after the list was made yields no info and is not counted.
		if (roster.GetRunningAppInfo(team, &info) == B_OK
			&& strncasecmp(info.signature, replicant::kHostSignaturePrefix, prefixLength) == 0)
			count++;
	}
	return count;
}

/*
 * Lets the programs of one user find and message each other through socket files in the bus
 * folder, where a registered process listens under a name made of its signature and process id.
 * Registering takes a lock per signature, clears dead sockets, and then either hands the launch to
 * a running instance and exits or starts a BusServer. Sending walks the socket list, and where a
 * signature is given asks the listener who it is before writing the flattened message. Messages
 * for this process skip the socket and go to be_app. The shared state is sRegistration, which
 * registering creates and unregistering deletes.
 */
#include "MessageBus.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "BApplication.h"
#include "BMessage.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BString.h"
#include "BusServer.h"
#include "BusSocket.h"
#include "Diagnostics.h"
#include "FindDirectory.h"
#include "BPath.h"
#include "LaunchRefs.h"
#include "entry_ref.h"

namespace {

constexpr int kReplyTimeoutMs = 3000;
// Running out of this time is no failure: SendTo then counts the message as sent.
constexpr int kAckTimeoutMs = 1000;

struct Registration {
	std::string signature;
	uint32 flags = 0;
	std::string executable;
	// Declared last and so destroyed first: the strings that FillSelfInfo reads outlive the
	// server.
	std::unique_ptr<BusServer> server;
};

Registration* sRegistration = nullptr;
bool sRecordExecutable = true;

std::string SelfExecutable()
{
	char buffer[4096];
	// readlink writes no terminating zero, so one byte of the buffer is kept for it.
	ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (length <= 0)
		return std::string();
	buffer[length] = '\0';
	return buffer;
}

// Signatures compare without regard to case; a null one matches nothing.
bool SameSignature(const std::string& a, const char* b)
{
	return b && strcasecmp(a.c_str(), b) == 0;
}

// Called on the bus server's thread; the looper dispatches on the GUI thread.
void DeliverToApp(BMessage& message)
{
	// A message that arrives while there is no application object is dropped.
	if (be_app)
		be_app->PostMessage(&message);
}

// Writes the fields that QueryInfo reads on the other side. Without a registration the signature
// is empty, which makes the asking process discard the reply.
void FillSelfInfo(BMessage* info)
{
	info->what = 'bINF';
	info->AddString("signature", sRegistration ? sRegistration->signature.c_str() : "");
	info->AddInt32("flags", int32(sRegistration ? sRegistration->flags : 0));
	info->AddInt32("team", int32(getpid()));
	info->AddString("executable", sRegistration ? sRegistration->executable.c_str() : "");
}

// Needs a registration; message_bus_running calls it after IsSelf has confirmed one.
bus_app_info SelfInfo()
{
	bus_app_info info;
	info.team = getpid();
	info.signature = sRegistration->signature;
	info.flags = sRegistration->flags;
	info.executable = sRegistration->executable;
	return info;
}

// Signal 0 delivers nothing and just tests whether the process exists. Failure with EPERM means it
// exists under another user, so ESRCH alone counts as gone. Zero and negative ids are excluded
// because kill would take them as process groups.
bool ProcessGone(pid_t pid)
{
	return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

// Asks the application listening at entry for its description. A socket
// nobody listens on any more is removed when its process has gone.
bool QueryInfo(const bus::SocketEntry& entry, bus_app_info* info)
{
	pid_t peer = 0;
	int fd = bus::Connect(entry.path, &peer);
	if (fd < 0) {
		// Connect returns a descriptor or a negative error. These two errors do not show that the
		// listener is dead, so its socket file stays.
		if (fd == B_PERMISSION_DENIED || fd == B_WOULD_BLOCK)
			return false;
		if (ProcessGone(entry.pid))
			unlink(entry.path.c_str());
		return false;
	}
	bool ok = false;
	bus::Frame frame;
	if (bus::WriteFrame(fd, bus::kFrameInfoRequest, nullptr, 0, kReplyTimeoutMs) == B_OK
		&& bus::ReadFrame(fd, &frame, kReplyTimeoutMs) == B_OK && frame.kind == bus::kFrameInfo) {
		BMessage reply;
		if (reply.Unflatten(frame.payload.data(), ssize_t(frame.payload.size())) == B_OK) {
			info->signature = reply.GetString("signature", "");
			info->flags = uint32(reply.GetInt32("flags", 0));
			info->executable = reply.GetString("executable", "");
			// The process id comes from the kernel, not from the peer's word.
			info->team = peer;
			// A reply without a signature comes from a process with no registration and counts as
			// no answer.
			ok = !info->signature.empty();
		}
	}
	close(fd);
	return ok;
}

// Sends one message to the listener at path and waits for its answer.
status_t SendTo(const std::string& path, const BMessage& message)
{
	std::string flat;
	status_t status = message.Flatten(&flat);
	if (status != B_OK)
		return status;
	int fd = bus::Connect(path);
	if (fd < 0)
		return B_BAD_PORT_ID;
	status = bus::WriteFrame(fd, bus::kFrameDeliver, flat.data(), flat.size(), kReplyTimeoutMs);
	if (status == B_OK) {
		// The message is in the receiver's queue once written; its answer
		// only tells a refusal. A receiver that is busy (sending to us at the
		// same moment, say) answers late, and the message counts as sent.
		bus::Frame frame;
		status_t answer = bus::ReadFrame(fd, &frame, kAckTimeoutMs);
		// A timeout alone passes as success; a closed connection or a frame of another kind is
		// reported as a refusal.
		if (answer == B_OK && frame.kind != bus::kFrameAck)
			status = B_NOT_ALLOWED;
		else if (answer != B_OK && answer != B_TIMED_OUT)
			status = B_NOT_ALLOWED;
	}
	close(fd);
	return status;
}

// Recognises this process's own entry in the socket list, so that callers can deliver directly
// instead of connecting to themselves.
bool IsSelf(pid_t pid)
{
	return sRegistration && sRegistration->server && pid == getpid();
}

// An exclusive lock between processes, held for the lifetime of the object. The kernel also drops
// it when the process ends, which message_bus_register relies on when it leaves through _exit.
struct Lock {
	int fd = -1;
	explicit Lock(const std::string& path)
	{
		// Close-on-exec keeps a program started meanwhile from inheriting the descriptor and, with
		// it, the lock.
		fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
		if (fd >= 0) {
			// Blocks until the other holder lets go; a signal merely restarts the wait.
			while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
			}
		}
	}
	~Lock()
	{
		if (fd >= 0)
			close(fd);
	}
};

std::vector<std::string> CommandLine()
{
	std::vector<std::string> args;
	if (be_app) {
		char** argv = be_app->Argv();
		for (int32 i = 0; i < be_app->Argc(); i++)
			args.push_back(argv[i] ? argv[i] : "");
		return args;
	}
	// Without an application object the arguments come from the kernel, which separates them by
	// zero bytes.
	std::ifstream in("/proc/self/cmdline", std::ios::binary);
	std::string item;
	while (std::getline(in, item, '\0'))
		args.push_back(item);
	return args;
}

std::vector<std::string> LaunchPaths()
{
	// The application's own list wins; the environment variable is read when that list is empty or
	// there is no application yet.
	if (be_app && !be_app->LaunchPaths().empty())
		return be_app->LaunchPaths();
	return decode_launch_refs(getenv(B_LAUNCH_REFS_VARIABLE));
}

// Hands this launch's arguments and references to the running instance, in
// the order a program's own start delivers them: arguments, then files.
void HandOver(const std::string& path)
{
	std::vector<std::string> paths = LaunchPaths();
	std::vector<std::string> args = CommandLine();
	// The first argument is the program itself, so a size of 1 means a launch without arguments.
	// "Tracker /tmp" has size 2 and is sent below with argc 2.
	if (paths.empty() && args.size() <= 1)
		SendTo(path, BMessage(B_SILENT_RELAUNCH));
	if (args.size() > 1) {
		BMessage argv(B_ARGV_RECEIVED);
		argv.AddInt32("argc", int32(args.size()));
		for (const std::string& arg : args)
			argv.AddString("argv", arg.c_str());
		char cwd[B_PATH_NAME_LENGTH];
		if (getcwd(cwd, sizeof(cwd)))
			argv.AddString("cwd", cwd);
		if (SendTo(path, argv) != B_OK)
			diagnostic("bus: could not hand the launch's arguments over\n");
	}
	if (!paths.empty()) {
		BMessage refs(B_REFS_RECEIVED);
		for (const std::string& item : paths) {
			entry_ref ref;
			// A path that yields no ref is left out; the others still go.
			if (get_ref_for_path(item.c_str(), &ref) == B_OK)
				refs.AddRef("refs", &ref);
		}
		if (SendTo(path, refs) != B_OK)
			diagnostic("bus: could not hand the launch's files over\n");
	}
}

// Records an executable under a signature: the signature's application
// hint and the executable's own "BEOS:APP_SIG".
void RecordApp(const char* signature, const std::string& executable, bool replaceHint)
{
	if (executable.empty())
		return;
	BMimeType type(signature);
	if (type.InitCheck() != B_OK)
		return;
	entry_ref ref;
	if (get_ref_for_path(executable.c_str(), &ref) != B_OK)
		return;
	entry_ref hint;
	bool hintOk = false;
	// An existing hint is kept while it leads to an executable file. With replaceHint it must also
	// be this very executable: a hint to another copy that still runs is replaced when a program
	// records itself, but kept when a sibling records it.
	if (type.GetAppHint(&hint) == B_OK) {
		char path[B_PATH_NAME_LENGTH];
		hintOk = hint.get_path(path, sizeof(path)) && access(path, X_OK) == 0;
		if (hintOk && replaceHint && hint != ref)
			hintOk = false;
	}
	if (!hintOk) {
		if (!type.IsInstalled())
			type.Install();
		type.SetAppHint(&ref);
	}
	BNode node(executable.c_str());
	BString current;
	// The attribute is written just when it is missing or names another signature, so an ordinary
	// start leaves the file untouched.
	if (node.InitCheck() == B_OK
		&& (node.ReadAttrString("BEOS:APP_SIG", &current) != B_OK
			|| strcasecmp(current.String(), signature) != 0)) {
		BString value(signature);
		node.WriteAttrString("BEOS:APP_SIG", &value);
	}
}

struct SuiteProgram {
	const char* signature;
	const char* name;
};

// The names are also file names: RecordApps appends them to the programs folder to find the
// siblings.
const SuiteProgram kSuitePrograms[] = {
	{"application/x-Event", "Agendo"},
	{"application/x-vnd.Vigilo", "Vigilbar"},
	{B_TRACKER_SIGNATURE, "Tracker"},
};

// The suite's programs find each other through their hints: each one that
// starts records itself and the siblings beside it that have no hint yet.
void RecordApps(const char* signature, const std::string& executable)
{
	RecordApp(signature, executable, true);
	std::string folder = installed_programs_folder();
	for (const SuiteProgram& program : kSuitePrograms) {
		// The starting program was recorded above with its real path, which may lie outside the
		// programs folder.
		if (strcasecmp(program.signature, signature) == 0)
			continue;
		std::string path = folder + "/" + program.name;
		if (access(path.c_str(), X_OK) == 0)
			RecordApp(program.signature, path, false);
	}
}

} // namespace

status_t message_bus_register(const char* signature, uint32 launchFlags)
{
	if (!signature || !signature[0])
		return B_BAD_VALUE;
	// Registering again replaces the earlier registration, whose server goes before the new one
	// listens.
	if (sRegistration)
		message_bus_unregister();
	std::string folder = bus::BusFolder();
	if (folder.empty())
		return B_PERMISSION_DENIED;
	std::string base = bus::SocketBaseName(signature);
	// The process id keeps instances of one signature apart: process 4711 listens at the base name
	// followed by "#4711".
	std::string path = folder + "/" + base + "#" + std::to_string(getpid());

	// Held until this function returns. Of two simultaneous starts the second waits here until the
	// first one listens, and so finds it in the list; without the lock both could find nobody and
	// both stay.
	Lock lock(folder + "/" + base + ".lock");
	uint32 mode = launchFlags & B_LAUNCH_MASK;
	for (const bus::SocketEntry& entry : bus::ListSockets(base)) {
		// A socket under this process's own id cannot belong to another running instance.
		if (entry.pid == getpid())
			continue;
		// A listener that takes the connection runs (it may still be starting
		// up); a socket nobody listens on is left over and goes.
		int fd = bus::Connect(entry.path);
		// B_WOULD_BLOCK counts as a running instance. A socket that denies permission is neither
		// removed nor taken for one.
		if (fd < 0 && fd != B_WOULD_BLOCK) {
			if (fd != B_PERMISSION_DENIED)
				unlink(entry.path.c_str());
			continue;
		}
		if (fd >= 0)
			close(fd);
		// In the other launch modes a running instance is no obstacle, and this process registers
		// beside it.
		if (mode == B_SINGLE_LAUNCH || mode == B_EXCLUSIVE_LAUNCH) {
			diagnostic("bus: %s runs already (process %d); handing over\n", signature,
				int(entry.pid));
			HandOver(entry.path);
			// _exit does not flush the stdio buffers, so output still waiting there would be lost.
			fflush(stdout);
			fflush(stderr);
			_exit(0);
		}
	}

	// The fields are filled in before Listen, because a peer may ask for them as soon as the
	// socket accepts connections.
	sRegistration = new Registration;
	sRegistration->signature = signature;
	sRegistration->flags = launchFlags;
	sRegistration->executable = SelfExecutable();
	sRegistration->server.reset(new BusServer(DeliverToApp, FillSelfInfo));
	status_t status = sRegistration->server->Listen(path);
	if (status != B_OK) {
		diagnostic("bus: cannot listen at %s: %s\n", path.c_str(), status_text(status));
		// Dropping the registration makes the process count as unregistered again, so IsSelf does
		// not claim messages.
		delete sRegistration;
		sRegistration = nullptr;
		return status;
	}
	if (sRecordExecutable)
		RecordApps(signature, sRegistration->executable);
	return B_OK;
}

// The flag is read during message_bus_register, so a call after that has no effect on the
// registration already made.
void message_bus_record_executable(bool record)
{
	sRecordExecutable = record;
}

void message_bus_unregister()
{
	if (!sRegistration)
		return;
	delete sRegistration;
	sRegistration = nullptr;
}

std::vector<bus_app_info> message_bus_running(const char* signature)
{
	std::vector<bus_app_info> result;
	std::string base = signature ? bus::SocketBaseName(signature) : std::string();
	// An empty base name lists the sockets of every application, so a signature that yields none
	// has to stop here.
	if (signature && base.empty())
		return result;
	for (const bus::SocketEntry& entry : bus::ListSockets(base)) {
		if (IsSelf(entry.pid)) {
			if (!signature || SameSignature(sRegistration->signature, signature))
				result.push_back(SelfInfo());
			continue;
		}
		bus_app_info info;
		if (!QueryInfo(entry, &info))
			continue;
		// The signature in the reply decides, not the name of the socket file.
		if (signature && !SameSignature(info.signature, signature))
			continue;
		result.push_back(info);
	}
	return result;
}

bool message_bus_is_running(const char* signature)
{
	return signature && !message_bus_running(signature).empty();
}

status_t message_bus_send(const char* signature, const BMessage& message)
{
	if (!signature || !signature[0])
		return B_BAD_VALUE;
	std::string base = bus::SocketBaseName(signature);
	// Stops at the first instance that takes the message; with several instances running, the
	// others do not get it.
	for (const bus::SocketEntry& entry : bus::ListSockets(base)) {
		if (IsSelf(entry.pid)) {
			// DeliverToApp takes a message it may change, so the caller's constant one is copied.
			BMessage copy(message);
			DeliverToApp(copy);
			return B_OK;
		}
		bus_app_info info;
		if (!QueryInfo(entry, &info) || !SameSignature(info.signature, signature))
			continue;
		if (SendTo(entry.path, message) == B_OK)
			return B_OK;
	}
	return B_BAD_PORT_ID;
}

status_t message_bus_send_to_team(team_id team, const BMessage& message)
{
	if (IsSelf(team)) {
		BMessage copy(message);
		DeliverToApp(copy);
		return B_OK;
	}
	// The process id in the listing is enough here, so no description is requested first.
	for (const bus::SocketEntry& entry : bus::ListSockets(std::string())) {
		if (entry.pid != team)
			continue;
		if (SendTo(entry.path, message) == B_OK)
			return B_OK;
	}
	return B_BAD_TEAM_ID;
}

status_t message_bus_broadcast(const BMessage& message)
{
	status_t result = B_OK;
	// A failure does not end the round. The result is that of the last failed delivery, and a
	// socket left by a process that has gone is removed without counting as one.
	for (const bus::SocketEntry& entry : bus::ListSockets(std::string())) {
		if (IsSelf(entry.pid)) {
			BMessage copy(message);
			DeliverToApp(copy);
			continue;
		}
		status_t status = SendTo(entry.path, message);
		if (status != B_OK) {
			if (ProcessGone(entry.pid))
				unlink(entry.path.c_str());
			else
				result = status;
		}
	}
	return result;
}

status_t message_bus_wait_for_team(const char* signature, team_id team, int timeoutMs)
{
	if (!signature)
		return B_BAD_VALUE;
	std::string folder = bus::BusFolder();
	std::string path = folder + "/" + bus::SocketNameForInstance(signature, team);
	struct timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	// Tries about every 20 ms. The deadline is checked after an attempt, so a timeout of 0 still
	// tries once.
	for (;;) {
		struct stat st;
		if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
			int fd = bus::Connect(path);
			if (fd >= 0) {
				close(fd);
				return B_OK;
			}
		}
		// A process that has gone will not start listening, so the rest of the timeout is spared.
		if (ProcessGone(team))
			return B_BAD_TEAM_ID;
		struct timespec now;
		clock_gettime(CLOCK_MONOTONIC, &now);
		// The nanosecond part may be negative and then corrects the seconds: from 10.9 s to 11.1 s
		// gives 1000 - 800 = 200 ms.
		int64 elapsed = int64(now.tv_sec - start.tv_sec) * 1000
			+ (now.tv_nsec - start.tv_nsec) / 1000000;
		if (elapsed >= timeoutMs)
			return B_TIMED_OUT;
		struct timespec pause = {0, 20 * 1000 * 1000};
		nanosleep(&pause, nullptr);
	}
}

std::string installed_programs_folder()
{
	BPath path;
	if (find_directory(B_APPS_DIRECTORY, &path) == B_OK && path.Path())
		return path.Path();
	// Without a known programs folder the one holding this executable is used:
	// "/opt/suite/Tracker" gives "/opt/suite". The result is empty when that path cannot be read
	// either.
	std::string executable = SelfExecutable();
	size_t slash = executable.rfind('/');
	if (slash == std::string::npos)
		return std::string();
	return executable.substr(0, slash);
}

// The returned name belongs to the static table; callers must not free it.
const char* suite_program_name(const char* signature)
{
	if (!signature)
		return nullptr;
	for (const SuiteProgram& program : kSuitePrograms) {
		if (strcasecmp(program.signature, signature) == 0)
			return program.name;
	}
	return nullptr;
}

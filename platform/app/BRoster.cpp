/*
 * Answers which applications run, finds the executable for a signature, type or file, and starts
 * programs. The type-based launches first turn the type into an application signature. If a single
 * or exclusive launch application of that signature already runs, the message or arguments go to
 * it over the message bus. Otherwise LaunchExecutable() calls spawn_program(), passes document
 * references in the child's environment and sends remaining messages once the child is on the bus.
 * Nothing about running applications is cached here, so each query asks the bus again.
 */
#include "BRoster.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BEntry.h"
#include "BList.h"
#include "BMessage.h"
#include "BMessenger.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "BPath.h"
#include "Diagnostics.h"
#include "FindDirectory.h"
#include "LaunchRefs.h"
#include "MessageBus.h"

// POSIX leaves this declaration to the program; spawn_program() reads it to build the child's
// environment.
extern char** environ;

namespace {

const BRoster sRoster;

bool IsExecutableFile(const char* path)
{
	// The regular file test matters because directories usually carry the execute bit too and
	// would pass access(). stat() follows symbolic links, so a link to a program counts as one.
	struct stat st;
	if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode))
		return false;
	return access(path, X_OK) == 0;
}

bool SameText(const char* a, const char* b)
{
	// A null on either side is never equal, not even to another null. Signatures are compared
	// without regard to case.
	return a && b && strcasecmp(a, b) == 0;
}

std::string RefPath(const entry_ref* ref)
{
	// An empty string stands for every failure (null reference or no path), so callers test only
	// for empty.
	char buffer[B_PATH_NAME_LENGTH];
	if (!ref || !ref->get_path(buffer, sizeof(buffer)))
		return std::string();
	return buffer;
}

// The signature an executable registered under (its "BEOS:APP_SIG").
std::string ExecutableSignature(const char* path)
{
	BNode node(path);
	BString signature;
	// A missing attribute gives an empty string, which callers take as "registered under no
	// signature".
	if (node.InitCheck() != B_OK || node.ReadAttrString("BEOS:APP_SIG", &signature) != B_OK)
		return std::string();
	return signature.String();
}

// A program of the installed programs' folder for a signature: one that
// registered under it, or one of the suite's own programs by its name.
status_t FindInProgramsFolder(const char* signature, entry_ref* app)
{
	std::string folder = installed_programs_folder();
	if (folder.empty())
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	// A known program name saves reading the attribute of every file in the folder. When that file
	// is missing or not executable, the scan below still runs.
	if (const char* name = suite_program_name(signature)) {
		std::string path = folder + "/" + name;
		if (IsExecutableFile(path.c_str()))
			return get_ref_for_path(path.c_str(), app);
	}
	DIR* dir = opendir(folder.c_str());
	if (!dir)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	status_t result = B_LAUNCH_FAILED_APP_NOT_FOUND;
	while (struct dirent* entry = readdir(dir)) {
		// Skips "." and ".." along with hidden files.
		if (entry->d_name[0] == '.')
			continue;
		std::string path = folder + "/" + entry->d_name;
		if (!IsExecutableFile(path.c_str()))
			continue;
		// The first match in directory order wins, and that order is not sorted. The loop is left
		// with break rather than return so that closedir() is still reached.
		if (SameText(ExecutableSignature(path.c_str()).c_str(), signature)) {
			result = get_ref_for_path(path.c_str(), app);
			break;
		}
	}
	closedir(dir);
	return result;
}

// The executable of an application signature: its hint, when that still
// names an executable, then the programs' folder.
status_t FindAppOfSignature(const char* signature, entry_ref* app)
{
	BMimeType type(signature);
	if (type.InitCheck() != B_OK)
		return B_BAD_VALUE;
	entry_ref hint;
	// A hint can outlive the program it names, so the file is checked before it is used; a stale
	// hint falls through to the folder search.
	if (type.GetAppHint(&hint) == B_OK && IsExecutableFile(RefPath(&hint).c_str())) {
		*app = hint;
		return B_OK;
	}
	return FindInProgramsFolder(signature, app);
}

// The type of a file: its own, else the one its extension is registered
// for.
std::string FileType(const entry_ref* ref)
{
	BNode node(ref);
	char type[B_MIME_TYPE_LENGTH] = "";
	if (node.InitCheck() == B_OK) {
		BNodeInfo info(&node);
		// A stored but empty type counts as no type, so the guess from the file name gets its
		// turn.
		if (info.InitCheck() == B_OK && info.GetType(type) == B_OK && type[0])
			return type;
	}
	BMimeType guessed;
	if (ref && ref->name && BMimeType::GuessMimeType(ref->name, &guessed) == B_OK)
		return guessed.Type();
	return std::string();
}

// The application signature that opens a type: the type itself when it is
// an application signature (it runs, or an "application/" type with a
// hint), else its preferred application, else the type itself when it has a
// hint or names nothing else. A preferred application that only the
// desktop knows is flagged.
std::string AppSignatureForType(const char* type, bool* isDesktopEntry)
{
	*isDesktopEntry = false;
	BMimeType mime(type);
	if (mime.InitCheck() != B_OK)
		return std::string();
	// Asked first, so that a running application is found by its signature even when the MIME
	// database knows nothing about it.
	if (!message_bus_running(type).empty())
		return type;
	entry_ref hint;
	bool hasHint = mime.GetAppHint(&hint) == B_OK;
	if (hasHint && strncasecmp(type, "application/", 12) == 0)
		return type;
	char preferred[B_MIME_TYPE_LENGTH] = "";
	// A type that names itself as its preferred application adds nothing, so it is passed over and
	// the type is returned at the end.
	if (mime.GetPreferredApp(preferred) == B_OK && preferred[0]
		&& strcasecmp(preferred, type) != 0) {
		size_t length = strlen(preferred);
		// The suffix has 8 characters, and something must come before it. For "viewer.desktop" the
		// length is 14 and the comparison starts at index 6; a bare ".desktop" does not count.
		bool desktop = length > 8 && strcmp(preferred + length - 8, ".desktop") == 0;
		if (!desktop)
			return preferred;
		// Before the desktop's entry is reported, the type itself is tried as a signature: a hint
		// or a program in the folder is something this roster can start.
		entry_ref app;
		if (hasHint || FindInProgramsFolder(type, &app) == B_OK)
			return type;
		*isDesktopEntry = true;
		return preferred;
	}
	return type;
}

void CollectRefPaths(const BMessage* message, std::vector<std::string>* paths)
{
	if (!message)
		return;
	entry_ref ref;
	// Stops at the first index without a reference. References that give no path are left out, so
	// there may be fewer paths than references.
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		std::string path = RefPath(&ref);
		if (!path.empty())
			paths->push_back(path);
	}
}

// The launch flags of a running application, or -1 when none runs.
bool RunningSingleLaunch(const char* signature, team_id* team)
{
	std::vector<bus_app_info> running = message_bus_running(signature);
	for (const bus_app_info& app : running) {
		// The launch mode is only part of the flags, so it is masked out before comparing.
		// Instances in other modes are passed over, and the caller then starts a new one.
		uint32 mode = app.flags & B_LAUNCH_MASK;
		if (mode == B_SINGLE_LAUNCH || mode == B_EXCLUSIVE_LAUNCH) {
			if (team)
				*team = app.team;
			return true;
		}
	}
	return false;
}

BMessage ArgvMessage(const char* executable, int argc, const char* const* args)
{
	BMessage message(B_ARGV_RECEIVED);
	// The count includes the executable as the first "argv" item: two arguments give argc 3 and
	// three strings. Null arguments become empty strings below, which keeps count and items in
	// step.
	message.AddInt32("argc", argc + 1);
	message.AddString("argv", executable ? executable : "");
	for (int i = 0; i < argc; i++)
		message.AddString("argv", args[i] ? args[i] : "");
	char cwd[B_PATH_NAME_LENGTH];
	// The receiver runs in its own directory and needs the sender's to resolve relative arguments.
	// The field is left out when the directory cannot be read.
	if (getcwd(cwd, sizeof(cwd)))
		message.AddString("cwd", cwd);
	return message;
}

void FillInfo(const bus_app_info& app, app_info* info)
{
	info->team = app.team;
	// The bus entry supplies a process id, which serves as the thread id as well; no port is
	// given.
	info->thread = app.team;
	info->port = -1;
	info->flags = app.flags;
	strncpy(info->signature, app.signature.c_str(), sizeof(info->signature) - 1);
	// strncpy() writes no terminator when the signature fills the space, so it is set here.
	info->signature[sizeof(info->signature) - 1] = '\0';
	// Without a known executable, info->ref keeps whatever it held before the call.
	if (!app.executable.empty())
		get_ref_for_path(app.executable.c_str(), &info->ref);
}

} // namespace

const BRoster* be_roster = &sRoster;

app_info::app_info()
	: thread(-1), team(-1), port(-1), flags(0)
{
	signature[0] = '\0';
}

app_info::~app_info() {}

BRoster::BRoster() {}

BRoster::~BRoster() {}

bool BRoster::IsRunning(const char* signature) const
{
	// The null test is needed because a null signature asks the bus for every application, which
	// would make this true whenever anything runs.
	return signature && !message_bus_running(signature).empty();
}

bool BRoster::IsRunning(const entry_ref* executable) const
{
	app_info info;
	return GetAppInfo(executable, &info) == B_OK;
}

team_id BRoster::TeamFor(const char* signature) const
{
	std::vector<bus_app_info> running = signature ? message_bus_running(signature)
		: std::vector<bus_app_info>();
	// With several instances running, the first one the bus lists is given.
	return running.empty() ? team_id(B_ERROR) : running.front().team;
}

void BRoster::GetAppList(BList* teams) const
{
	if (!teams)
		return;
	// The items are process ids stored in the pointer value itself; they must not be dereferenced
	// or freed.
	for (const bus_app_info& app : message_bus_running(nullptr))
		teams->AddItem((void*)intptr_t(app.team));
}

void BRoster::GetAppList(const char* signature, BList* teams) const
{
	if (!teams || !signature)
		return;
	for (const bus_app_info& app : message_bus_running(signature))
		teams->AddItem((void*)intptr_t(app.team));
}

status_t BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (!signature || !info)
		return B_BAD_VALUE;
	std::vector<bus_app_info> running = message_bus_running(signature);
	if (running.empty())
		return B_ERROR;
	FillInfo(running.front(), info);
	return B_OK;
}

status_t BRoster::GetAppInfo(const entry_ref* executable, app_info* info) const
{
	std::string path = RefPath(executable);
	if (path.empty() || !info)
		return B_BAD_VALUE;
	char resolved[PATH_MAX];
	// Both sides are resolved so that a path through a symbolic link matches the real one. When
	// realpath() fails, for instance because the file has been deleted, the path is compared as it
	// stands.
	std::string wanted = realpath(path.c_str(), resolved) ? resolved : path;
	for (const bus_app_info& app : message_bus_running(nullptr)) {
		char other[PATH_MAX];
		std::string running = realpath(app.executable.c_str(), other) ? other : app.executable;
		if (running == wanted) {
			FillInfo(app, info);
			return B_OK;
		}
	}
	return B_ERROR;
}

status_t BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (!info)
		return B_BAD_VALUE;
	for (const bus_app_info& app : message_bus_running(nullptr)) {
		if (app.team == team) {
			FillInfo(app, info);
			return B_OK;
		}
	}
	return B_BAD_TEAM_ID;
}

status_t BRoster::FindApp(const char* type, entry_ref* app) const
{
	if (!type || !app || !BMimeType::IsValid(type))
		return B_BAD_VALUE;
	bool desktopEntry = false;
	std::string signature = AppSignatureForType(type, &desktopEntry);
	if (desktopEntry || signature.empty())
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	status_t status = FindAppOfSignature(signature.c_str(), app);
	// When the lookup was for another application than the type asked for, any failure is reported
	// as a missing application. When the type was itself the signature, the lookup's own status is
	// passed on.
	if (status != B_OK && !SameText(signature.c_str(), type))
		status = B_LAUNCH_FAILED_APP_NOT_FOUND;
	return status;
}

status_t BRoster::FindApp(const entry_ref* ref, entry_ref* app) const
{
	std::string path = RefPath(ref);
	if (path.empty() || !app)
		return B_BAD_VALUE;
	struct stat st;
	// Tested first so that a missing file is told apart from one that has no preferred
	// application.
	if (stat(path.c_str(), &st) != 0)
		return B_ENTRY_NOT_FOUND;
	if (IsExecutableFile(path.c_str())) {
		*app = *ref;
		return B_OK;
	}
	std::string type = FileType(ref);
	if (type.empty())
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	return FindApp(type.c_str(), app);
}

status_t BRoster::Broadcast(BMessage* message) const
{
	if (!message)
		return B_BAD_VALUE;
	return message_bus_broadcast(*message);
}

status_t BRoster::Broadcast(BMessage* message, BMessenger replyTo) const
{
	(void)replyTo;
	return Broadcast(message);
}

status_t BRoster::Launch(const char* type, BMessage* initialMessage, team_id* team) const
{
	BList messages;
	// The list only borrows the message, which stays the caller's; a null message gives an empty
	// list.
	if (initialMessage)
		messages.AddItem(initialMessage);
	return Launch(type, &messages, team);
}

status_t BRoster::Launch(const char* type, BList* messageList, team_id* team) const
{
	if (!type || !BMimeType::IsValid(type))
		return B_BAD_VALUE;
	bool desktopEntry = false;
	std::string signature = AppSignatureForType(type, &desktopEntry);
	if (desktopEntry || signature.empty())
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;

	team_id running = -1;
	// Checked before the executable is looked up, so a running application still gets its messages
	// when its file can no longer be found.
	if (RunningSingleLaunch(signature.c_str(), &running)) {
		int32 sent = 0;
		if (messageList) {
			for (int32 i = 0; i < messageList->CountItems(); i++) {
				const BMessage* message = (const BMessage*)messageList->ItemAt(i);
				if (message && message_bus_send_to_team(running, *message) == B_OK)
					sent++;
			}
		}
		// A launch without anything to hand over still tells the application.
		if (sent == 0)
			message_bus_send_to_team(running, BMessage(B_SILENT_RELAUNCH));
		if (team)
			*team = running;
		return B_ALREADY_RUNNING;
	}

	entry_ref app;
	status_t status = FindAppOfSignature(signature.c_str(), &app);
	if (status != B_OK)
		return status == B_BAD_VALUE ? status : B_LAUNCH_FAILED_APP_NOT_FOUND;
	std::string path = RefPath(&app);

	const BMessage* refs = nullptr;
	BList others;
	if (messageList) {
		for (int32 i = 0; i < messageList->CountItems(); i++) {
			const BMessage* message = (const BMessage*)messageList->ItemAt(i);
			if (!message)
				continue;
			// Only the first refs message can travel in the child's environment. Later ones join
			// the other messages and are sent over the bus after the start.
			if (message->what == B_REFS_RECEIVED && !refs)
				refs = message;
			else
				others.AddItem((void*)message);
		}
	}
	return LaunchExecutable(path.c_str(), signature.c_str(), 0, nullptr, refs, &others, team);
}

status_t BRoster::Launch(const char* type, int argc, const char* const* args, team_id* team) const
{
	if (!type || !BMimeType::IsValid(type) || argc < 0 || (argc > 0 && !args))
		return B_BAD_VALUE;
	bool desktopEntry = false;
	std::string signature = AppSignatureForType(type, &desktopEntry);
	if (desktopEntry || signature.empty())
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;

	entry_ref app;
	// Looked up before the running check because the path becomes the first "argv" item. A failure
	// matters only if a program must be started; a running application then gets an empty first
	// item.
	status_t status = FindAppOfSignature(signature.c_str(), &app);
	std::string path = status == B_OK ? RefPath(&app) : std::string();

	team_id running = -1;
	if (RunningSingleLaunch(signature.c_str(), &running)) {
		message_bus_send_to_team(running, ArgvMessage(path.c_str(), argc, args));
		if (team)
			*team = running;
		return B_ALREADY_RUNNING;
	}
	if (status != B_OK)
		return status == B_BAD_VALUE ? status : B_LAUNCH_FAILED_APP_NOT_FOUND;
	return LaunchExecutable(path.c_str(), signature.c_str(), argc, args, nullptr, nullptr, team);
}

status_t BRoster::Launch(const entry_ref* ref, const BMessage* initialMessage, team_id* team) const
{
	std::string path = RefPath(ref);
	if (path.empty())
		return B_BAD_VALUE;
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
		return B_ENTRY_NOT_FOUND;
	if (IsExecutableFile(path.c_str())) {
		std::string signature = ExecutableSignature(path.c_str());
		BList others;
		const BMessage* refs = nullptr;
		if (initialMessage) {
			if (initialMessage->what == B_REFS_RECEIVED)
				refs = initialMessage;
			else
				others.AddItem((void*)initialMessage);
		}
		// An executable without a signature cannot be looked up on the bus, so it is started anew
		// each time.
		if (!signature.empty()) {
			team_id running = -1;
			if (RunningSingleLaunch(signature.c_str(), &running)) {
				message_bus_send_to_team(running,
					initialMessage ? *initialMessage : BMessage(B_SILENT_RELAUNCH));
				if (team)
					*team = running;
				return B_ALREADY_RUNNING;
			}
		}
		return LaunchExecutable(path.c_str(), signature.empty() ? nullptr : signature.c_str(), 0,
			nullptr, refs, &others, team);
	}

	// A document: its preferred application opens it.
	std::string type = FileType(ref);
	if (type.empty())
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	bool desktopEntry = false;
	std::string signature = AppSignatureForType(type.c_str(), &desktopEntry);
	// Getting the type back as its own signature means no application was found for it, so there
	// is nothing to open the document with.
	if (desktopEntry || signature.empty() || SameText(signature.c_str(), type.c_str()))
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", ref);
	BList messages;
	// The refs message goes in first so that Launch() picks it for the child's environment even if
	// initialMessage is a refs message too. Both outlive the call, as the list holds only
	// pointers.
	messages.AddItem(&refs);
	if (initialMessage)
		messages.AddItem((void*)initialMessage);
	return Launch(signature.c_str(), &messages, team);
}

status_t BRoster::Launch(const entry_ref* ref, int argc, const char* const* args, team_id* team) const
{
	std::string path = RefPath(ref);
	if (path.empty() || argc < 0 || (argc > 0 && !args))
		return B_BAD_VALUE;
	if (!IsExecutableFile(path.c_str())) {
		std::string type = FileType(ref);
		bool desktopEntry = false;
		std::string signature = type.empty() ? std::string()
			: AppSignatureForType(type.c_str(), &desktopEntry);
		if (desktopEntry || signature.empty() || SameText(signature.c_str(), type.c_str()))
			return B_LAUNCH_FAILED_NO_PREFERRED_APP;
		std::vector<const char*> all;
		for (int i = 0; i < argc; i++)
			all.push_back(args[i]);
		// The document comes after the caller's arguments: "-p" with /tmp/a.txt becomes "-p",
		// "/tmp/a.txt" and a count of 2. The pointer is into path, which lives until Launch()
		// returns.
		all.push_back(path.c_str());
		return Launch(signature.c_str(), int(all.size()), all.data(), team);
	}
	std::string signature = ExecutableSignature(path.c_str());
	if (!signature.empty()) {
		team_id running = -1;
		if (RunningSingleLaunch(signature.c_str(), &running)) {
			message_bus_send_to_team(running, ArgvMessage(path.c_str(), argc, args));
			if (team)
				*team = running;
			return B_ALREADY_RUNNING;
		}
	}
	return LaunchExecutable(path.c_str(), signature.empty() ? nullptr : signature.c_str(), argc,
		args, nullptr, nullptr, team);
}

status_t BRoster::LaunchExecutable(const char* path, const char* signature, int argc,
	const char* const* args, const BMessage* refsMessage, const BList* messages,
	team_id* team) const
{
	if (!IsExecutableFile(path))
		return B_LAUNCH_FAILED_EXECUTABLE;
	std::vector<std::string> refPaths;
	CollectRefPaths(refsMessage, &refPaths);
	std::string refsVariable;
	std::vector<const char*> environment;
	if (!refPaths.empty()) {
		refsVariable = std::string(B_LAUNCH_REFS_VARIABLE "=") + encode_launch_refs(refPaths);
		// The vector keeps a pointer into refsVariable, so that string must not change or go away
		// before spawn_program() returns.
		environment.push_back(refsVariable.c_str());
	}
	environment.push_back(nullptr);
	team_id child = spawn_program(path, argc, args, environment.data());
	// A negative value is a status, not a process id; it is returned as it is and team stays
	// untouched.
	if (child < 0)
		return child;
	if (team)
		*team = child;
	// Waiting on the bus needs a signature to wait for, so without one this step is skipped.
	if (messages && messages->CountItems() > 0 && signature) {
		// Other first messages go to the new instance once it listens.
		if (message_bus_wait_for_team(signature, child, 5000) == B_OK) {
			for (int32 i = 0; i < messages->CountItems(); i++) {
				const BMessage* message = (const BMessage*)messages->ItemAt(i);
				if (message)
					message_bus_send_to_team(child, *message);
			}
		}
	}
	// The result tells that the program was started. A wait that runs out or a message that fails
	// to arrive does not change it.
	return B_OK;
}

team_id spawn_program(const char* path, int argc, const char* const* args,
	const char* const* extraEnvironment)
{
	if (!path || !path[0] || argc < 0 || (argc > 0 && !args))
		return B_BAD_VALUE;
	std::vector<char*> argv;
	// argv holds borrowed pointers that must stay valid until posix_spawn() returns. The casts
	// only satisfy its signature; the strings are not modified.
	argv.push_back(const_cast<char*>(path));
	for (int i = 0; i < argc; i++)
		argv.push_back(const_cast<char*>(args[i] ? args[i] : ""));
	argv.push_back(nullptr);

	// The environment of this process, less the launch references (those
	// belong to this process's own start), with the extra items set.
	std::vector<std::string> names;
	for (const char* const* item = extraEnvironment; item && *item; item++) {
		const char* equals = strchr(*item, '=');
		// Keeps the part before the equals sign: "LANG=C" gives "LANG". An item without one
		// replaces nothing but is still passed on below.
		if (equals)
			names.emplace_back(*item, equals - *item);
	}
	names.emplace_back(B_LAUNCH_REFS_VARIABLE);
	std::vector<char*> envp;
	for (char** item = environ; item && *item; item++) {
		bool replaced = false;
		for (const std::string& name : names) {
			// The character after the name must be the equals sign, or "PATH" would also drop
			// "PATHEXT=x". Reading it is within bounds, since the match shows the item is at least
			// as long as the name.
			if (strncmp(*item, name.c_str(), name.size()) == 0 && (*item)[name.size()] == '=') {
				replaced = true;
				break;
			}
		}
		if (!replaced)
			envp.push_back(*item);
	}
	// Added after the filter, so launch references meant for the child survive although the
	// inherited ones were dropped.
	for (const char* const* item = extraEnvironment; item && *item; item++)
		envp.push_back(const_cast<char*>(*item));
	envp.push_back(nullptr);

	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t none;
	sigemptyset(&none);
	// A child inherits the signal mask of the calling thread; an empty one keeps signals blocked
	// here from staying blocked there.
	posix_spawnattr_setsigmask(&attributes, &none);
	sigset_t defaults;
	sigemptyset(&defaults);
	sigaddset(&defaults, SIGPIPE);
	sigaddset(&defaults, SIGCHLD);
	sigaddset(&defaults, SIGINT);
	sigaddset(&defaults, SIGQUIT);
	sigaddset(&defaults, SIGTERM);
	// Ignored signals stay ignored across an exec, unlike handlers, which are reset. Without this,
	// a SIGPIPE ignored here would be ignored in the child as well.
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

	pid_t pid = -1;
	// The path is used as given, without a search through PATH. The error comes back as the return
	// value, not in errno.
	int error = posix_spawn(&pid, path, nullptr, &attributes, argv.data(), envp.data());
	posix_spawnattr_destroy(&attributes);
	if (error != 0) {
		diagnostic("roster: cannot start %s: %s\n", path, strerror(error));
		return error == ENOENT ? team_id(B_ENTRY_NOT_FOUND) : team_id(B_LAUNCH_FAILED_EXECUTABLE);
	}
	// Started programs are not waited for; a thread reaps each one.
	std::thread([pid]() {
		int status = 0;
		// Collecting the exit status keeps the ended child from staying behind as a zombie. The
		// wait is repeated only when a signal interrupted it. The thread has its own copy of pid
		// because this function returns long before the child may end.
		while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
		}
	}).detach();
	return pid;
}

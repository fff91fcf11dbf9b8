// The roster: which applications run, where their executables are, and the
// starting of programs. Running applications are found on the per-user
// message bus (MessageBus.h); executables through the MIME database (an
// application's hint, a file type's preferred application) and then the
// folder of the installed programs. Programs are started with posix_spawn,
// one argument per value, never through a shell; references to open travel
// in the environment variable BE_LAUNCH_REFS (LaunchRefs.h).
#pragma once

#include "AppDefs.h"
#include "SupportDefs.h"
#include "entry_ref.h"

class BList;
class BMessage;
class BMessenger;

struct app_info {
	app_info();
	~app_info();

	thread_id thread;
	team_id team;   // the process id
	port_id port;
	uint32 flags;   // the launch flags the application registered with
	entry_ref ref;  // its executable
	char signature[B_MIME_TYPE_LENGTH];
};

class BRoster {
public:
	BRoster();
	~BRoster();

	bool IsRunning(const char* signature) const;
	bool IsRunning(const entry_ref* executable) const;
	// The process id of a running application of the signature, or
	// B_ERROR when none runs.
	team_id TeamFor(const char* signature) const;
	// Adds the process ids (as intptr_t items) of every running application,
	// or of those of one signature.
	void GetAppList(BList* teams) const;
	void GetAppList(const char* signature, BList* teams) const;

	status_t GetAppInfo(const char* signature, app_info* info) const;
	status_t GetAppInfo(const entry_ref* executable, app_info* info) const;
	status_t GetRunningAppInfo(team_id team, app_info* info) const;

	// The executable for a signature or file type: an application
	// signature's hint; a file type's preferred application; or a program of
	// the installed programs' folder registered under the signature.
	status_t FindApp(const char* type, entry_ref* app) const;
	// The executable for a file: the file itself when it is executable,
	// otherwise the preferred application of its type.
	status_t FindApp(const entry_ref* ref, entry_ref* app) const;

	// Sends a copy of the message to every running application (this one
	// included). B_OK when it reached all of them.
	status_t Broadcast(BMessage* message) const;
	status_t Broadcast(BMessage* message, BMessenger replyTo) const;

	// Starts the application of a signature or file type. initialMessage
	// (B_REFS_RECEIVED with "refs", or any other message delivered once the
	// application runs) may be null. A single-launch application that runs
	// already gets the message (or the arguments; B_SILENT_RELAUNCH when
	// there is neither) and B_ALREADY_RUNNING is returned; team then holds
	// its process id.
	status_t Launch(const char* type, BMessage* initialMessage = nullptr,
		team_id* team = nullptr) const;
	status_t Launch(const char* type, BList* messageList, team_id* team = nullptr) const;
	status_t Launch(const char* type, int argc, const char* const* args,
		team_id* team = nullptr) const;
	// Opens a document with its preferred application, or starts the
	// executable the reference names.
	status_t Launch(const entry_ref* ref, const BMessage* initialMessage = nullptr,
		team_id* team = nullptr) const;
	status_t Launch(const entry_ref* ref, int argc, const char* const* args,
		team_id* team = nullptr) const;

private:
	status_t LaunchExecutable(const char* path, const char* signature, int argc,
		const char* const* args, const BMessage* refsMessage, const BList* messages,
		team_id* team) const;
};

extern const BRoster* be_roster;

// Starts a program with posix_spawn, without a shell and without waiting:
// argv[0] is the path, then one argument per value. extraEnvironment holds
// "NAME=value" items that are set (or replaced) for the child. The child is
// reaped in the background. Returns its process id or a negative status.
team_id spawn_program(const char* path, int argc, const char* const* args,
	const char* const* extraEnvironment = nullptr);

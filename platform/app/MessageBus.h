// The per-user message bus between applications. Each running application
// listens on a Unix-domain socket named after its signature and process id
// in a private folder of the user (mode 0700, see BusSocket.h); a peer must
// run as the same user, in both directions. Messages travel flattened, with
// a length prefix, and reach the application's looper on the GUI thread.
// BApplication registers the running program; BMessenger hands messages for
// other applications to message_bus_send; BRoster asks who runs.
#pragma once

#include <string>
#include <vector>

#include "AppDefs.h"
#include "SupportDefs.h"

class BMessage;

// Delivers a copy of message to the running application of signature.
// B_BAD_PORT_ID when it cannot be reached.
status_t message_bus_send(const char* signature, const BMessage& message);
// True when an application of signature is running and listening.
bool message_bus_is_running(const char* signature);
// Makes this process reachable under signature (called by BApplication's
// constructor with the program's launch flags). A single-launch (or
// exclusive-launch) program that finds an instance of its signature running
// hands its arguments (B_ARGV_RECEIVED with "argc", "argv" and "cwd") and
// launch references (B_REFS_RECEIVED with "refs") to that instance (a launch
// with neither sends B_SILENT_RELAUNCH) and ends this process with exit
// code 0. Also records the program's executable as
// the application hint of its signature.
status_t message_bus_register(const char* signature, uint32 launchFlags);
// Whether message_bus_register records the executable (on by default). A
// program registering under a signature that is not its own (a replicant
// host) turns it off.
void message_bus_record_executable(bool record);
// Ends what message_bus_register started (BApplication's destructor).
void message_bus_unregister();

// A running application as the bus knows it.
struct bus_app_info {
	team_id team = -1;
	std::string signature;
	uint32 flags = 0;
	std::string executable;
};

// The running applications of a signature (every one when null), this
// process included when it is registered.
std::vector<bus_app_info> message_bus_running(const char* signature);
// Delivers a copy of message to the application running as process team.
status_t message_bus_send_to_team(team_id team, const BMessage& message);
// Delivers a copy to every running application, this one included; B_OK
// when all of them accepted it.
status_t message_bus_broadcast(const BMessage& message);
// Waits (at most timeoutMs) until the process team listens under
// signature.
status_t message_bus_wait_for_team(const char* signature, team_id team, int timeoutMs);

// The folder of the installed programs (that of the running executable).
std::string installed_programs_folder();
// The executable name of one of the suite's own programs for its signature
// ("Agendo", "Vigilbar", "Tracker"), or null.
const char* suite_program_name(const char* signature);
// The signature the Tracker program registers.
#define B_TRACKER_SIGNATURE "application/x-vnd.agendo-tracker"

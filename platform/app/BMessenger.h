// The address of a handler: a local one (a handler of a looper, or a
// looper's preferred handler) or another application named by its signature,
// reached through the message bus. A messenger never touches a handler or
// looper that has gone: it keeps their tokens and looks them up per use.
#pragma once

#include <string>

#include "AppDefs.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class BMessenger {
public:
	BMessenger() = default;
	// handler (in its looper), or looper's preferred handler when handler is
	// null. B_BAD_HANDLER when handler has no looper or is not looper's,
	// B_BAD_VALUE when both are null.
	BMessenger(const BHandler* handler, const BLooper* looper = nullptr, status_t* result = nullptr);
	// The running application of a signature (be_app when it is this one).
	// B_BAD_VALUE when the signature is missing, B_BAD_TEAM_ID when no such
	// application runs.
	BMessenger(const char* signature, team_id team = -1, status_t* result = nullptr);
	BMessenger(const BMessenger& other) = default;
	BMessenger& operator=(const BMessenger& other) = default;
	~BMessenger() = default;

	status_t SetTo(const BHandler* handler, const BLooper* looper = nullptr);
	status_t SetTo(const char* signature, team_id team = -1);

	bool IsTargetLocal() const { return fRemoteSignature.empty(); }
	// The target handler and its looper; null when the target is remote or
	// gone (a preferred-handler messenger gives null and the looper).
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Asynchronous: the target gets a copy; replyTo gets the reply (the
	// application when null).
	status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Synchronous: waits for the reply (B_NO_REPLY when the target handled
	// the message without replying). From the GUI thread to a local target
	// the message is dispatched at once.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply,
		bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	bool IsValid() const;
	team_id Team() const;
	// The signature of a remote target (empty for a local one).
	const char* RemoteSignature() const { return fRemoteSignature.c_str(); }

	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }
	bool operator<(const BMessenger& other) const;

private:
	// Local target: the looper's token and the handler's token (0: the
	// looper itself, -1: its preferred handler).
	int32 fLooperToken = 0;
	int32 fHandlerToken = 0;
	// Remote target
	std::string fRemoteSignature;
	team_id fTeam = -1;
};

// An object that sends a message to a target when invoked: a control or a
// menu item. Without a target set, the message goes to a default looper
// (a control's window, say).
#pragma once

#include "BMessenger.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
	BInvoker();
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();
	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	// Takes ownership of the message.
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage; }
	uint32 Command() const;

	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const;
	BHandler* Target(BLooper** looper = nullptr) const;
	BMessenger Messenger() const;
	status_t SetHandlerForReply(BHandler* handler);
	BHandler* HandlerForReply() const { return fReplyTo; }

	// Sends a copy of message (or of Message()) with "when" added.
	virtual status_t Invoke(BMessage* message = nullptr);
	status_t InvokeNotify(BMessage* message, uint32 kind = 'CIVK');

protected:
	// The looper that gets the messages when no target was set.
	virtual BLooper* DefaultTargetLooper() const { return nullptr; }
	// Sets `copy` to message (or to Message() when null) with "when" added;
	// false when there is no message at all.
	bool StampInvokeMessage(const BMessage* message, BMessage* copy) const;
	// Sends `copy` (which the caller owns) to the target.
	status_t SendInvokeMessage(BMessage* copy);

private:
	BMessage* fMessage = nullptr;
	BMessenger fMessenger;
	const BHandler* fHandler = nullptr;
	const BLooper* fLooper = nullptr;
	int32 fHandlerToken = 0;
	int32 fLooperToken = 0;
	bool fHasTarget = false;
	BHandler* fReplyTo = nullptr;
};

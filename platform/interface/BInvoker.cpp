/*
 * Holds an owned message and a target, and sends a stamped copy when invoked, so the stored
 * message stays unchanged. Invoke works in two steps, stamping and then sending, and a subclass
 * can add fields to the copy in between. The target is kept either as a messenger or as pointers
 * with tokens, and Messenger() works it out anew for each send.
 */
#include "BInvoker.h"

#include "BHandler.h"
#include "BLooper.h"
#include "BMessage.h"
#include "Clock.h"

BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
{
	// Virtual calls from a constructor stay in this class, so a subclass's override of SetMessage
	// or SetTarget doesn't run here.
	SetMessage(message);
	SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target)
{
	SetMessage(message);
	SetTarget(target);
}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
	// Without this test, setting the same message again would delete it and then keep the dead
	// pointer.
	if (message == fMessage)
		return B_OK;
	delete fMessage;
	fMessage = message;
	return B_OK;
}

uint32 BInvoker::Command() const
{
	return fMessage != nullptr ? fMessage->what : 0;
}

// The handler may not belong to a looper yet (targets are often set before
// the window exists), so the target is resolved when the message is sent.
status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	// Messenger() looks at fMessenger first, so an old valid one would hide the new handler or
	// looper.
	fMessenger = BMessenger();
	fHandler = handler;
	fLooper = looper;
	// The tokens are taken while the objects are known to exist, so the pointers can be checked
	// later without being followed.
	fHandlerToken = handler != nullptr ? handler->Token() : 0;
	fLooperToken = looper != nullptr ? looper->LooperToken() : 0;
	fHasTarget = handler != nullptr || looper != nullptr;
	return B_OK;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
	fHandler = nullptr;
	fLooper = nullptr;
	fMessenger = messenger;
	// An invalid messenger counts as no target, which brings the default looper back into use.
	fHasTarget = messenger.IsValid();
	return B_OK;
}

bool BInvoker::IsTargetLocal() const
{
	return Messenger().IsTargetLocal();
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	return Messenger().Target(looper);
}

BMessenger BInvoker::Messenger() const
{
	if (fMessenger.IsValid())
		return fMessenger;
	if (fHandler != nullptr) {
		// The token is looked up before the pointer is used. On a mismatch the result is an
		// invalid messenger, not the default looper: a target that was set and is gone doesn't
		// redirect the message.
		if (BHandler::FromToken(fHandlerToken) != fHandler)
			return BMessenger();
		return BMessenger(fHandler, fHandler->Looper());
	}
	if (fLooper != nullptr) {
		if (BLooper::FromLooperToken(fLooperToken) != fLooper)
			return BMessenger();
		return BMessenger(nullptr, fLooper);
	}
	if (!fHasTarget) {
		if (BLooper* looper = DefaultTargetLooper())
			return BMessenger(looper, looper);
	}
	return BMessenger();
}

status_t BInvoker::SetHandlerForReply(BHandler* handler)
{
	fReplyTo = handler;
	return B_OK;
}

status_t BInvoker::SendInvokeMessage(BMessage* copy)
{
	BMessenger target = Messenger();
	if (!target.IsValid())
		return B_BAD_VALUE;
	return target.SendMessage(copy, fReplyTo);
}

bool BInvoker::StampInvokeMessage(const BMessage* message, BMessage* copy) const
{
	if (message == nullptr)
		message = fMessage;
	if (message == nullptr)
		return false;
	*copy = *message;
	copy->AddInt64("when", system_time());
	return true;
}

status_t BInvoker::Invoke(BMessage* message)
{
	BMessage copy;
	if (!StampInvokeMessage(message, &copy))
		return B_BAD_VALUE;
	return SendInvokeMessage(&copy);
}

status_t BInvoker::InvokeNotify(BMessage* message, uint32)
{
	// The kind is ignored. The call is virtual, so a subclass's Invoke handles it.
	return Invoke(message);
}

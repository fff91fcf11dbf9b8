/*
 * Addresses a handler or looper of this application by tokens, or another application by signature
 * or team, and sends messages there. Local sends hand the message to the looper together with a
 * reply target; remote ones go to the message bus without one. Tokens are resolved to objects on
 * use, so a messenger holds no pointer to its target. A local send that wants an answer blocks
 * until the reply arrives or, on the GUI thread, has the target handle the message before
 * returning.
 */
#include "BMessenger.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <strings.h>
#include <unistd.h>

#include "BApplication.h"
#include "BHandler.h"
#include "BLooper.h"
#include "BMessage.h"
#include "MessageBus.h"

namespace {

// Replies go, as new messages, to a messenger (a reply handler or the
// application).
class MessengerReplyTarget : public BMessage::ReplyTarget {
public:
	explicit MessengerReplyTarget(const BMessenger& to) : fTo(to) {}

	status_t Deliver(const BMessage& reply, BHandler* replyTo) override
	{
		BMessage copy(reply);
		if (replyTo)
			return fTo.SendMessage(&copy, replyTo);
		return fTo.SendMessage(&copy, static_cast<BHandler*>(nullptr));
	}
	bool Waiting() const override { return false; }
	void GetAddress(BMessenger* into) const override { *into = fTo; }

private:
	BMessenger fTo;
};

// A sender that blocks until the reply comes.
class WaitingReplyTarget : public BMessage::ReplyTarget {
public:
	status_t Deliver(const BMessage& reply, BHandler* replyTo) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		// Takes one reply only: a second one, or one that comes after the sender stopped waiting,
		// is turned away with B_BAD_PORT_ID.
		if (!fWaiting || fReply)
			return B_BAD_PORT_ID;
		fReply.emplace(reply);
		fReply->SetIsReply(true, reply.Previous());
		fDone.notify_all();
		return B_OK;
	}
	bool Waiting() const override
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fWaiting && !fReply;
	}
	void GetAddress(BMessenger* into) const override { *into = BMessenger(); }

	// Waits up to timeout; B_TIMED_OUT (and no further reply accepted) when
	// none came.
	status_t Wait(bigtime_t timeout, BMessage* into)
	{
		// The reply may arrive before this is called, because the message is already posted; the
		// predicate then holds at once and the wait ends without a notification. Clearing fWaiting
		// under the same lock means a reply is either seen here or refused by Deliver, with no gap
		// in between.
		std::unique_lock<std::mutex> guard(fLock);
		auto ready = [this] { return fReply.has_value(); };
		if (timeout == B_INFINITE_TIMEOUT)
			fDone.wait(guard, ready);
		else
			fDone.wait_for(guard, std::chrono::microseconds(timeout), ready);
		fWaiting = false;
		if (!fReply)
			return B_TIMED_OUT;
		return Take(into);
	}

	// The reply already there (a dispatch on the calling thread), if any.
	status_t TakeNow(BMessage* into)
	{
		std::lock_guard<std::mutex> guard(fLock);
		// Closes the target, so a handler that kept the message and answers later is refused by
		// Deliver.
		fWaiting = false;
		if (!fReply)
			return B_NO_REPLY;
		return Take(into);
	}

private:
	// Call with fLock held and fReply set. The reply stays in fReply, and into may be null when
	// its content is not wanted.
	status_t Take(BMessage* into)
	{
		if (into) {
			*into = *fReply;
			into->SetIsReply(true, fReply->Previous());
		}
		return B_OK;
	}

	mutable std::mutex fLock;
	std::condition_variable fDone;
	std::optional<BMessage> fReply;
	bool fWaiting = true;
};

} // namespace

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
	status_t status = SetTo(handler, looper);
	if (result)
		*result = status;
}

BMessenger::BMessenger(const char* signature, team_id team, status_t* result)
{
	status_t status = SetTo(signature, team);
	if (result)
		*result = status;
}

// Starts from an empty messenger, so a failed call leaves no old target behind. The handler token
// is 0 for the looper itself, -1 when only a looper was given, and otherwise the handler's own
// token.
status_t BMessenger::SetTo(const BHandler* handler, const BLooper* looper)
{
	*this = BMessenger();
	if (handler != nullptr) {
		BLooper* owner = handler->Looper();
		if (owner == nullptr || (looper != nullptr && looper != owner))
			return B_BAD_HANDLER;
		fLooperToken = owner->LooperToken();
		fHandlerToken = handler == owner ? 0 : handler->Token();
		return B_OK;
	}
	if (looper == nullptr)
		return B_BAD_VALUE;
	fLooperToken = looper->LooperToken();
	fHandlerToken = -1;
	return B_OK;
}

status_t BMessenger::SetTo(const char* signature, team_id team)
{
	*this = BMessenger();
	if (signature == nullptr || signature[0] == '\0')
		return B_BAD_VALUE;
	// This application's own signature, compared without regard to case, gives a local messenger
	// unless another team is asked for.
	if (be_app != nullptr && strcasecmp(signature, be_app->Signature()) == 0
		&& (team < 0 || team == team_id(getpid())))
		return SetTo(nullptr, be_app);
	if (!message_bus_is_running(signature))
		return B_BAD_TEAM_ID;
	// A team of 0 or more later selects delivery by team; a negative one selects delivery by
	// signature.
	fRemoteSignature = signature;
	fTeam = team;
	return B_OK;
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	if (looper)
		*looper = nullptr;
	if (!IsTargetLocal() || fLooperToken == 0)
		return nullptr;
	BLooper* owner = BLooper::FromLooperToken(fLooperToken);
	if (owner == nullptr)
		return nullptr;
	if (looper)
		*looper = owner;
	// With -1 the looper is reported through the argument while the result is null, so null alone
	// does not mean an invalid target.
	if (fHandlerToken == -1)
		return nullptr;
	if (fHandlerToken == 0)
		return owner;
	BHandler* handler = BHandler::FromToken(fHandlerToken);
	// A handler that has since moved to another looper no longer counts as the target.
	return handler && handler->Looper() == owner ? handler : nullptr;
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	if (!IsTargetLocal() || fLooperToken == 0)
		return B_BAD_VALUE;
	return BLooper::LockLooperOfToken(fLooperToken, timeout, nullptr);
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	BMessenger replyAddress;
	if (replyTo != nullptr && replyAddress.SetTo(replyTo) != B_OK)
		return B_BAD_HANDLER;
	return SendMessage(message, replyAddress, timeout);
}

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	if (!IsTargetLocal()) {
		if (fTeam >= 0)
			return message_bus_send_to_team(fTeam, *message);
		return message_bus_send(fRemoteSignature.c_str(), *message);
	}
	if (fLooperToken == 0)
		return B_BAD_PORT_ID;
	// Without a usable reply address the replies go to the application; if there is no application
	// object either, the message is posted with no reply target.
	if (!replyTo.IsValid() && be_app != nullptr)
		replyTo = be_app_messenger;
	std::shared_ptr<BMessage::ReplyTarget> target;
	if (replyTo.IsValid())
		target = std::make_shared<MessengerReplyTarget>(replyTo);
	return BLooper::PostToLooper(fLooperToken, *message, fHandlerToken, std::move(target));
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
	bigtime_t replyTimeout) const
{
	if (message == nullptr || reply == nullptr)
		return B_BAD_VALUE;
	if (!IsTargetLocal()) {
		status_t status = fTeam >= 0 ? message_bus_send_to_team(fTeam, *message)
			: message_bus_send(fRemoteSignature.c_str(), *message);
		// The bus brings back no reply, so a successful send reports a message whose what-code is
		// B_NO_REPLY.
		if (status == B_OK)
			*reply = BMessage(uint32(B_NO_REPLY));
		return status;
	}
	if (fLooperToken == 0)
		return B_BAD_PORT_ID;
	// Shared by this call and the posted message, so a reply after a timeout still finds an object
	// that can refuse it.
	auto target = std::make_shared<WaitingReplyTarget>();
	BLooper* looper = BLooper::FromLooperToken(fLooperToken);
	if (looper == nullptr)
		return B_BAD_PORT_ID;
	status_t status;
	if (BLooper::OnGuiThread()) {
		// Every looper is served by this thread: waiting would never end, so
		// the target handles the message now.
		status = looper->DispatchNow(*message, fHandlerToken, target);
		if (status != B_OK)
			return status;
		if (target->TakeNow(reply) != B_OK)
			*reply = BMessage(uint32(B_NO_REPLY));
		return B_OK;
	}
	status = BLooper::PostToLooper(fLooperToken, *message, fHandlerToken, target);
	if (status != B_OK)
		return status;
	return target->Wait(replyTimeout, reply);
}

bool BMessenger::IsValid() const
{
	if (!IsTargetLocal())
		return message_bus_is_running(fRemoteSignature.c_str());
	if (fLooperToken == 0)
		return false;
	BLooper* looper = nullptr;
	BHandler* handler = Target(&looper);
	return looper != nullptr && (fHandlerToken == -1 || handler != nullptr);
}

team_id BMessenger::Team() const
{
	if (!IsTargetLocal())
		return fTeam;
	return fLooperToken != 0 ? team_id(getpid()) : -1;
}

bool BMessenger::operator==(const BMessenger& other) const
{
	return fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken
		&& fRemoteSignature == other.fRemoteSignature && fTeam == other.fTeam;
}

// Compares the same four members as operator==, so neither of two messengers is less exactly when
// they are equal, as ordered containers need.
bool BMessenger::operator<(const BMessenger& other) const
{
	if (fRemoteSignature != other.fRemoteSignature)
		return fRemoteSignature < other.fRemoteSignature;
	if (fLooperToken != other.fLooperToken)
		return fLooperToken < other.fLooperToken;
	if (fHandlerToken != other.fHandlerToken)
		return fHandlerToken < other.fHandlerToken;
	return fTeam < other.fTeam;
}

/*
 * Gives each handler a number from a process-wide table and keeps the chain along which unhandled
 * messages travel. The constructor enters the object under a fresh token and the destructor takes
 * it out, so looking up a token yields null once its handler is gone. Tokens count up from 1 under
 * one mutex, which leaves 0 and -1 free for BLooper::Serve, where they stand for the looper itself
 * and its preferred handler.
 */
#include "BHandler.h"

#include <mutex>
#include <unordered_map>

#include "BLooper.h"
#include "BMessage.h"

namespace {

struct HandlerRegistry {
	std::mutex lock;
	std::unordered_map<int32, BHandler*> handlers;
	int32 nextToken = 1;
};

HandlerRegistry& registry()
{
	// Not deleted, so a handler destroyed during static destruction at exit can still lock the
	// table and unregister.
	static HandlerRegistry* instance = new HandlerRegistry;
	return *instance;
}

} // namespace

BHandler::BHandler(const char* name)
{
	SetName(name);
	HandlerRegistry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	fToken = r.nextToken++;
	r.handlers[fToken] = this;
}

BHandler::BHandler(BMessage* archive) : BHandler(static_cast<const char*>(nullptr))
{
	const char* name = nullptr;
	if (archive && archive->FindString("_name", &name) == B_OK)
		SetName(name);
}

BHandler::~BHandler()
{
	// A looper is its own fLooper; it is skipped here because its BLooper part is already
	// destroyed by now.
	if (fLooper && fLooper != this)
		fLooper->RemoveHandler(this);
	HandlerRegistry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	r.handlers.erase(fToken);
}

BArchivable* BHandler::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BHandler"))
		return nullptr;
	return new BHandler(archive);
}

status_t BHandler::Archive(BMessage* into, bool deep) const
{
	status_t status = BArchivable::Archive(into, deep);
	if (status == B_OK && fHasName)
		status = into->AddString("_name", fName.c_str());
	return status;
}

void BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler && fNextHandler != this) {
		fNextHandler->MessageReceived(message);
		return;
	}
	if (message && message->IsSourceWaiting()) {
		BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
		reply.AddInt32("error", B_BAD_HANDLER);
		message->SendReply(&reply);
	}
}

void BHandler::SetName(const char* name)
{
	fHasName = name != nullptr;
	fName = name ? name : "";
}

const char* BHandler::Name() const
{
	return fHasName ? fName.c_str() : nullptr;
}

void BHandler::SetNextHandler(BHandler* handler)
{
	fNextHandler = handler;
}

bool BHandler::LockLooper()
{
	return fLooper && fLooper->Lock();
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	if (fLooper == nullptr)
		return B_BAD_VALUE;
	return fLooper->LockWithTimeout(timeout);
}

void BHandler::UnlockLooper()
{
	if (fLooper)
		fLooper->Unlock();
}

BHandler* BHandler::FromToken(int32 token)
{
	HandlerRegistry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	auto it = r.handlers.find(token);
	return it == r.handlers.end() ? nullptr : it->second;
}

void BHandler::SetLooper(BLooper* looper)
{
	fLooper = looper;
}

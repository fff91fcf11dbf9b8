/*
 * Queues messages for loopers and dispatches them on the GUI thread through Qt's event queue.
 * Enqueue holds a posted item until Run, or wraps it in an event for the looper's port; the port
 * hands it to Receive, and Serve finds the handler, takes the lock and calls DispatchMessage.
 * Items that arrive during a dispatch are put aside and served after it. Loopers are found by
 * token in one registry, whose mutex keeps a looper from being deleted during a look-up. A Quit
 * during a dispatch only marks the looper, and Serve deletes it later.
 */
#include "BLooper.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <sys/syscall.h>

#include "BApplication.h"
#include "BMessage.h"
#include "Clock.h"
#include "Diagnostics.h"

namespace {

// Asks a looper to quit from another thread.
const uint32 kQuitFromThread = '_QLT';

const QEvent::Type kMessageEventType = QEvent::Type(QEvent::User + 0x4d53);

struct LooperRegistry {
	std::mutex lock;
	std::vector<BLooper*> loopers;
	int32 nextToken = 1;
};

LooperRegistry& registry()
{
	static LooperRegistry* instance = new LooperRegistry;
	return *instance;
}

// Serve saves and restores this around each dispatch, so a nested dispatch of another looper gives
// the outer one back.
thread_local BLooper* tDispatchingLooper = nullptr;

} // namespace

struct BLooper::Queued {
	std::unique_ptr<BMessage> message;
	int32 handlerToken = 0;
};

// The mutex cannot tell who holds it, so owner and count are kept beside it. Both change only
// while the mutex is held; they are atomic because IsLocked and CountLocks read them without it.
struct BLooper::LockState {
	std::recursive_timed_mutex mutex;
	std::atomic<std::thread::id> owner{};
	std::atomic<int32> count{0};
	// Messages posted before Run(), and whether Run() has started.
	std::mutex heldLock;
	std::deque<std::unique_ptr<Queued>> held;
	// Counts held, posted and deferred items alike; it drops just before an item is served.
	std::atomic<int32> queued{0};
	// Messages that arrived while the looper was dispatching (GUI thread).
	std::deque<std::unique_ptr<Queued>> deferred;
};

namespace {

// Owns its item, so an event that Qt discards together with the port frees the message too.
class MessageEvent : public QEvent {
public:
	explicit MessageEvent(std::unique_ptr<BLooper::Queued>&& item)
		: QEvent(kMessageEventType), fItem(std::move(item)) {}
	std::unique_ptr<BLooper::Queued> fItem;
};

} // namespace

// The Qt side of a looper: receives the posted messages on the GUI thread.
class LooperPort : public QObject {
public:
	explicit LooperPort(BLooper* looper) : fLooper(looper) {}

	bool event(QEvent* event) override
	{
		if (event->type() != kMessageEventType)
			return QObject::event(event);
		auto* messageEvent = static_cast<MessageEvent*>(event);
		if (fLooper == nullptr)
			return true;
		// Receive may delete the looper while this function is still running, so the port must
		// outlive it. The count covers nested deliveries: with a nested loop inside a handler it
		// reaches 2, and only the outermost level schedules the deletion.
		fInEvent++;
		fLooper->Receive(std::move(messageEvent->fItem));
		fInEvent--;
		if (fLooper == nullptr && fInEvent == 0)
			deleteLater();
		return true;
	}

	BLooper* fLooper;
	int fInEvent = 0;
};

// Construction

BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
	: BHandler(name), fLock(std::make_unique<LockState>())
{
	// A looper is its own first handler, so the Looper() == this checks in PostMessage and Serve
	// hold for it as well.
	SetLooper(this);
	fHandlers.push_back(this);
	fPort = new LooperPort(this);
	if (QCoreApplication* app = QCoreApplication::instance()) {
		// Qt delivers posted events on the receiver's thread, so a port made on another thread has
		// to move to the application's.
		if (fPort->thread() != app->thread())
			fPort->moveToThread(app->thread());
	}
	LooperRegistry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	fLooperToken = r.nextToken++;
	r.loopers.push_back(this);
}

BLooper::~BLooper()
{
	{
		// Leaves the registry before anything is torn down, so a look-up by token cannot return a
		// half-destroyed looper. The lock is dropped again before heldLock is taken below.
		LooperRegistry& r = registry();
		std::lock_guard<std::mutex> guard(r.lock);
		r.loopers.erase(std::remove(r.loopers.begin(), r.loopers.end(), this), r.loopers.end());
	}
	if (tDispatchingLooper == this)
		tDispatchingLooper = nullptr;
	for (BHandler* handler : fHandlers) {
		if (handler == this)
			continue;
		// The fields are set directly because RemoveHandler would erase from fHandlers during this
		// walk. The handlers are detached, not deleted.
		handler->SetLooper(nullptr);
		if (handler->fNextHandler == this)
			handler->fNextHandler = nullptr;
	}
	fHandlers.clear();
	{
		std::lock_guard<std::mutex> guard(fLock->heldLock);
		fLock->held.clear();
	}
	// Deleting the port drops the messages still posted to it; while it is
	// delivering (the looper quit from its own handler) it goes later.
	fPort->fLooper = nullptr;
	if (fPort->fInEvent == 0)
		delete fPort;
	ReleaseLocksOfThisThread();
}

bool BLooper::OnGuiThread()
{
	QCoreApplication* app = QCoreApplication::instance();
	return app == nullptr || QThread::currentThread() == app->thread();
}

std::vector<BLooper*> BLooper::Snapshot()
{
	LooperRegistry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	// A copy, so the caller can walk it without the lock; it does not keep the loopers alive.
	return r.loopers;
}

BLooper* BLooper::FromLooperToken(int32 token)
{
	LooperRegistry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	for (BLooper* looper : r.loopers) {
		if (looper->fLooperToken == token)
			return looper;
	}
	return nullptr;
}

status_t BLooper::LockLooperOfToken(int32 token, bigtime_t timeout, BLooper** looperOut)
{
	// Each look-up and try happens under the registry lock, so the looper
	// cannot be deleted in between (deletion takes that lock too). Answers
	// B_OK when locked, B_BAD_VALUE when gone, B_WOULD_BLOCK when busy.
	LooperRegistry& r = registry();
	auto tryOnce = [&]() -> status_t {
		std::lock_guard<std::mutex> guard(r.lock);
		BLooper* looper = nullptr;
		for (BLooper* candidate : r.loopers) {
			if (candidate->fLooperToken == token)
				looper = candidate;
		}
		if (looper == nullptr)
			return B_BAD_VALUE;
		if (!looper->fLock->mutex.try_lock())
			return B_WOULD_BLOCK;
		// The mutex was taken directly, not through Lock, so the bookkeeping is done here; without
		// it Unlock would return without releasing.
		looper->fLock->owner = std::this_thread::get_id();
		looper->fLock->count++;
		if (looperOut)
			*looperOut = looper;
		return B_OK;
	};
	status_t status = tryOnce();
	if (status != B_WOULD_BLOCK || timeout == 0)
		return status;
	// Busy elsewhere: try again in short steps, looking the looper up each
	// time (so one that is deleted meanwhile is noticed) and never waiting
	// while the registry is held.
	bigtime_t start = system_time();
	// The pauses double from 50 up to 2000 microseconds. With a timeout of 1000 they are 50, 100,
	// 200 and 400, then 800, so the last try comes after at least 1550: the wait can overrun by a
	// step.
	bigtime_t step = 50;
	while (true) {
		bigtime_t waited = system_time() - start;
		if (timeout != B_INFINITE_TIMEOUT && waited >= timeout)
			return B_TIMED_OUT;
		std::this_thread::sleep_for(std::chrono::microseconds(step));
		step = std::min<bigtime_t>(step * 2, 2000);
		status = tryOnce();
		if (status != B_WOULD_BLOCK)
			return status;
	}
}

// Posting

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message, this, nullptr);
}

status_t BLooper::PostMessage(BMessage* message)
{
	return PostMessage(message, this, nullptr);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	if (handler != nullptr && handler->Looper() != this)
		return B_MISMATCHED_VALUES;
	BMessenger target(handler, this);
	return target.SendMessage(message, replyTo);
}

status_t BLooper::PostToLooper(int32 looperToken, const BMessage& message, int32 handlerToken,
	std::shared_ptr<BMessage::ReplyTarget> replyTarget)
{
	auto item = std::make_unique<Queued>();
	item->message = std::make_unique<BMessage>(message);
	item->message->SetReplyTarget(std::move(replyTarget));
	item->handlerToken = handlerToken;
	// Under the registry lock, so the looper cannot go away meanwhile.
	LooperRegistry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	for (BLooper* looper : r.loopers) {
		if (looper->fLooperToken == looperToken) {
			// Enqueue takes heldLock while the registry lock is held. Code that holds heldLock
			// must therefore not ask for the registry, or two threads could block each other.
			looper->Enqueue(std::move(item));
			return B_OK;
		}
	}
	return B_BAD_PORT_ID;
}

status_t BLooper::DispatchNow(const BMessage& message, int32 handlerToken,
	std::shared_ptr<BMessage::ReplyTarget> replyTarget)
{
	if (!OnGuiThread())
		return B_NOT_ALLOWED;
	auto item = std::make_unique<Queued>();
	item->message = std::make_unique<BMessage>(message);
	item->message->SetReplyTarget(std::move(replyTarget));
	item->handlerToken = handlerToken;
	// Goes past the queue and Receive, so it runs even before Run() or inside another dispatch of
	// this looper, and is not counted in queued.
	Serve(std::move(item));
	return B_OK;
}

void BLooper::Enqueue(std::unique_ptr<Queued> item)
{
	{
		std::lock_guard<std::mutex> guard(fLock->heldLock);
		fLock->queued++;
		// Tested under the lock that FlushHeld holds while it sets fRunning; otherwise an item
		// could land in held after the flush and stay there.
		if (!fRunning) {
			fLock->held.push_back(std::move(item));
			// Still a wake-up: a nested loop may wait for what the sender did.
			WakeNestedLoop();
			return;
		}
	}
	QCoreApplication::postEvent(fPort, new MessageEvent(std::move(item)));
}

void BLooper::FlushHeld()
{
	// Posting under the lock keeps the held messages ahead of any posted by
	// other threads from now on.
	std::lock_guard<std::mutex> guard(fLock->heldLock);
	fRunning = true;
	while (!fLock->held.empty()) {
		QCoreApplication::postEvent(fPort, new MessageEvent(std::move(fLock->held.front())));
		fLock->held.pop_front();
	}
}

int32 BLooper::CountQueuedMessages() const
{
	return fLock->queued;
}

// Dispatching

void BLooper::Receive(std::unique_ptr<Queued> item)
{
	// Appending keeps the order of arrival, as Serve drains from the front. The item stays counted
	// in queued meanwhile.
	if (fDispatchDepth > 0 || fDraining) {
		fLock->deferred.push_back(std::move(item));
		return;
	}
	fLock->queued--;
	Serve(std::move(item));
}

void BLooper::Serve(std::unique_ptr<Queued> item)
{
	BMessage* message = item->message.release();
	if (message->what == kQuitFromThread && item->handlerToken == 0) {
		delete message;
		Quit();
		return;
	}
	// Quit() came during a dispatch: what is still waiting is dropped instead of reaching a looper
	// about to be deleted.
	if (fDeleteWhenIdle) {
		delete message;
		return;
	}
	BHandler* handler = nullptr;
	if (item->handlerToken == 0)
		handler = this;
	else if (item->handlerToken == -1)
		handler = fPreferredHandler ? fPreferredHandler : this;
	else
		handler = BHandler::FromToken(item->handlerToken);
	// The token is resolved only now, so a handler deleted since the posting gives null, and one
	// that moved to another looper fails the second test.
	if (handler == nullptr || handler->Looper() != this) {
		diagnostic("looper %s: dropping a message for a handler that is gone",
			Name() ? Name() : "");
		delete message;
		return;
	}

	Lock();
	fDispatchDepth++;
	BMessage* previous = fCurrentMessage;
	BLooper* previousLooper = tDispatchingLooper;
	fCurrentMessage = message;
	tDispatchingLooper = this;
	message->SetDelivered(true);
	DispatchMessage(message, handler);
	// DetachCurrentMessage clears fCurrentMessage, so a difference here means the caller owns the
	// message and it must not be deleted.
	bool detached = fCurrentMessage != message;
	fCurrentMessage = previous;
	tDispatchingLooper = previousLooper;
	fDispatchDepth--;
	if (!detached)
		delete message;
	Unlock();
	// Only the outermost call goes on to the deferred messages and the pending deletion.
	if (fDispatchDepth > 0 || fDraining)
		return;
	// What came in during the dispatch follows now, in order.
	if (!fLock->deferred.empty() && !fDeleteWhenIdle) {
		fDraining = true;
		while (!fLock->deferred.empty() && !fDeleteWhenIdle) {
			std::unique_ptr<Queued> next = std::move(fLock->deferred.front());
			fLock->deferred.pop_front();
			fLock->queued--;
			// With fDraining set, this call returns at the check above once its dispatch is done,
			// so draining does not recurse for each message.
			Serve(std::move(next));
		}
		fDraining = false;
	}
	if (fDeleteWhenIdle)
		DeleteSelf();
}

void BLooper::WakeNestedLoop()
{
	if (QCoreApplication::instance() == nullptr)
		return;
	if (QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher())
		dispatcher->wakeUp();
}

void BLooper::RunNestedLoop(const std::function<bool()>& finished)
{
	if (!OnGuiThread() || QCoreApplication::instance() == nullptr)
		return;
	// Tested before the first wait, so a condition that already holds returns at once. The loop
	// can also end because the application quits, so callers cannot take the return as proof that
	// finished() is true.
	while (!finished()) {
		if (be_app != nullptr && be_app->fQuitCalled)
			break;
		QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
	}
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message == nullptr)
		return;
	if (handler == nullptr)
		handler = this;
	// Only a request aimed at the looper itself quits it; one sent to another handler goes to that
	// handler's MessageReceived.
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		bool quit = QuitRequested();
		if (message->IsSourceWaiting()) {
			BMessage reply(B_REPLY);
			reply.AddBool("result", quit);
			message->SendReply(&reply);
		}
		if (quit)
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage* BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	fCurrentMessage = nullptr;
	return message;
}

// Handlers

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr || handler->Looper() == this)
		return;
	// A handler belongs to one looper at a time, so adding it here takes it from its former one.
	if (handler->Looper() != nullptr)
		handler->Looper()->RemoveHandler(handler);
	handler->SetLooper(this);
	// A handler that already has a next handler keeps its chain.
	if (handler->NextHandler() == nullptr)
		handler->SetNextHandler(this);
	fHandlers.push_back(handler);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this || handler->Looper() != this)
		return false;
	fHandlers.erase(std::remove(fHandlers.begin(), fHandlers.end(), handler), fHandlers.end());
	handler->SetLooper(nullptr);
	if (handler->NextHandler() == this)
		handler->SetNextHandler(nullptr);
	if (fPreferredHandler == handler)
		fPreferredHandler = nullptr;
	// Handlers that passed messages on to the removed one now pass them to the looper, so no chain
	// here leads to it.
	for (BHandler* other : fHandlers) {
		if (other->NextHandler() == handler)
			other->SetNextHandler(this);
	}
	return true;
}

int32 BLooper::CountHandlers() const
{
	return int32(fHandlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fHandlers.size())
		return nullptr;
	return fHandlers[size_t(index)];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
	return it == fHandlers.end() ? -1 : int32(it - fHandlers.begin());
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	if (handler != nullptr && handler->Looper() != this)
		return;
	fPreferredHandler = handler;
}

// Loop

thread_id BLooper::Run()
{
	if (!fRunning) {
		LoopStarted();
		// Sets fRunning, so a second Run() does nothing. LoopStarted has finished before any held
		// message is posted.
		FlushHeld();
	}
	return Thread();
}

void BLooper::LoopStarted()
{
}

void BLooper::QuitHook()
{
}

void BLooper::Quit()
{
	if (!OnGuiThread()) {
		// The caller may hold the lock (as quitting requires); the GUI
		// thread needs it to finish the looper.
		ReleaseLocksOfThisThread();
		auto item = std::make_unique<Queued>();
		item->message = std::make_unique<BMessage>(kQuitFromThread);
		item->handlerToken = 0;
		{
			std::lock_guard<std::mutex> guard(fLock->heldLock);
			// Balances the decrement in Receive, since this item does not go through Enqueue.
			// Posting it directly also lets a looper that was never run be quit from another
			// thread.
			fLock->queued++;
		}
		QCoreApplication::postEvent(fPort, new MessageEvent(std::move(item)));
		return;
	}
	if (fQuitting)
		return;
	// Set before the hook, so a Quit() called from QuitHook returns at once.
	fQuitting = true;
	if (!fQuitHookCalled) {
		fQuitHookCalled = true;
		QuitHook();
	}
	if (fDispatchDepth > 0) {
		fDeleteWhenIdle = true;
		return;
	}
	DeleteSelf();
}

void BLooper::DeleteSelf()
{
	ReleaseLocksOfThisThread();
	// A looper that ends this way must have been created with new.
	delete this;
}

bool BLooper::QuitRequested()
{
	return true;
}

thread_id BLooper::Thread() const
{
	// On Linux the process id is also the kernel thread id of the main thread.
	static const thread_id mainThread = thread_id(getpid());
	return mainThread;
}

team_id BLooper::Team() const
{
	return team_id(getpid());
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
	// The variable is thread-local, so only the calling thread can be answered for; any other id
	// gives null.
	if (thread == thread_id(syscall(SYS_gettid)))
		return tDispatchingLooper;
	return nullptr;
}

void BLooper::RegisterWindow(BWindow* self)
{
	fWindow = self;
}

// Locking

bool BLooper::Lock()
{
	fLock->mutex.lock();
	fLock->owner = std::this_thread::get_id();
	fLock->count++;
	return true;
}

void BLooper::Unlock()
{
	// Unlocking a mutex that the thread does not own is undefined, so such a call is ignored.
	if (fLock->owner != std::this_thread::get_id() || fLock->count <= 0)
		return;
	// After two Lock calls the first Unlock leaves count 1 and the owner in place; the second
	// clears the owner. That happens before the mutex is released, as clearing it later could wipe
	// out the next owner's id.
	if (--fLock->count == 0)
		fLock->owner = std::thread::id();
	fLock->mutex.unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	bool locked;
	if (timeout == B_INFINITE_TIMEOUT)
		locked = (fLock->mutex.lock(), true);
	else if (timeout <= 0)
		locked = fLock->mutex.try_lock();
	else
		locked = fLock->mutex.try_lock_for(std::chrono::microseconds(timeout));
	// Zero or a negative timeout makes a single try and reports B_WOULD_BLOCK; a positive one that
	// runs out reports B_TIMED_OUT.
	if (!locked)
		return timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	fLock->owner = std::this_thread::get_id();
	fLock->count++;
	return B_OK;
}

bool BLooper::IsLocked() const
{
	return fLock->owner == std::this_thread::get_id() && fLock->count > 0;
}

thread_id BLooper::LockingThread() const
{
	if (fLock->count <= 0)
		return -1;
	// The owner is kept as a std::thread::id, which gives no kernel id, so a lock held by another
	// thread is reported as 0.
	return IsLocked() ? thread_id(syscall(SYS_gettid)) : 0;
}

int32 BLooper::CountLocks() const
{
	return fLock->count;
}

void BLooper::ReleaseLocksOfThisThread()
{
	// Undoes every recursive level: after three Lock calls it unlocks three times. It does nothing
	// on a thread that is not the owner.
	while (IsLocked())
		Unlock();
}

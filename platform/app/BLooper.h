// A looper: a message queue with handlers. Every looper (the application and
// each window) is served by the one GUI thread: PostMessage, from any thread,
// queues a copy of the message and wakes the event loop, which dispatches the
// looper's messages in posting order, with the looper locked, to the target
// handler through DispatchMessage.
//
// Lock and Unlock are recursive; they only block other threads (the GUI
// thread is the one that dispatches, so it never waits for itself).
//
// Using it as a base class (the interface kit's BWindow does):
// - Override DispatchMessage to look at messages before the handlers do
//   (input events, say) and call BLooper::DispatchMessage for the rest; the
//   default handles B_QUIT_REQUESTED (QuitRequested, then Quit) and hands
//   everything else to the handler's MessageReceived.
// - Messages posted before Run() wait in the queue; Run() starts dispatching
//   them (there is no thread of its own; it returns at once) and calls the
//   hook LoopStarted() first. A window calls Run() on its first Show().
// - While one of its messages is being dispatched (and runs a nested loop,
//   see RunNestedLoop), a looper's further messages wait; they follow, in
//   order, when that dispatch returns. A looper is never re-entered by its
//   own queue.
// - Quit() ends the looper and deletes it. Called while one of its messages
//   is being dispatched, the deletion waits until that dispatch returns, so
//   a handler may quit its own looper. A second Quit() while one is pending
//   does nothing. A derived looper that owns resources which must go before
//   the object dies releases them in QuitHook(), called once, before the
//   deletion. Deleting a looper directly (delete window) is allowed too on
//   the GUI thread: the destructor drops queued messages, detaches its
//   handlers and takes it out of the registries.
// - A window calls RegisterWindow(this) in its constructor: the application
//   then lists it in CountWindows()/WindowAt() and asks it on quit.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "AppDefs.h"
#include "BHandler.h"
#include "BMessage.h"
#include "SupportDefs.h"

class BMessage;
class BMessenger;
class BWindow;

class BLooper : public BHandler {
public:
	explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	~BLooper() override;

	// Posting: the looper copies the message; the caller keeps its own.
	// The forms without a handler target the looper itself; a null handler
	// means the preferred handler. handler must belong to this looper.
	// replyTo receives the reply, else the application.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = nullptr);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = nullptr);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	void MessageReceived(BMessage* message) override;
	// The message being dispatched, or null.
	BMessage* CurrentMessage() const { return fCurrentMessage; }
	// Takes the current message from the looper; the caller deletes it.
	BMessage* DetachCurrentMessage();

	// Handlers
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;
	// The target of messages sent to the looper without a handler through a
	// messenger (a window's focus view); null means the looper itself.
	BHandler* PreferredHandler() const { return fPreferredHandler; }
	void SetPreferredHandler(BHandler* handler);

	// Loop
	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();
	bool IsRunning() const { return fRunning; }
	// True while one of its messages is being dispatched.
	bool IsDispatching() const { return fDispatchDepth > 0; }
	// The GUI thread, which serves every looper.
	thread_id Thread() const;
	team_id Team() const;
	// The looper that is dispatching on the calling thread, or null.
	static BLooper* LooperForThread(thread_id thread);
	// True on the GUI thread (or before any Qt application exists).
	static bool OnGuiThread();
	// Serves the event loop on the GUI thread until finished() is true or
	// the application quits: what a modal wait (an alert's Go) does. The
	// loopers that are dispatching meanwhile (the caller's own) keep their
	// new messages until that dispatch returns, as if their thread were
	// blocked; all other loopers go on. finished() is checked after each
	// batch of events, so whatever makes it true should post a message (any
	// message, to any looper) or call WakeNestedLoop() after.
	static void RunNestedLoop(const std::function<bool()>& finished);
	// Wakes the GUI thread so a nested loop looks at its condition again
	// (from any thread).
	static void WakeNestedLoop();

	// Locking
	bool Lock();
	void Unlock();
	status_t LockWithTimeout(bigtime_t timeout);
	bool IsLocked() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;

	// Messages waiting in the queue.
	int32 CountQueuedMessages() const;

	// A number that names this looper while it exists.
	int32 LooperToken() const { return fLooperToken; }
	// The live looper of a token, or null. The registry lock is held only
	// for the look-up.
	static BLooper* FromLooperToken(int32 token);
	// Locks the looper of a token if it still exists (used by messengers, so
	// a looper that quits meanwhile is never touched).
	static status_t LockLooperOfToken(int32 token, bigtime_t timeout, BLooper** looper);

	// Delivery from messengers: queues a copy for the looper of a token, with
	// the target handler token (-1: the preferred handler, 0: the looper) and
	// a reply target. B_BAD_PORT_ID when that looper is gone.
	static status_t PostToLooper(int32 looperToken, const BMessage& message,
		int32 handlerToken, std::shared_ptr<BMessage::ReplyTarget> replyTarget);
	// Dispatches a copy now, on the GUI thread (synchronous sends from it).
	status_t DispatchNow(const BMessage& message, int32 handlerToken,
		std::shared_ptr<BMessage::ReplyTarget> replyTarget);

	// The registered window this looper is, or null.
	BWindow* AsWindow() const { return fWindow; }

protected:
	// Called once by Run(), before the queue is served.
	virtual void LoopStarted();
	// Called once when the looper quits, before it is deleted.
	virtual void QuitHook();
	// True once Quit() has been called.
	bool IsQuitting() const { return fQuitting; }
	// Lists this looper as a window of the application (see above).
	void RegisterWindow(BWindow* self);

public:
	// A queued message (internal to the layer).
	struct Queued;

private:
	friend class BApplication;
	friend class LooperPort;

	static std::vector<BLooper*> Snapshot();
	void Enqueue(std::unique_ptr<Queued> item);
	void Receive(std::unique_ptr<Queued> item);
	void Serve(std::unique_ptr<Queued> item);
	void FlushHeld();
	void DeleteSelf();
	void ReleaseLocksOfThisThread();

	class LooperPort* fPort = nullptr;
	struct LockState;
	std::unique_ptr<LockState> fLock;
	std::vector<BHandler*> fHandlers;
	BHandler* fPreferredHandler = nullptr;
	BMessage* fCurrentMessage = nullptr;
	BWindow* fWindow = nullptr;
	int32 fLooperToken;
	int fDispatchDepth = 0;
	std::atomic<bool> fRunning{false};
	bool fQuitting = false;
	bool fDeleteWhenIdle = false;
	bool fDraining = false;
	bool fQuitHookCalled = false;
};

// Loopers, the application's event loop, messengers, replies and runners.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "BApplication.h"
#include "BHandler.h"
#include "BLooper.h"
#include "BMessage.h"
#include "BMessageRunner.h"
#include "BMessenger.h"

namespace {

// Runs loopers, handlers, messengers and runners inside one process and checks who handles a
// message, on which thread and in what order. Where messages have to be dispatched, a test makes a
// TestApp on its own thread, posts messages or starts threads that do, and calls Run, which blocks
// until a handler, a pulse or a callback ends the application. Results land in variables and logs
// that the test reads after Run has returned and its helper threads are joined. Loopers made with
// new end through Quit, called with their lock held or from inside their own dispatch.
const char* kSignature = "application/x-vnd.agendo-looper-test";

// An application whose ReadyToRun runs a test's code.
class TestApp : public BApplication {
public:
	TestApp() : BApplication(kSignature) {}

	void ReadyToRun() override
	{
		if (onReady)
			onReady();
	}
	void Pulse() override
	{
		// The third pulse ends Run, so a test that sets a pulse rate needs no other way out. Tests
		// that leave the rate alone must not count on this to finish.
		if (++pulses == 3)
			Quit();
	}
	void MessageReceived(BMessage* message) override
	{
		// A callback that returns true has consumed the message. On false, or without a callback,
		// the message goes on to BApplication, which still has to see requests such as
		// B_QUIT_REQUESTED.
		if (onMessage && onMessage(message))
			return;
		BApplication::MessageReceived(message);
	}

	std::function<void()> onReady;
	std::function<bool(BMessage*)> onMessage;
	int pulses = 0;
};

// One delivery as seen from inside the handler: the thread it ran on, the numbers Seq() put into
// the message, the receiving handler, and whether that handler's looper was locked at the time.
struct Record {
	std::thread::id thread;
	int32 sender;
	int32 sequence;
	const BHandler* handler;
	bool locked;
};

// Keeps what reaches it; quits the application after `expected` messages.
class RecordingHandler : public BHandler {
public:
	// The log and its mutex belong to the test and must outlive the handler. Several handlers may
	// share one log, and `expected` is then compared with the length of the whole log, not with
	// the messages of one handler.
	RecordingHandler(std::vector<Record>* log, std::mutex* lock, size_t expected)
		: BHandler("recorder"), fLog(log), fLock(lock), fExpected(expected) {}

	void MessageReceived(BMessage* message) override
	{
		// Messages other than the numbered ones take the default path and leave no record, so they
		// can't disturb the count that ends the test.
		if (message->what != 'SEQ ') {
			BHandler::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> guard(*fLock);
		// A missing field is recorded as -1, which the tests can tell from a real number because
		// senders and sequences start at 0.
		fLog->push_back({std::this_thread::get_id(), message->GetInt32("sender", -1),
			message->GetInt32("seq", -1), this, Looper()->IsLocked()});
		// Equality makes the quit request go out once, when the log reaches the expected length; a
		// further message would grow the log without asking again.
		if (fLog->size() == fExpected)
			be_app->PostMessage(B_QUIT_REQUESTED);
	}

private:
	std::vector<Record>* fLog;
	std::mutex* fLock;
	size_t fExpected;
};

// Reports its own destruction through a flag owned by the test, since the object itself can't be
// asked once it is gone. The flag must outlive the looper.
class DeletionFlagLooper : public BLooper {
public:
	DeletionFlagLooper(bool* deleted) : BLooper("flagged"), fDeleted(deleted) {}
	~DeletionFlagLooper() override { *fDeleted = true; }

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'QUIT') {
			// Quitting from inside its own dispatch: the object must live
			// until this returns.
			Quit();
			// Writing a member after Quit() touches the object on purpose: it relies on the
			// deletion being put off until the dispatch ends.
			handledAfterQuit = true;
			return;
		}
		// Clears the flag again, so a 'LATE' message handled after the destructor would leave it
		// false and the test would notice.
		if (message->what == 'LATE')
			*fDeleted = false;
		BLooper::MessageReceived(message);
	}

	bool handledAfterQuit = false;

private:
	bool* fDeleted;
};

// Builds the message that RecordingHandler understands. The sender number tells the posting
// threads apart, and the sequence counts up within one sender.
BMessage Seq(int32 sender, int32 seq)
{
	BMessage message('SEQ ');
	message.AddInt32("sender", sender);
	message.AddInt32("seq", seq);
	return message;
}

} // namespace

TEST(Looper, MessagesFromOtherThreadsArriveOnTheGuiThreadInPostingOrder)
{
	TestApp app;
	const int kThreads = 4;
	const int kEach = 400;
	std::vector<Record> log;
	std::mutex lock;
	BLooper* looper = new BLooper("worker target");
	// The handler asks for the quit at 4 * 400 = 1600 records, so Run returns only after the last
	// message of the slowest thread has arrived.
	auto* handler = new RecordingHandler(&log, &lock, kThreads * kEach);
	looper->AddHandler(handler);
	looper->Run();
	// The test's own thread calls app.Run() below, so this is the id each delivery has to show,
	// although the messages are posted from four other threads.
	const std::thread::id gui = std::this_thread::get_id();

	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		// Captures by value, because `t` changes with the next turn of the loop while the thread
		// is still running. The looper and handler pointers are copied and stay valid until after
		// the join.
		threads.emplace_back([=] {
			BMessenger messenger(handler);
			for (int i = 0; i < kEach; i++) {
				BMessage message = Seq(t, i);
				// Half through the looper, half through a messenger.
				if (i % 2 == 0)
					ASSERT_EQ(looper->PostMessage(&message, handler), B_OK);
				else
					ASSERT_EQ(messenger.SendMessage(&message), B_OK);
			}
		});
	}
	// Dispatches while the threads are still posting, so posts and deliveries overlap. The threads
	// are joined after it returns, before the log is read without the mutex.
	app.Run();
	for (std::thread& thread : threads)
		thread.join();

	ASSERT_EQ(log.size(), size_t(kThreads * kEach));
	// Holds the next sequence number due from each sender. Threads may interleave freely: records
	// (0,0), (1,0), (0,1) pass, as next goes from {0,0} to {1,0}, {1,1} and {2,1}, while (0,1)
	// ahead of (0,0) fails.
	std::vector<int32> next(kThreads, 0);
	for (const Record& record : log) {
		EXPECT_EQ(record.thread, gui);
		EXPECT_TRUE(record.locked);
		// Asserted rather than expected, because the sender is used as an index into `next` two
		// lines further on, and a missing field would arrive here as -1.
		ASSERT_GE(record.sender, 0);
		ASSERT_LT(record.sender, kThreads);
		EXPECT_EQ(record.sequence, next[size_t(record.sender)]++) << "sender " << record.sender;
	}
	// Quit is called with the lock held and deletes the looper, so the pointer must not be used
	// after it.
	looper->Lock();
	looper->Quit();
}

TEST(Looper, OneThreadPostingToTwoLoopersKeepsOneOrder)
{
	TestApp app;
	std::vector<Record> log;
	std::mutex lock;
	const int kCount = 300;
	BLooper* first = new BLooper("first");
	BLooper* second = new BLooper("second");
	// Both handlers write to one log, so either of them asks for the quit when the two together
	// have recorded 300 messages.
	auto* a = new RecordingHandler(&log, &lock, kCount);
	auto* b = new RecordingHandler(&log, &lock, kCount);
	first->AddHandler(a);
	second->AddHandler(b);
	first->Run();
	second->Run();
	std::thread poster([&] {
		for (int i = 0; i < kCount; i++) {
			BMessage message = Seq(0, i);
			// Messages 0, 3, 6 and so on go to `a`, the others to `b`. The switching makes an
			// order kept only within each looper visible as a gap in the shared log.
			BMessenger(i % 3 == 0 ? a : b).SendMessage(&message);
		}
	});
	app.Run();
	poster.join();
	ASSERT_EQ(log.size(), size_t(kCount));
	for (int i = 0; i < kCount; i++) {
		// Position and sequence must agree across both loopers: entry 4 is message 4 and was
		// handled by `b`, as 4 % 3 is 1.
		EXPECT_EQ(log[size_t(i)].sequence, i);
		EXPECT_EQ(log[size_t(i)].handler, i % 3 == 0 ? a : b);
	}
	first->Lock();
	first->Quit();
	second->Lock();
	second->Quit();
}

TEST(Looper, MessagesWaitForRunAndGoToTheNamedHandler)
{
	TestApp app;
	std::vector<Record> log;
	std::mutex lock;
	BLooper* looper = new BLooper("late starter");
	auto* one = new RecordingHandler(&log, &lock, 3);
	auto* two = new RecordingHandler(&log, &lock, 3);
	looper->AddHandler(one);
	looper->AddHandler(two);
	// The looper counts as a handler of its own and takes index 0, so two added handlers make
	// three.
	EXPECT_EQ(looper->CountHandlers(), 3);
	EXPECT_EQ(looper->HandlerAt(0), looper);
	BMessage m0 = Seq(0, 0), m1 = Seq(0, 1), m2 = Seq(0, 2);
	looper->PostMessage(&m0, two);
	looper->PostMessage(&m1, one);
	// The preferred handler receives what is sent to the looper without naming a handler. The
	// messenger on the next line names none, so m2 has to end up at `two`.
	looper->SetPreferredHandler(two);
	BMessenger(nullptr, looper).SendMessage(&m2);
	// A handler of another looper is refused.
	BLooper other;
	BHandler stranger;
	other.AddHandler(&stranger);
	EXPECT_EQ(looper->PostMessage(&m0, &stranger), B_MISMATCHED_VALUES);
	// Detaches the stack handler before either object goes out of scope. The refused post left no
	// trace, so the queue still holds just m0, m1 and m2.
	other.RemoveHandler(&stranger);
	EXPECT_EQ(looper->CountQueuedMessages(), 3);

	// Starting the looper from ReadyToRun shows that its messages stayed queued while the
	// application was already running, and that Run delivers them afterwards.
	app.onReady = [&] {
		EXPECT_TRUE(log.empty());
		looper->Run();
	};
	app.Run();
	ASSERT_EQ(log.size(), 3u);
	// The order is that of posting, not that of adding the handlers: m0 to `two`, m1 to `one`, m2
	// to the preferred handler `two`.
	EXPECT_EQ(log[0].handler, two);
	EXPECT_EQ(log[1].handler, one);
	EXPECT_EQ(log[2].handler, two);
	looper->Lock();
	looper->Quit();
}

TEST(Looper, AGoneHandlerIsNeverReached)
{
	TestApp app;
	std::vector<Record> log;
	std::mutex lock;
	BLooper* looper = new BLooper("keeper");
	// The limit of 100 is out of reach for the two messages sent here, so the quit has to come
	// from ReadyToRun below.
	auto* gone = new RecordingHandler(&log, &lock, 100);
	looper->AddHandler(gone);
	BMessenger toGone(gone);
	EXPECT_TRUE(toGone.IsValid());
	BMessage queued = Seq(0, 0);
	toGone.SendMessage(&queued);
	// Deleting a handler takes it out of its looper and makes its messengers invalid. One message
	// is already queued for it and another is sent afterwards; both have to vanish without
	// reaching the freed object.
	delete gone;
	EXPECT_FALSE(toGone.IsValid());
	EXPECT_EQ(looper->CountHandlers(), 1);
	BMessage later = Seq(0, 1);
	toGone.SendMessage(&later);
	looper->Run();
	app.onReady = [&] { be_app->PostMessage(B_QUIT_REQUESTED); };
	app.Run();
	EXPECT_TRUE(log.empty());
	looper->Lock();
	looper->Quit();
}

TEST(Looper, QuitFromItsOwnHandlerDeletesAfterTheDispatch)
{
	TestApp app;
	bool deleted = false;
	auto* looper = new DeletionFlagLooper(&deleted);
	BMessenger messenger(looper);
	looper->Run();
	// Both messages are queued before Run starts dispatching. The first ends the looper, so the
	// second is waiting in the queue of a looper that is going away.
	messenger.SendMessage('QUIT');
	messenger.SendMessage('LATE');
	app.onReady = [&] { be_app->PostMessage(B_QUIT_REQUESTED); };
	app.Run();
	EXPECT_TRUE(deleted);
	EXPECT_FALSE(messenger.IsValid());
	// A messenger may outlive its target. Sending then reports an error and doesn't touch the
	// deleted looper.
	EXPECT_EQ(messenger.SendMessage('LATE'), B_BAD_PORT_ID);
}

TEST(Looper, LocksAreRecursiveAndBlockOnlyOtherThreads)
{
	BLooper looper("locks");
	ASSERT_TRUE(looper.Lock());
	// The owning thread may lock again without blocking. Each Lock needs its own Unlock, so the
	// count of 2 takes two calls to clear.
	ASSERT_TRUE(looper.Lock());
	EXPECT_TRUE(looper.IsLocked());
	EXPECT_EQ(looper.CountLocks(), 2);
	status_t fromOther = B_OK;
	bool otherSawLocked = true;
	// A zero timeout makes the attempt return at once instead of hanging the test. IsLocked
	// answers for the calling thread, so the other thread sees false while this one holds the
	// lock. The join makes both results readable here.
	std::thread([&] {
		fromOther = looper.LockWithTimeout(0);
		otherSawLocked = looper.IsLocked();
	}).join();
	EXPECT_EQ(fromOther, B_WOULD_BLOCK);
	EXPECT_FALSE(otherSawLocked);
	looper.Unlock();
	looper.Unlock();
	EXPECT_FALSE(looper.IsLocked());
	std::thread([&] {
		fromOther = looper.LockWithTimeout(0);
		if (fromOther == B_OK)
			looper.Unlock();
	}).join();
	EXPECT_EQ(fromOther, B_OK);
	// Unlocking what is not locked changes nothing.
	looper.Unlock();
	EXPECT_EQ(looper.CountLocks(), 0);

	// LockTarget takes the looper's own lock, so the looper's plain Unlock is what releases it.
	BMessenger messenger(&looper);
	EXPECT_TRUE(messenger.LockTarget());
	EXPECT_TRUE(looper.IsLocked());
	looper.Unlock();
}

TEST(Looper, DetachedMessageOutlivesTheDispatch)
{
	TestApp app;
	BMessage* kept = nullptr;
	app.onMessage = [&](BMessage* message) {
		if (message->what != 'KEEP')
			return false;
		// Detaching hands the message over to the caller: the looper no longer deletes it after
		// the dispatch and no longer reports it as current. That is why the test deletes `kept`
		// itself.
		kept = be_app->DetachCurrentMessage();
		EXPECT_EQ(kept, message);
		EXPECT_EQ(be_app->CurrentMessage(), nullptr);
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	};
	BMessage message('KEEP');
	message.AddString("text", "still here");
	be_app->PostMessage(&message);
	app.Run();
	ASSERT_NE(kept, nullptr);
	EXPECT_STREQ(kept->GetString("text"), "still here");
	EXPECT_TRUE(kept->WasDelivered());
	delete kept;
}

// Replies

class Answerer : public BHandler {
public:
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'ASK ') {
			BMessage reply('ANSW');
			reply.AddInt32("double", message->GetInt32("n", 0) * 2);
			// Has to be read while the sender may still be waiting, before the reply goes out. It
			// is true for a synchronous send and false when the reply goes to a handler.
			senderWaited = message->IsSourceWaiting();
			EXPECT_EQ(message->SendReply(&reply), B_OK);
			// A message takes one reply. The second is refused, so the sender keeps the first
			// answer.
			EXPECT_EQ(message->SendReply('AGAN'), B_DUPLICATE_REPLY);
			return;
		}
		if (message->what == 'SILN')
			return;
		BHandler::MessageReceived(message);
	}
	bool senderWaited = false;
};

TEST(Messenger, SynchronousSendsGetTheirReply)
{
	TestApp app;
	auto* answerer = new Answerer;
	be_app->AddHandler(answerer);
	BMessenger messenger(answerer);

	// From the GUI thread the target handles the message at once.
	BMessage ask('ASK ');
	ask.AddInt32("n", 21);
	BMessage reply;
	// Run hasn't been called yet, so no loop could serve a queued message; the call returns with
	// 21 * 2 = 42 only because the handler runs inside it.
	ASSERT_EQ(messenger.SendMessage(&ask, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32('ANSW'));
	EXPECT_EQ(reply.GetInt32("double", 0), 42);
	EXPECT_TRUE(reply.IsReply());
	EXPECT_TRUE(answerer->senderWaited);
	ASSERT_EQ(messenger.SendMessage('SILN', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));

	// From another thread the sender blocks until the GUI thread replies.
	std::vector<BMessage> replies(3);
	std::thread asker([&] {
		BMessage question('ASK ');
		question.AddInt32("n", 5);
		EXPECT_EQ(messenger.SendMessage(&question, &replies[0]), B_OK);
		EXPECT_EQ(messenger.SendMessage('SILN', &replies[1]), B_OK);
		// The handler doesn't know 'WHAT' and passes it up to BHandler. The sender receives
		// B_MESSAGE_NOT_UNDERSTOOD, which is distinct from the B_NO_REPLY of a handler that took
		// the message and stayed silent.
		EXPECT_EQ(messenger.SendMessage('WHAT', &replies[2]), B_OK);
		be_app->PostMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	asker.join();
	EXPECT_EQ(replies[0].GetInt32("double", 0), 10);
	EXPECT_EQ(replies[1].what, uint32(B_NO_REPLY));
	EXPECT_EQ(replies[2].what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
	be_app->RemoveHandler(answerer);
	delete answerer;
}

TEST(Messenger, RepliesGoToTheNamedHandler)
{
	TestApp app;
	auto* answerer = new Answerer;
	be_app->AddHandler(answerer);
	int32 answer = 0;
	// Receives the reply as an ordinary message in its own handler, so the sender doesn't wait. It
	// keeps the doubled number and then ends the application.
	class ReplyCatcher : public BHandler {
	public:
		explicit ReplyCatcher(int32* answer) : fAnswer(answer) {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what == 'ANSW') {
				*fAnswer = message->GetInt32("double", 0);
				be_app->PostMessage(B_QUIT_REQUESTED);
			}
		}
		int32* fAnswer;
	} catcher(&answer);
	be_app->AddHandler(&catcher);
	BMessage ask('ASK ');
	ask.AddInt32("n", 8);
	// Passing a handler instead of a reply message makes the send asynchronous: it returns before
	// the answer exists, and Run later delivers first the question and then the reply, 8 * 2 = 16.
	ASSERT_EQ(BMessenger(answerer).SendMessage(&ask, &catcher), B_OK);
	app.Run();
	EXPECT_EQ(answer, 16);
	EXPECT_FALSE(answerer->senderWaited);
	// The catcher lives on the stack, so it is taken out of the application before its scope ends.
	be_app->RemoveHandler(&catcher);
	be_app->RemoveHandler(answerer);
	delete answerer;
}

TEST(Messenger, AddressesAndValidity)
{
	// These cases come before the TestApp, so they show what a messenger reports with no
	// application in the process: an error status, and no crash.
	BMessenger empty;
	EXPECT_FALSE(empty.IsValid());
	EXPECT_EQ(empty.SendMessage('NONE'), B_BAD_PORT_ID);
	status_t status;
	BMessenger none(static_cast<BHandler*>(nullptr), nullptr, &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	BHandler loose;
	// The handler exists but belongs to no looper, so there is no queue to send to. That is
	// B_BAD_HANDLER, unlike the B_BAD_VALUE for naming no target at all.
	BMessenger toLoose(&loose, nullptr, &status);
	EXPECT_EQ(status, B_BAD_HANDLER);
	BMessenger bad("not a signature", -1, &status);
	EXPECT_NE(status, B_OK);
	EXPECT_FALSE(bad.IsValid());

	TestApp app;
	BMessenger self(kSignature, -1, &status);
	EXPECT_EQ(status, B_OK);
	EXPECT_TRUE(self.IsTargetLocal());
	EXPECT_TRUE(self.IsValid());
	EXPECT_EQ(self, be_app_messenger);
	BLooper* looper = nullptr;
	// The messenger addresses the application as a whole. Target therefore returns no handler and
	// gives the looper through its argument.
	EXPECT_EQ(self.Target(&looper), nullptr);
	EXPECT_EQ(looper, be_app);
}

// The application

TEST(Application, QuitEndsRunFromAnyThread)
{
	TestApp app;
	EXPECT_EQ(app.InitCheck(), B_OK);
	EXPECT_EQ(be_app, &app);
	std::atomic<bool> ready{false};
	app.onReady = [&] {
		ready = true;
		// Quit comes from a thread other than the one in Run, so the loop has to notice it without
		// a message being posted.
		std::thread([] { be_app->Quit(); }).detach();
	};
	app.Run();
	EXPECT_TRUE(ready);
}

TEST(Application, QuitBeforeRunMakesRunReturn)
{
	TestApp app;
	bool ready = false;
	app.onReady = [&] { ready = true; };
	// A Quit ahead of Run is remembered: Run returns at once and ReadyToRun is not called.
	app.Quit();
	app.Run();
	EXPECT_FALSE(ready);
}

TEST(Application, ASecondApplicationIsRefused)
{
	TestApp app;
	bool deleted = false;
	// A looper registered as a window. The application counts it by the pointer handed over, and
	// the flag shows whether the refused application took it along.
	class Window : public BLooper {
	public:
		explicit Window(bool* deleted) : fDeleted(deleted) { RegisterWindow(reinterpret_cast<BWindow*>(this)); }
		~Window() override { *fDeleted = true; }
		bool* fDeleted;
	};
	auto* window = new Window(&deleted);
	{
		status_t status = B_OK;
		BApplication second("application/x-vnd.agendo-second", &status);
		EXPECT_EQ(status, B_NOT_ALLOWED);
		EXPECT_EQ(second.Run(), B_NOT_ALLOWED);
	}
	EXPECT_EQ(be_app, &app);
	EXPECT_FALSE(deleted);
	EXPECT_EQ(app.CountWindows(), 1);
	window->Lock();
	window->Quit();
	EXPECT_TRUE(deleted);
}

TEST(Application, ASignatureMustNameAnApplication)
{
	status_t status = B_OK;
	BApplication app("text/plain", &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	// An application with a bad signature doesn't become be_app, even though the object exists.
	EXPECT_EQ(be_app, nullptr);
}

// A window stand-in: a looper registered as a window that may refuse.
class FakeWindow : public BLooper {
public:
	FakeWindow(bool agree, int* asked, bool* deleted)
		: BLooper("fake window"), fAgree(agree), fAsked(asked), fDeleted(deleted)
	{
		RegisterWindow(reinterpret_cast<BWindow*>(this));
	}
	~FakeWindow() override { *fDeleted = true; }
	bool QuitRequested() override
	{
		(*fAsked)++;
		return fAgree;
	}
	bool fAgree;

private:
	int* fAsked;
	bool* fDeleted;
};

TEST(Application, QuitRequestedAsksEveryWindow)
{
	TestApp app;
	int askedA = 0, askedB = 0;
	bool deletedA = false, deletedB = false;
	auto* agreeing = new FakeWindow(true, &askedA, &deletedA);
	auto* refusing = new FakeWindow(false, &askedB, &deletedB);
	agreeing->Run();
	refusing->Run();
	EXPECT_EQ(app.CountWindows(), 2);
	EXPECT_EQ(app.WindowAt(0), reinterpret_cast<BWindow*>(agreeing));
	EXPECT_EQ(app.WindowAt(2), nullptr);

	int rounds = 0;
	app.onMessage = [&](BMessage* message) {
		if (message->what != 'AGIN')
			return false;
		rounds++;
		// Runs after the first request has been refused, since 'AGIN' was posted behind it. From
		// here on both windows agree, and the new request can succeed.
		refusing->fAgree = true;
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	};
	// The first request is refused by one window, so Run goes on; then
	// that window agrees.
	BMessage again('AGIN');
	app.onReady = [&] {
		be_app->PostMessage(B_QUIT_REQUESTED);
		be_app->PostMessage(&again);
	};
	app.Run();
	EXPECT_EQ(rounds, 1);
	EXPECT_TRUE(deletedA);
	EXPECT_TRUE(deletedB);
	// Two requests were made. The refusing window was asked by both, the agreeing one only once,
	// and after the second request both are deleted and unregistered.
	EXPECT_EQ(askedA, 1);
	EXPECT_EQ(askedB, 2);
	EXPECT_EQ(app.CountWindows(), 0);
}

TEST(Application, PulsesAtTheSetRate)
{
	TestApp app;
	app.SetPulseRate(1000);
	EXPECT_EQ(app.PulseRate(), 1000);
	app.Run();
	// Exactly three: Pulse calls Quit on the third, and no further pulse may come through before
	// Run returns.
	EXPECT_EQ(app.pulses, 3);
}

// Runners

class Counter : public BHandler {
public:
	explicit Counter(int quitAt) : fQuitAt(quitAt) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'TICK') {
			BHandler::MessageReceived(message);
			return;
		}
		if (++count == fQuitAt)
			be_app->PostMessage(B_QUIT_REQUESTED);
	}
	int count = 0;

private:
	int fQuitAt;
};

TEST(MessageRunner, SendsCountTimes)
{
	TestApp app;
	Counter counter(3);
	be_app->AddHandler(&counter);
	BMessage tick('TICK');
	BMessageRunner runner(BMessenger(&counter), &tick, 1000, 3);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	app.Run();
	EXPECT_EQ(counter.count, 3);
	bigtime_t interval;
	int32 left;
	ASSERT_EQ(runner.GetInfo(&interval, &left), B_OK);
	EXPECT_EQ(interval, 1000);
	// No sends are left after the third, while the runner still reports its interval, so a
	// finished runner stays readable.
	EXPECT_EQ(left, 0);
	be_app->RemoveHandler(&counter);
}

TEST(MessageRunner, RunsUntilStoppedAndCanBeRestarted)
{
	TestApp app;
	Counter counter(5);
	be_app->AddHandler(&counter);
	BMessageRunner runner(BMessenger(&counter), BMessage('TICK'), 500);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	// Changes the interval of a runner that is already going; the ticks have to keep coming for
	// Run to end.
	EXPECT_EQ(runner.SetInterval(2000), B_OK);
	app.Run();
	// At least five, not exactly five: the runner has no limit here, and another tick may arrive
	// between the quit request and the end of Run.
	EXPECT_GE(counter.count, 5);
	// Zero stops a live runner, although the constructor refuses a count of zero. `left` starts at
	// -2 so that an untouched value would show.
	EXPECT_EQ(runner.SetCount(0), B_OK);
	int32 left = -2;
	runner.GetInfo(nullptr, &left);
	EXPECT_EQ(left, 0);
	be_app->RemoveHandler(&counter);
}

TEST(MessageRunner, StartSendingCleansUpAfterItself)
{
	TestApp app;
	Counter counter(2);
	be_app->AddHandler(&counter);
	BMessage tick('TICK');
	EXPECT_EQ(BMessageRunner::StartSending(BMessenger(&counter), &tick, 1000, 2), B_OK);
	// The constructor accepts -1 as a count, but here the caller gets no runner object with which
	// to stop endless sending, so it is refused.
	EXPECT_EQ(BMessageRunner::StartSending(BMessenger(&counter), &tick, 1000, -1), B_BAD_VALUE);
	app.Run();
	EXPECT_EQ(counter.count, 2);
	be_app->RemoveHandler(&counter);
}

// One set of constructor arguments and the status InitCheck should give. The name becomes the
// suffix of the generated test's name, so it must be unique and made of letters, digits or
// underscores.
struct RunnerSetup {
	const char* name;
	bool withMessage;
	bigtime_t interval;
	int32 count;
	status_t expected;
};

class RunnerArguments : public testing::TestWithParam<RunnerSetup> {};

TEST_P(RunnerArguments, AreChecked)
{
	TestApp app;
	const RunnerSetup& c = GetParam();
	BMessage tick('TICK');
	BMessageRunner runner(be_app_messenger, c.withMessage ? &tick : nullptr, c.interval, c.count);
	EXPECT_EQ(runner.InitCheck(), c.expected);
}

const RunnerSetup kRunnerSetups[] = {
	{"Valid", true, 1000, -1, B_OK},
	{"NoMessage", false, 1000, -1, B_BAD_VALUE},
	{"ZeroInterval", true, 0, 1, B_BAD_VALUE},
	{"NegativeInterval", true, -5, 1, B_BAD_VALUE},
	{"ZeroCount", true, 1000, 0, B_BAD_VALUE},
	{"CountBelowMinusOne", true, 1000, -2, B_BAD_VALUE},
};

INSTANTIATE_TEST_SUITE_P(Cases, RunnerArguments, testing::ValuesIn(kRunnerSetups),
	[](const testing::TestParamInfo<RunnerSetup>& info) { return info.param.name; });

// A modal wait inside a handler: other loopers go on, the waiting looper's
// own messages follow after the handler returns.
class ModalLooper : public BLooper {
public:
	ModalLooper(std::vector<std::string>* log, BLooper* helper)
		: BLooper("modal"), fLog(log), fHelper(helper) {}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'MODL': {
				fLog->push_back("modal start");
				// One message to itself goes out before the helper's and one after it. Both must
				// wait, so being earlier in the queue doesn't let 'OWN1' through during the wait.
				PostMessage('OWN1');
				fHelper->PostMessage('HELP');
				PostMessage('OWN2');
				BLooper::RunNestedLoop([this] { return done; });
				fLog->push_back("modal end");
				break;
			}
			case 'OWN1':
				fLog->push_back("own 1");
				break;
			case 'OWN2':
				fLog->push_back("own 2");
				be_app->PostMessage(B_QUIT_REQUESTED);
				break;
			default:
				BLooper::MessageReceived(message);
		}
	}

	bool done = false;

private:
	std::vector<std::string>* fLog;
	BLooper* fHelper;
};

class HelperLooper : public BLooper {
public:
	explicit HelperLooper(std::vector<std::string>* log) : BLooper("helper"), fLog(log) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'HELP') {
			fLog->push_back("helper");
			// Makes the predicate of the nested loop true. `modal` has to be set before this
			// message can be dispatched, which the test does ahead of Run.
			modal->done = true;
			return;
		}
		BLooper::MessageReceived(message);
	}
	ModalLooper* modal = nullptr;

private:
	std::vector<std::string>* fLog;
};

TEST(Looper, ANestedLoopHoldsTheWaitingLoopersOwnMessages)
{
	TestApp app;
	std::vector<std::string> log;
	auto* helper = new HelperLooper(&log);
	auto* modal = new ModalLooper(&log, helper);
	helper->modal = modal;
	helper->Run();
	modal->Run();
	modal->PostMessage('MODL');
	app.Run();
	const std::vector<std::string> expected = {"modal start", "helper", "modal end", "own 1",
		"own 2"};
	EXPECT_EQ(log, expected);
	EXPECT_EQ(modal->CountQueuedMessages(), 0);
	modal->Lock();
	modal->Quit();
	helper->Lock();
	helper->Quit();
}

TEST(Application, NoPulseReentersADispatch)
{
	TestApp app;
	BLooper* helper = new BLooper("ticks");
	Counter counter(-1);
	helper->AddHandler(&counter);
	helper->Run();
	int pulsesDuringWait = -1;
	app.onReady = [&] {
		be_app->SetPulseRate(1000);
		// Ten ticks at 2000 microseconds take about 20 ms, time enough for many pulses at 1000.
		// The ticks go to another looper and so continue, while the application is still inside
		// ReadyToRun and must get no pulse.
		BMessageRunner ticks(BMessenger(&counter), BMessage('TICK'), 2000, 10);
		BLooper::RunNestedLoop([&] { return counter.count == 10; });
		pulsesDuringWait = app.pulses;
		be_app->Quit();
	};
	app.Run();
	EXPECT_EQ(counter.count, 10);
	EXPECT_EQ(pulsesDuringWait, 0);
	helper->Lock();
	// The counter is on the stack and the helper is deleted by Quit, so the two are separated
	// first, under the looper's lock.
	helper->RemoveHandler(&counter);
	helper->Quit();
}

TEST(Looper, ANestedLoopWakesForOtherThreads)
{
	TestApp app;
	std::atomic<bool> posted{false}, woken{false};
	app.onReady = [&] {
		// The application's own queue is held during ReadyToRun; a post to
		// it still wakes the wait.
		std::thread first([&] {
			// The flag is set before the post that wakes the loop. The other way round, the loop
			// could wake, find the condition still false and go back to sleep.
			posted = true;
			be_app->PostMessage('NOTE');
		});
		BLooper::RunNestedLoop([&] { return posted.load(); });
		std::thread second([&] {
			woken = true;
			// Wakes the wait without posting anything, for conditions that change outside the
			// message queues.
			BLooper::WakeNestedLoop();
		});
		BLooper::RunNestedLoop([&] { return woken.load(); });
		first.join();
		second.join();
		be_app->Quit();
	};
	app.Run();
	EXPECT_TRUE(posted);
	EXPECT_TRUE(woken);
}

TEST(Application, QuitFromAnotherThreadEndsAModalWait)
{
	TestApp app;
	bool waitEnded = false;
	app.onReady = [&] {
		std::thread quitter([] { be_app->Quit(); });
		// The condition can never hold, so only the application's Quit can end this wait. Without
		// that, ReadyToRun would not return.
		BLooper::RunNestedLoop([] { return false; });
		waitEnded = true;
		quitter.join();
	};
	app.Run();
	EXPECT_TRUE(waitEnded);
}

TEST(Looper, HandlersOutliveTheirLooperSafely)
{
	BHandler* handler = new BHandler("survivor");
	{
		BLooper looper("short lived");
		looper.AddHandler(handler);
		EXPECT_EQ(handler->Looper(), &looper);
		// Adding a handler makes the looper its next handler. When the looper is destroyed it
		// clears both links but doesn't delete the handler, which stays with the test.
		EXPECT_EQ(handler->NextHandler(), &looper);
	}
	EXPECT_EQ(handler->Looper(), nullptr);
	EXPECT_EQ(handler->NextHandler(), nullptr);
	// The end of the chain: nothing to pass the message to, nobody waits.
	BMessage message('LOST');
	handler->MessageReceived(&message);
	delete handler;
}

// Posts from other threads race with the looper's end: they are refused
// once it is gone, never delivered to a deleted looper.
class QuittingCounter : public BLooper {
public:
	explicit QuittingCounter(std::atomic<int>* seen) : BLooper("quits"), fSeen(seen) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'SPAM') {
			BLooper::MessageReceived(message);
			return;
		}
		// Equality fires on one message only, so Quit is called once. The object is still valid
		// for the rest of this dispatch.
		if (++*fSeen == 200) {
			Quit();
			be_app->PostMessage(B_QUIT_REQUESTED);
		}
	}

private:
	std::atomic<int>* fSeen;
};

TEST(Looper, PostsRacingWithTheEndOfALooperAreRefused)
{
	TestApp app;
	std::atomic<int> seen{0};
	auto* looper = new QuittingCounter(&seen);
	BMessenger messenger(looper);
	looper->Run();
	std::vector<std::thread> threads;
	std::atomic<int> refused{0};
	for (int t = 0; t < 3; t++) {
		threads.emplace_back([&] {
			BMessage spam('SPAM');
			// Sends as fast as it can until the first refusal. Each thread therefore leaves the
			// loop only because the looper ended, and adds exactly one to `refused`.
			while (messenger.SendMessage(&spam) == B_OK) {
			}
			refused++;
			// Locking a looper that is gone fails instead of crashing.
			EXPECT_FALSE(messenger.LockTarget());
		});
	}
	app.Run();
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(refused, 3);
	EXPECT_GE(seen, 200);
	EXPECT_FALSE(messenger.IsValid());
}

TEST(MessageRunner, MadeOnAnotherThreadRunsOnTheGuiThread)
{
	TestApp app;
	Counter counter(3);
	be_app->AddHandler(&counter);
	std::unique_ptr<BMessageRunner> runner;
	std::thread maker([&] {
		BMessage tick('TICK');
		// The join below makes the pointer visible to the test thread, and Run has not started
		// yet, so the runner has to work although its creating thread is already gone when ticks
		// are due.
		runner = std::make_unique<BMessageRunner>(BMessenger(&counter), &tick, 1000, 3);
	});
	maker.join();
	ASSERT_EQ(runner->InitCheck(), B_OK);
	app.Run();
	EXPECT_EQ(counter.count, 3);
	// Ends the runner before its target leaves the application.
	runner.reset();
	be_app->RemoveHandler(&counter);
}

TEST(Looper, LockingThroughAMessengerWaitsForTheHolder)
{
	BLooper* looper = new BLooper("contended");
	BMessenger messenger(looper);
	std::atomic<bool> held{false}, release{false};
	std::thread holder([&] {
		looper->Lock();
		held = true;
		while (!release)
			std::this_thread::yield();
		looper->Unlock();
	});
	// Waits until the other thread really holds the lock, since the two checks that follow depend
	// on it.
	while (!held)
		std::this_thread::yield();
	EXPECT_EQ(messenger.LockTargetWithTimeout(0), B_WOULD_BLOCK);
	// A zero timeout reports that it would block, whereas a real one that runs out reports
	// B_TIMED_OUT. The holder can't let go during either, as `release` is set later.
	EXPECT_EQ(messenger.LockTargetWithTimeout(2000), B_TIMED_OUT);
	std::thread releaser([&] { release = true; });
	// Waits without a limit until the holder lets go.
	EXPECT_TRUE(messenger.LockTarget());
	EXPECT_TRUE(looper->IsLocked());
	holder.join();
	releaser.join();
	// The lock taken through the messenger is the one Quit needs. The looper was never run, and
	// Quit still deletes it.
	looper->Quit();
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.LockTargetWithTimeout(0), B_BAD_VALUE);
}

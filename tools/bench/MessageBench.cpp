// Speed of messages inside one process: flattening and unflattening a
// message the size of an event's and a large one, posting from another
// thread to a looper on the GUI thread, and a synchronous send with its
// reply across threads. Runs in a temporary home; prints microseconds per
// operation, best of several runs.
//   MessageBench [COUNT]
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "BApplication.h"
#include "BLooper.h"
#include "BMessage.h"
#include "BMessenger.h"
#include "BenchSupport.h"
#include "entry_ref.h"

namespace {

using bench_support::BestMicrosPerRun;

// Builds the small sample, with strings, integers, a flag, a rectangle and one file reference. It
// also serves as the inner message of Large().
BMessage EventSized()
{
	BMessage message('ESaV');
	message.AddString("EVENT:Summary", "Dentist appointment");
	message.AddString("EVENT:Description", "Bring the insurance card and the last X-ray.");
	message.AddString("EVENT:Location", "Main street 12");
	message.AddInt32("EVENT:tStart", 1798790400);
	message.AddInt32("EVENT:tEnd", 1798794000);
	message.AddString("EVENT:Alarm", "PT15M");
	message.AddString("EVENT:ExRule", "W1 1 2 3 4 5");
	message.AddBool("flag", true);
	message.AddRect("frame", BRect(136, 70, 706, 346));
	entry_ref ref("/home/user/events", "Dentist appointment");
	message.AddRef("refs", &ref);
	return message;
}

// Puts 200 references under one name and the same inner message 20 times under another, so the
// flattening cost of long arrays and of nesting shows.
BMessage Large()
{
	BMessage message(B_REFS_RECEIVED);
	for (int i = 0; i < 200; i++) {
		entry_ref ref("/home/user/events", ("Event number " + std::to_string(i)).c_str());
		message.AddRef("refs", &ref);
	}
	BMessage inner = EventSized();
	for (int i = 0; i < 20; i++)
		message.AddMessage("events", &inner);
	return message;
}

void FlatFigures(const char* label, const BMessage& message, int count)
{
	// Flattened once outside the timing, to give the size to print and the input for each
	// unflatten.
	std::string flat;
	message.Flatten(&flat);
	double flatten = BestMicrosPerRun(count, [&](int n) {
		// The output string outlives the loop, so the flattenings of one run write into the same
		// object.
		std::string out;
		for (int i = 0; i < n; i++)
			message.Flatten(&out);
	});
	double unflatten = BestMicrosPerRun(count, [&](int n) {
		BMessage read;
		for (int i = 0; i < n; i++)
			read.Unflatten(flat);
	});
	printf("%-28s %7zu bytes  flatten %8.2f us  unflatten %8.2f us\n", label, flat.size(),
		flatten, unflatten);
}

// The receiving end of both thread tests: it counts PING, answers ASK and leaves the rest to
// BLooper.
class Sink : public BLooper {
public:
	Sink() : BLooper("sink") {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'PING') {
			received++;
			return;
		}
		if (message->what == 'ASK ') {
			message->SendReply('ANSW');
			return;
		}
		BLooper::MessageReceived(message);
	}
	std::atomic<int> received{0};
};

// Runs both thread tests from ReadyToRun, once the application is up, and then quits, so Run() in
// main returns by itself.
class BenchApp : public BApplication {
public:
	explicit BenchApp(int count) : BApplication("application/x-vnd.agendo-message-bench"), fCount(count) {}

	void ReadyToRun() override
	{
		Sink* sink = new Sink;
		sink->Run();
		BMessenger target(sink);

		// Posting: another thread posts, the GUI thread dispatches.
		double post = BestMicrosPerRun(fCount, [&](int n) {
			// Reset before the poster starts, because the wait below ends only when the count
			// equals n exactly.
			sink->received = 0;
			std::thread poster([&] {
				// One message is built per run and sent n times, so building it hardly counts.
				BMessage ping('PING');
				ping.AddInt32("n", 1);
				for (int i = 0; i < n; i++)
					target.SendMessage(&ping);
			});
			// The nested loop lets this thread dispatch messages while it waits for the last one.
			BLooper::RunNestedLoop([&] { return sink->received == n; });
			poster.join();
		});
		printf("%-28s %8.2f us per message\n", "post to the GUI thread", post);

		// A synchronous send from another thread, answered on the GUI thread.
		double roundTrip = BestMicrosPerRun(fCount / 10, [&](int n) {
			std::atomic<bool> done{false};
			std::thread asker([&] {
				for (int i = 0; i < n; i++) {
					BMessage reply;
					target.SendMessage('ASK ', &reply);
				}
				// The flag is set before WAKE is posted, so the loop that handles the message
				// finds the condition true.
				done = true;
				be_app->PostMessage('WAKE');
			});
			// Joining first would deadlock: the asker waits for replies that this thread has to
			// dispatch.
			BLooper::RunNestedLoop([&] { return done.load(); });
			asker.join();
		});
		printf("%-28s %8.2f us per reply\n", "send with reply", roundTrip);

		// Quit needs the looper locked and deletes it, so there is no Unlock or delete afterwards.
		sink->Lock();
		sink->Quit();
		Quit();
	}

	void MessageReceived(BMessage* message) override
	{
		// WAKE only stirs the nested loop and is dropped here.
		if (message->what != 'WAKE')
			BApplication::MessageReceived(message);
	}

private:
	int fCount;
};

} // namespace

int main(int argc, char** argv)
{
	setvbuf(stdout, nullptr, _IOLBF, 0);
	int count = argc > 1 ? atoi(argv[1]) : 20000;
	// atoi yields 0 for text that is no number, which also ends up as 10.
	if (count < 10)
		count = 10;

	bench_support::TempHome home("message-bench");
	// Must be set before the application object exists; a platform chosen by the caller is kept.
	if (getenv("QT_QPA_PLATFORM") == nullptr)
		setenv("QT_QPA_PLATFORM", "offscreen", 1);

	printf("MessageBench, %d operations per run, best of %d runs\n", count,
		bench_support::kRuns);
	FlatFigures("event-sized message", EventSized(), count);
	// A hundredth of the operations, as each one handles 220 entries: the default 20,000 becomes
	// 200.
	FlatFigures("200 refs and 20 messages", Large(), count / 100);
	{
		BenchApp app(count);
		app.Run();
	}
	return 0;
}

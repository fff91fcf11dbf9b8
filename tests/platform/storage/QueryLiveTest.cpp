// A live query sends B_QUERY_UPDATE messages to its target when files start
// or stop matching through the layer.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "BApplication.h"
#include "BHandler.h"
#include "BMessage.h"
#include "BMessenger.h"
#include "BQuery.h"
#include "BVolume.h"
#include "QueryTestSupport.h"
#include "entry_ref.h"

using namespace querytest;

namespace {

// Runs one live query inside a running application and checks what its target is told. The test
// fetches the query, then starts the message loop; ReadyToRun calls the onReady hook, which makes
// one matching file and spoils another. The handler collects the updates and ends the loop, and
// the test then compares them with the expected pair. The hook must be set before Run, and the
// fetch must come before the hook's changes.
class LiveApp : public BApplication {
public:
	LiveApp() : BApplication("application/x-vnd.agendo-live-query-test") {}

	void ReadyToRun() override
	{
		if (onReady)
			onReady();
	}

	std::function<void()> onReady;
};

// Keeps the updates; quits the application once both kinds arrived.
class UpdateHandler : public BHandler {
public:
	UpdateHandler() : BHandler("updates") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_QUERY_UPDATE) {
			BHandler::MessageReceived(message);
			return;
		}
		int32 opcode = message->GetInt32("opcode", 0);
		const char* path = nullptr;
		message->FindString("path", &path);
		entry_ref ref;
		bool hasRef = message->FindRef("ref", &ref) == B_OK;
		// The set makes the order of arrival irrelevant. A missing ref changes the stored path, so
		// the final comparison fails.
		updates.insert({opcode, std::string(path ? path : "") + (hasRef ? "" : " (no ref)")});
		// Two distinct pairs are needed; a repeated update does not count.
		if (updates.size() == 2)
			be_app->PostMessage(B_QUIT_REQUESTED);
	}

	std::set<std::pair<int32, std::string>> updates;
};

} // namespace

TEST(LiveQuery, TargetHearsOfFilesThatStartAndStopMatching)
{
	MakeEventIndexes();
	std::string folder = MakeFolder("live_target");
	// Must match before the fetch, so that its later change counts as a removal.
	MakeEvent(folder + "/leaves", "text/x-Agendo", "None", "", "");

	LiveApp app;
	auto* handler = new UpdateHandler;
	app.Lock();
	app.AddHandler(handler);
	app.Unlock();

	BVolume volume(BootDevice());
	BQuery query;
	ASSERT_EQ(query.SetVolume(&volume), B_OK);
	ASSERT_EQ(query.SetPredicate("((EVENT:Alarm=None)&&(BEOS:TYPE=='text/x-Agendo'))"), B_OK);
	// The handler already belongs to the application here, which a messenger to it needs.
	ASSERT_EQ(query.SetTarget(BMessenger(handler)), B_OK);
	EXPECT_TRUE(query.IsLive());
	ASSERT_EQ(query.Fetch(), B_OK);

	app.onReady = [&] {
		MakeEvent(folder + "/arrives", "text/x-Agendo", "None", "", "");
		WriteString(folder + "/leaves", "EVENT:Alarm", "PT5M");
	};
	// Only a guard against a hang; the test does not depend on the timing.
	std::atomic<bool> done{false};
	std::thread guard([&] {
		// Waits at most 300 times 100 ms, about 30 seconds, and notices done within one step.
		for (int i = 0; i < 300 && !done; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
		if (!done)
			be_app->PostMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	done = true;
	guard.join();

	EXPECT_EQ(handler->updates, (std::set<std::pair<int32, std::string>>{
		{B_ENTRY_CREATED, folder + "/arrives"}, {B_ENTRY_REMOVED, folder + "/leaves"}}));
	query.Clear();
}

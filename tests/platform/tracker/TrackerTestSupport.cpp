/*
 * Lets a test wait for a condition and sets up the viewer and files it works with. RunUntil runs
 * the shared application's loop: a runner sends a tick every 20 ms, and the handler tests the
 * condition and deadline held in statics and quits the loop. Those statics hold one wait, so calls
 * must not be nested. WaitUntil only sleeps and polls, which suits results from other processes.
 * InstallViewer puts the log's path in the environment, which programs started later inherit, and
 * LogItems reads that log.
 */
#include "TrackerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <time.h>
#include <unistd.h>

#include "BMessage.h"
#include "BMessageRunner.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "TestEnvironment.h"
#include "entry_ref.h"

namespace trackertest {

namespace {

constexpr uint32 kTick = 'tTck';

std::vector<BMessage> sReceived;
std::function<bool()> sCondition;
bool sHeld = false;

int64 NowMs()
{
	// The monotonic clock keeps deadlines right when the wall clock is set.
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return int64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64 sDeadline = 0;

class TestApp : public BApplication {
public:
	TestApp() : BApplication("application/x-vnd.agendo-tracker-test") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kTick) {
			if ((sCondition && sCondition()) || NowMs() > sDeadline) {
				sHeld = sCondition && sCondition();
				Quit();
			}
			return;
		}
		sReceived.push_back(*message);
	}

	void RefsReceived(BMessage* message) override { sReceived.push_back(*message); }
};

} // namespace

BApplication* App()
{
	static BApplication* app = new TestApp;
	return app;
}

const std::vector<BMessage>& Received()
{
	return sReceived;
}

void ClearReceived()
{
	sReceived.clear();
}

bool RunUntil(const std::function<bool()>& condition, int timeoutMs)
{
	BApplication* app = App();
	if (condition())
		return true;
	sCondition = condition;
	sHeld = false;
	sDeadline = NowMs() + timeoutMs;
	BMessageRunner runner(BMessenger(app), BMessage(kTick), 20000);
	app->Run();
	sCondition = nullptr;
	return sHeld || condition();
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
	int64 deadline = NowMs() + timeoutMs;
	for (;;) {
		if (condition())
			return true;
		if (NowMs() > deadline)
			return false;
		usleep(20 * 1000);
	}
}

std::string TestProgramsFolder()
{
	char buffer[4096];
	// readlink adds no terminator, so one byte is kept free for it. On failure the result is an
	// empty string.
	ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	buffer[length > 0 ? length : 0] = '\0';
	std::string self = buffer;
	return self.substr(0, self.rfind('/'));
}

// Returns what follows the second colon in lines of one kind. With kind "ref", the line
// "ref:1:/a:b" gives "/a:b": later colons stay, so paths may contain them.
std::vector<std::string> LogItems(const std::string& log, const std::string& kind)
{
	std::vector<std::string> items;
	std::ifstream in(log);
	std::string line;
	while (std::getline(in, line)) {
		if (line.compare(0, kind.size() + 1, kind + ":") != 0)
			continue;
		size_t colon = line.find(':', kind.size() + 1);
		if (colon != std::string::npos)
			items.push_back(line.substr(colon + 1));
	}
	return items;
}

void InstallViewer(const char* appSignature, const char* docType, std::string* log)
{
	*log = testenv::Root() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name()
		+ ".log";
	setenv("ROSTER_TEST_OUT", log->c_str(), 1);
	setenv("ROSTER_TEST_MODE", "single", 1);
	setenv("ROSTER_TEST_SIGNATURE", appSignature, 1);
	BMimeType app(appSignature);
	app.Install();
	entry_ref hint;
	ASSERT_EQ(get_ref_for_path((TestProgramsFolder() + "/roster_test_app").c_str(), &hint), B_OK);
	ASSERT_EQ(app.SetAppHint(&hint), B_OK);
	BMimeType doc(docType);
	ASSERT_EQ(doc.Install(), B_OK);
	ASSERT_EQ(doc.SetPreferredApp(appSignature), B_OK);
}

void WriteTypedFile(const std::string& path, const char* type, const std::string& content)
{
	ASSERT_TRUE(testenv::WriteFile(path, content));
	BNode node(path.c_str());
	BNodeInfo info(&node);
	ASSERT_EQ(info.SetType(type), B_OK);
}

} // namespace trackertest

// The roster and the bus between real processes: single launch hands a new
// launch's arguments and files to the running instance, Launch finds and
// starts programs, Broadcast reaches every running one. The programs are
// instances of roster_test_app, all inside this test's private runtime
// folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "BList.h"
#include "BMessage.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "BRoster.h"
#include "LaunchRefs.h"
#include "MessageBus.h"
#include "TestEnvironment.h"
#include "entry_ref.h"

// Starts real processes of roster_test_app and checks launching, handing over and broadcasting by
// what those processes write to log files. A test starts instances, acts through be_roster, the
// message bus or a direct second start, and then polls the log, because delivery to another
// process takes time. Log lines carry a kind, a pid and a value, so a test can tell both what
// arrived and which process took it. The fixture passes log path, mode and signature through the
// environment and ends leftover instances after each test.
extern char** environ;

namespace {

const char* kSingle = "application/x-vnd.agendo-roster-single";
const char* kMulti = "application/x-vnd.agendo-roster-multi";

// The helper program is expected beside the test binary, so the last part of the path is replaced:
// /build/roster_test becomes /build/roster_test_app. readlink doesn't terminate its result, hence
// the byte kept free and the explicit end.
std::string TestAppPath()
{
	char buffer[4096];
	ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	buffer[length > 0 ? length : 0] = '\0';
	std::string self = buffer;
	return self.substr(0, self.rfind('/')) + "/roster_test_app";
}

// The monotonic clock is not moved by changes of the system time, so the deadlines built on it
// hold.
int64 NowMs()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return int64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Polls until the condition holds or the deadline passes.
template<typename Condition>
bool WaitUntil(Condition condition, int timeoutMs = 15000)
{
	int64 deadline = NowMs() + timeoutMs;
	for (;;) {
		// Tested before the deadline, so the condition is checked at least once even if the time
		// is already up.
		if (condition())
			return true;
		if (NowMs() > deadline)
			return false;
		usleep(20 * 1000);
	}
}

// The lines of one kind ("argv", "ref", ...) without their pid.
std::vector<std::string> Items(const std::string& path, const std::string& kind,
	std::set<int>* pids = nullptr)
{
	std::vector<std::string> items;
	for (const std::string& line : testenv::ReadLines(path)) {
		if (line.compare(0, kind.size() + 1, kind + ":") != 0)
			continue;
		// With kind "ref", the line "ref:123:/tmp/a:b" has its second colon at index 7. The pid
		// 123 is read from index 4, and the item is "/tmp/a:b", as colons further on belong to the
		// value. Lines without a second colon are skipped.
		size_t colon = line.find(':', kind.size() + 1);
		if (colon == std::string::npos)
			continue;
		if (pids)
			pids->insert(atoi(line.c_str() + kind.size() + 1));
		items.push_back(line.substr(colon + 1));
	}
	return items;
}

bool Contains(const std::vector<std::string>& items, const std::string& value)
{
	return std::find(items.begin(), items.end(), value) != items.end();
}

// Starts a program directly and waits for its end; its exit code, or -1.
int RunToEnd(const std::string& path, const std::vector<std::string>& args,
	const std::vector<std::string>& extraEnvironment)
{
	// Arguments go to the program as separate strings without a shell, so quotes and dollar signs
	// arrive unchanged. The arrays only borrow the strings' memory, and the const casts are there
	// for the signature of posix_spawn.
	std::vector<char*> argv;
	argv.push_back(const_cast<char*>(path.c_str()));
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(nullptr);
	std::vector<char*> envp;
	for (char** item = environ; *item; item++)
		envp.push_back(*item);
	for (const std::string& item : extraEnvironment)
		envp.push_back(const_cast<char*>(item.c_str()));
	envp.push_back(nullptr);
	pid_t pid = -1;
	if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
		return -1;
	int status = 0;
	int64 deadline = NowMs() + 20000;
	// WNOHANG returns 0 while the child runs, which lets the loop keep a deadline of 20 seconds.
	while (waitpid(pid, &status, WNOHANG) == 0) {
		if (NowMs() > deadline) {
			kill(pid, SIGKILL);
			// Collects the killed child, so no zombie stays behind.
			waitpid(pid, &status, 0);
			return -1;
		}
		usleep(20 * 1000);
	}
	// A child ended by a signal has no exit code and counts as -1, the same as a failed start or a
	// timeout.
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ProcessAlive(pid_t pid)
{
	// Signal 0 delivers nothing and only checks that the process can be signalled.
	return kill(pid, 0) == 0;
}

// An empty file of the test's document type at path, and its reference.
void MakeDocument(const std::string& path, entry_ref* ref)
{
	// A failed ASSERT leaves only this function, so callers wrap the call in
	// ASSERT_NO_FATAL_FAILURE to stop as well.
	ASSERT_TRUE(testenv::WriteFile(path, ""));
	{
		BNode node(path.c_str());
		BNodeInfo info(&node);
		ASSERT_EQ(info.SetType("text/x-vnd.agendo-roster-doc"), B_OK);
	}
	ASSERT_EQ(get_ref_for_path(path.c_str(), ref), B_OK);
}

class RosterTest : public testing::Test {
protected:
	void SetUp() override
	{
		// Each test has a log named after itself, so lines from another test's instances can't be
		// counted here.
		fOut = testenv::Root() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name()
			+ ".log";
		// Set in this process because the programs it starts inherit the environment. StartReady
		// can override single values for one instance.
		setenv("ROSTER_TEST_OUT", fOut.c_str(), 1);
		setenv("ROSTER_TEST_MODE", "single", 1);
		setenv("ROSTER_TEST_SIGNATURE", kSingle, 1);
		// The roster finds the program through its signature's hint.
		for (const char* signature : {kSingle, kMulti}) {
			BMimeType type(signature);
			type.Install();
			entry_ref ref;
			ASSERT_EQ(get_ref_for_path(TestAppPath().c_str(), &ref), B_OK);
			ASSERT_EQ(type.SetAppHint(&ref), B_OK);
		}
	}

	void TearDown() override
	{
		// Asks the instances to quit and waits for them to leave the bus. A survivor would turn
		// the next test's first launch into a handover. Only these two signatures are covered, so
		// a test using another one must end its own program.
		for (const char* signature : {kSingle, kMulti}) {
			for (const bus_app_info& app : message_bus_running(signature))
				message_bus_send_to_team(app.team, BMessage('RQut'));
			WaitUntil([&]() { return message_bus_running(signature).empty(); }, 10000);
		}
	}

	// Starts one instance and waits until it is ready; its pid.
	pid_t StartReady(const std::vector<std::string>& extraEnvironment = {})
	{
		std::vector<const char*> env;
		for (const std::string& item : extraEnvironment)
			env.push_back(item.c_str());
		env.push_back(nullptr);
		team_id pid = spawn_program(TestAppPath().c_str(), 0, nullptr, env.data());
		EXPECT_GT(pid, 0);
		std::string out = fOut;
		// An instance may be told to log elsewhere, and its ready line must then be looked for
		// there. The prefix "ROSTER_TEST_OUT=" has 16 characters; the rest is the path.
		for (const std::string& item : extraEnvironment)
			if (item.rfind("ROSTER_TEST_OUT=", 0) == 0)
				out = item.substr(16);
		bool ready = WaitUntil([&]() {
			std::set<int> pids;
			Items(out, "ready", &pids);
			// Looks for this very pid, since the log may already hold ready lines of other
			// instances.
			return pids.count(pid) > 0;
		});
		EXPECT_TRUE(ready) << "instance " << pid << " did not get ready";
		return pid;
	}

	std::string fOut;
};

// A name with blanks, quotes, a dollar sign, a semicolon and a leading dash.
const char* kAwkwardName = "-x file 'one' \"two\" $HOME; echo three";

TEST_F(RosterTest, SecondLaunchHandsItsArgumentsAndFilesToTheRunningInstance)
{
	pid_t first = StartReady();

	std::string document = testenv::Root() + "/" + kAwkwardName;
	ASSERT_TRUE(testenv::WriteFile(document, "x"));
	std::vector<std::string> args = {kAwkwardName, "--", "plain"};
	std::string refs = std::string(B_LAUNCH_REFS_VARIABLE "=") + encode_launch_refs({document});
	// Exit code 0 means the second process ended by itself after handing over, instead of staying
	// as another instance.
	EXPECT_EQ(RunToEnd(TestAppPath(), args, {refs}), 0);

	// The second process may be gone before the first has written its log. "plain" is the last
	// argument, so once it is there the whole list can be compared.
	ASSERT_TRUE(WaitUntil([&]() {
		return Contains(Items(fOut, "argv"), "plain") && !Items(fOut, "ref").empty();
	}));
	std::set<int> argvPids, refPids, readyPids;
	std::vector<std::string> argv = Items(fOut, "argv", &argvPids);
	std::vector<std::string> received = Items(fOut, "ref", &refPids);
	Items(fOut, "ready", &readyPids);
	EXPECT_EQ(argv, args);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0], document);
	// The pids prove who handled the data: the process that was already running, not the one
	// started with it.
	EXPECT_EQ(argvPids, std::set<int>{first});
	EXPECT_EQ(refPids, std::set<int>{first});
	// Only the first instance ever got ready; it still runs, alone.
	EXPECT_EQ(readyPids, std::set<int>{first});
	EXPECT_TRUE(ProcessAlive(first));
	std::vector<bus_app_info> running = message_bus_running(kSingle);
	ASSERT_EQ(running.size(), 1u);
	EXPECT_EQ(running[0].team, first);
}

TEST_F(RosterTest, AnInstanceStillStartingUpTakesTheSecondLaunch)
{
	// The first instance listens but does not serve its loop for a while.
	team_id first = spawn_program(TestAppPath().c_str(), 0, nullptr,
		std::vector<const char*>{"ROSTER_TEST_BUSY_MS=4000", nullptr}.data());
	ASSERT_GT(first, 0);
	// Waits for the bus and not for a ready line, because the second launch has to arrive while
	// the first instance is still busy.
	ASSERT_EQ(message_bus_wait_for_team(kSingle, first, 10000), B_OK);
	EXPECT_EQ(RunToEnd(TestAppPath(), {"while busy"}, {}), 0);
	ASSERT_TRUE(WaitUntil([&]() { return Contains(Items(fOut, "argv"), "while busy"); }));
	// The second launch did not take the busy one for absent and stay.
	std::set<int> pids;
	Items(fOut, "ready", &pids);
	EXPECT_EQ(pids, std::set<int>{int(first)});
	std::set<int> argvPids;
	Items(fOut, "argv", &argvPids);
	EXPECT_EQ(argvPids, std::set<int>{int(first)});
}

TEST_F(RosterTest, LaunchOfARunningSingleLaunchProgramDeliversToIt)
{
	pid_t first = StartReady();

	const char* args[] = {kAwkwardName, "second"};
	team_id team = -1;
	// B_ALREADY_RUNNING reports a delivery here, not a failure, and `team` receives the pid of the
	// running instance.
	EXPECT_EQ(be_roster->Launch(kSingle, 2, args, &team), B_ALREADY_RUNNING);
	EXPECT_EQ(team, first);

	// A document whose type names the program as preferred application (and,
	// as the editor's registration does, carries its executable as hint).
	BMimeType docType("text/x-vnd.agendo-roster-doc");
	ASSERT_EQ(docType.Install(), B_OK);
	ASSERT_EQ(docType.SetPreferredApp(kSingle), B_OK);
	entry_ref executable;
	ASSERT_EQ(get_ref_for_path(TestAppPath().c_str(), &executable), B_OK);
	ASSERT_EQ(docType.SetAppHint(&executable), B_OK);
	std::string document = testenv::Root() + "/doc; 'quoted' $x";
	entry_ref ref;
	ASSERT_NO_FATAL_FAILURE(MakeDocument(document, &ref));
	team = -1;
	// Launches the document itself; the program is found through the preferred application of its
	// type.
	EXPECT_EQ(be_roster->Launch(&ref, (const BMessage*)nullptr, &team), B_ALREADY_RUNNING);
	EXPECT_EQ(team, first);

	ASSERT_TRUE(WaitUntil([&]() {
		return Contains(Items(fOut, "argv"), "second") && !Items(fOut, "ref").empty();
	}));
	std::vector<std::string> expectedArgs = {kAwkwardName, "second"};
	EXPECT_EQ(Items(fOut, "argv"), expectedArgs);
	EXPECT_EQ(Items(fOut, "ref"), std::vector<std::string>{document});
	EXPECT_EQ(message_bus_running(kSingle).size(), 1u);

	// A launch with nothing to hand over, by the roster or by starting the
	// program again, still reaches the running instance.
	EXPECT_EQ(be_roster->Launch(kSingle), B_ALREADY_RUNNING);
	EXPECT_EQ(RunToEnd(TestAppPath(), {}, {}), 0);
	EXPECT_TRUE(WaitUntil([&]() {
		std::vector<std::string> messages = Items(fOut, "msg");
		// One relaunch note comes from the roster's Launch and one from the direct start. The
		// earlier launches carried arguments or a file and add none, so the count is exactly 2.
		return std::count(messages.begin(), messages.end(), "relaunch") == 2;
	}));
	EXPECT_EQ(message_bus_running(kSingle).size(), 1u);
}

TEST_F(RosterTest, LaunchStartsAProgramThatDoesNotRun)
{
	// An instance already running would make Launch return B_ALREADY_RUNNING, so its absence is
	// checked first.
	ASSERT_FALSE(be_roster->IsRunning(kSingle));
	const char* args[] = {kAwkwardName};
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(kSingle, 1, args, &team), B_OK);
	ASSERT_GT(team, 0);
	ASSERT_TRUE(WaitUntil([&]() { return Contains(Items(fOut, "argv"), kAwkwardName); }));
	std::set<int> pids;
	Items(fOut, "argv", &pids);
	EXPECT_EQ(pids, std::set<int>{int(team)});

	EXPECT_TRUE(be_roster->IsRunning(kSingle));
	app_info info;
	ASSERT_EQ(be_roster->GetAppInfo(kSingle, &info), B_OK);
	EXPECT_EQ(info.team, team);
	EXPECT_STREQ(info.signature, kSingle);
	// The mask cuts out the launch mode, as other bits may be set in the flags.
	EXPECT_EQ(info.flags & B_LAUNCH_MASK, uint32(B_SINGLE_LAUNCH));
	char path[B_PATH_NAME_LENGTH];
	ASSERT_TRUE(info.ref.get_path(path, sizeof(path)));
	EXPECT_EQ(std::string(path), TestAppPath());

	entry_ref found;
	ASSERT_EQ(be_roster->FindApp(kSingle, &found), B_OK);
	ASSERT_TRUE(found.get_path(path, sizeof(path)));
	EXPECT_EQ(std::string(path), TestAppPath());
}

TEST_F(RosterTest, LaunchOfADocumentHandsItsReferenceToTheNewProcess)
{
	BMimeType docType("text/x-vnd.agendo-roster-doc");
	ASSERT_EQ(docType.Install(), B_OK);
	ASSERT_EQ(docType.SetPreferredApp(kSingle), B_OK);
	std::string document = testenv::Root() + "/a\nline feed and 100% of it";
	entry_ref ref;
	ASSERT_NO_FATAL_FAILURE(MakeDocument(document, &ref));
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(&ref, (const BMessage*)nullptr, &team), B_OK);
	ASSERT_TRUE(WaitUntil([&]() { return !Items(fOut, "ref").empty(); }));
	// The line feed inside the name survives the trip through the environment,
	// as one reference.
	std::ifstream in(fOut);
	// Reads the file as a whole, because reading by lines would split the name at its line feed.
	// The text searched for ends in a line feed right after the full name.
	std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_NE(all.find("ref:" + std::to_string(team) + ":" + document + "\n"), std::string::npos)
		<< all;
	// A launched document arrives as a reference and must not show up as an argument too.
	EXPECT_TRUE(Items(fOut, "argv").empty());
}

TEST_F(RosterTest, BroadcastReachesEveryRunningProgram)
{
	std::vector<std::string> outs;
	std::vector<pid_t> pids;
	for (int i = 0; i < 3; i++) {
		std::string out = fOut + "." + std::to_string(i);
		outs.push_back(out);
		// Three instances under one signature are possible in multi mode. Each gets its own log,
		// so a message can be traced to its receiver.
		pids.push_back(StartReady({"ROSTER_TEST_OUT=" + out, "ROSTER_TEST_MODE=multi",
			std::string("ROSTER_TEST_SIGNATURE=") + kMulti}));
	}
	outs.push_back(fOut);
	pids.push_back(StartReady());

	BList teams;
	be_roster->GetAppList(kMulti, &teams);
	EXPECT_EQ(teams.CountItems(), 3);
	BList all;
	be_roster->GetAppList(&all);
	// The three multi instances and the single one started above make four.
	EXPECT_EQ(all.CountItems(), 4);

	BMessage message('RTst');
	message.AddString("text", "to everyone");
	EXPECT_EQ(be_roster->Broadcast(&message), B_OK);
	for (size_t i = 0; i < outs.size(); i++) {
		EXPECT_TRUE(WaitUntil([&]() { return Contains(Items(outs[i], "msg"), "to everyone"); }))
			<< "instance " << pids[i] << " got no broadcast";
	}
}

TEST_F(RosterTest, MessengerOfAnotherApplicationReachesIt)
{
	pid_t first = StartReady();
	BMessage message('RTst');
	message.AddString("text", "direct");
	EXPECT_EQ(message_bus_send(kSingle, message), B_OK);
	// A signature nobody runs under is reported to the sender at once; the bus starts no program
	// for it.
	EXPECT_EQ(message_bus_send("application/x-vnd.agendo-not-running", message), B_BAD_PORT_ID);
	ASSERT_TRUE(WaitUntil([&]() { return Contains(Items(fOut, "msg"), "direct"); }));
	std::set<int> pids;
	Items(fOut, "msg", &pids);
	EXPECT_EQ(pids, std::set<int>{first});
}

TEST_F(RosterTest, AStartingProgramRecordsItselfAsTheHintOfItsSignature)
{
	const char* fresh = "application/x-vnd.agendo-roster-fresh";
	entry_ref hint;
	// The signature must have no hint yet, otherwise the check after the start would prove
	// nothing.
	ASSERT_NE(BMimeType(fresh).GetAppHint(&hint), B_OK);
	pid_t pid = StartReady({std::string("ROSTER_TEST_SIGNATURE=") + fresh});
	ASSERT_GT(pid, 0);
	ASSERT_EQ(BMimeType(fresh).GetAppHint(&hint), B_OK);
	char path[B_PATH_NAME_LENGTH];
	ASSERT_TRUE(hint.get_path(path, sizeof(path)));
	EXPECT_EQ(std::string(path), TestAppPath());
	entry_ref found;
	ASSERT_EQ(be_roster->FindApp(fresh, &found), B_OK);
	EXPECT_EQ(found, hint);
	// Quits the program here, as TearDown looks only for the two fixed signatures.
	message_bus_send_to_team(pid, BMessage('RQut'));
	EXPECT_TRUE(WaitUntil([&]() { return message_bus_running(fresh).empty(); }));
}

struct FailureCase {
	const char* label;
	const char* type;
	status_t expected;
};

// GoogleTest calls this to show a parameter, so output has the label and not the raw bytes of the
// struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class RosterFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(RosterFailures, LaunchReportsWhatItCannotStart)
{
	const FailureCase& c = GetParam();
	team_id team = -1;
	EXPECT_EQ(be_roster->Launch(c.type, (BMessage*)nullptr, &team), c.expected);
	// A failed launch leaves the caller's team untouched at -1.
	EXPECT_EQ(team, -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RosterFailures,
	testing::Values(
		FailureCase{"unknown_signature", "application/x-vnd.agendo-nowhere",
			B_LAUNCH_FAILED_APP_NOT_FOUND},
		FailureCase{"invalid_type", "not a type", B_BAD_VALUE}),
	[](const testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

TEST(RosterFailures, AStaleHintIsNotStarted)
{
	BMimeType type("application/x-vnd.agendo-roster-stale");
	ASSERT_EQ(type.Install(), B_OK);
	std::string gone = testenv::Root() + "/gone-program";
	ASSERT_TRUE(testenv::WriteFile(gone, ""));
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(gone.c_str(), &ref), B_OK);
	ASSERT_EQ(type.SetAppHint(&ref), B_OK);
	// The file has to exist while the hint is recorded and is removed afterwards. FindApp must
	// then notice that the hint leads nowhere, and Launch reports the program as not found.
	unlink(gone.c_str());
	entry_ref found;
	EXPECT_NE(be_roster->FindApp("application/x-vnd.agendo-roster-stale", &found), B_OK);
	EXPECT_EQ(be_roster->Launch("application/x-vnd.agendo-roster-stale"),
		B_LAUNCH_FAILED_APP_NOT_FOUND);
}

} // namespace

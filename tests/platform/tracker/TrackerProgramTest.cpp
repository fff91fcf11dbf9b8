// The Tracker program as other programs use it: started with one path, it
// opens a typed file in its preferred application and ends; showing a query
// it stays, and a second "Tracker PATH" goes to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "BMessage.h"
#include "BMimeType.h"
#include "BNode.h"
#include "BNodeInfo.h"
#include "BString.h"
#include "MessageBus.h"
#include "QueryModel.h"
#include "TestEnvironment.h"
#include "TrackerOpener.h"
#include "TrackerTestSupport.h"
#include "entry_ref.h"

using trackertest::InstallViewer;
using trackertest::LogItems;
using trackertest::WaitUntil;
using trackertest::WriteTypedFile;

extern char** environ;

namespace {

const char* kApp = "application/x-vnd.agendo-tracker-viewer";
const char* kDocType = "text/x-vnd.agendo-tracker-doc";

std::string TrackerPath()
{
	return testenv::BinDir() + "/Tracker";
}

// Starts Tracker with one path, in the working folder given (or this one).
pid_t StartTracker(const std::string& path, const std::string& workingFolder = "")
{
	std::string program = TrackerPath();
	char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()), nullptr};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (!workingFolder.empty())
		posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
	pid_t pid = -1;
	int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
	posix_spawn_file_actions_destroy(&actions);
	return error == 0 ? pid : -1;
}

// The exit code of a started process, waiting at most timeoutMs; -1 when it
// did not end (it is then killed).
int ExitCode(pid_t pid, int timeoutMs = 20000)
{
	int status = 0;
	bool ended = WaitUntil([&]() { return waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs);
	if (!ended) {
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
		return -1;
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TrackerProgramTest : public testing::Test {
protected:
	void SetUp() override
	{
		if (access(TrackerPath().c_str(), X_OK) != 0)
			GTEST_SKIP() << "the Tracker program is not built at " << TrackerPath();
		ASSERT_NO_FATAL_FAILURE(InstallViewer(kApp, kDocType, &fLog));
	}

	void TearDown() override
	{
		for (const char* signature : {kApp, B_TRACKER_SIGNATURE}) {
			for (const bus_app_info& app : message_bus_running(signature))
				message_bus_send_to_team(app.team,
					BMessage(strcmp(signature, kApp) == 0 ? uint32('RQut') : uint32(B_QUIT_REQUESTED)));
			WaitUntil([&]() { return message_bus_running(signature).empty(); }, 10000);
		}
	}

	std::string TypedFile(const std::string& name)
	{
		std::string path = testenv::Home() + "/events/" + name;
		EXPECT_NO_FATAL_FAILURE(WriteTypedFile(path, kDocType));
		return path;
	}

	std::string fLog;
};

TEST_F(TrackerProgramTest, OpensATypedFileInItsPreferredApplicationAndEnds)
{
	std::string path = TypedFile("Meeting; 'board' $room -x");
	pid_t tracker = StartTracker(path);
	ASSERT_GT(tracker, 0);
	EXPECT_EQ(ExitCode(tracker), 0);
	ASSERT_TRUE(WaitUntil([&]() { return !LogItems(fLog, "ref").empty(); }));
	EXPECT_EQ(LogItems(fLog, "ref"), std::vector<std::string>{path});
	EXPECT_TRUE(message_bus_running(B_TRACKER_SIGNATURE).empty());

	// Tracker recorded itself, so the other programs find it.
	entry_ref hint;
	ASSERT_EQ(BMimeType(B_TRACKER_SIGNATURE).GetAppHint(&hint), B_OK);
	char where[B_PATH_NAME_LENGTH];
	ASSERT_TRUE(hint.get_path(where, sizeof(where)));
	EXPECT_EQ(std::string(where), TrackerPath());
}

TEST_F(TrackerProgramTest, ASecondTrackerHandsItsPathToTheRunningOne)
{
	// A query window keeps the first Tracker running.
	std::string query = testenv::Home() + "/Ev_Docs";
	ASSERT_TRUE(testenv::WriteFile(query, ""));
	{
		BNode node(query.c_str());
		BNodeInfo info(&node);
		ASSERT_EQ(info.SetType(B_QUERY_MIME_TYPE), B_OK);
		BString predicate("BEOS:TYPE=='text/x-vnd.agendo-tracker-doc'");
		ASSERT_EQ(node.WriteAttrString(B_QUERY_PREDICATE_ATTR, &predicate), B_OK);
	}
	pid_t first = StartTracker(query);
	ASSERT_GT(first, 0);
	ASSERT_TRUE(WaitUntil([&]() { return !message_bus_running(B_TRACKER_SIGNATURE).empty(); }));

	// The second one is given a path relative to its own working folder.
	std::string path = TypedFile("handed over");
	pid_t second = StartTracker("handed over", testenv::Home() + "/events");
	ASSERT_GT(second, 0);
	EXPECT_EQ(ExitCode(second), 0);
	ASSERT_TRUE(WaitUntil([&]() { return !LogItems(fLog, "ref").empty(); }));
	EXPECT_EQ(LogItems(fLog, "ref"), std::vector<std::string>{path});

	std::vector<bus_app_info> trackers = message_bus_running(B_TRACKER_SIGNATURE);
	ASSERT_EQ(trackers.size(), 1u);
	EXPECT_EQ(trackers[0].team, first);
	EXPECT_EQ(kill(first, 0), 0);

	message_bus_send_to_team(first, BMessage(B_QUIT_REQUESTED));
	EXPECT_EQ(ExitCode(first), 0);
	// The closed window left its frame in the query file.
	BRect frame;
	EXPECT_TRUE(QueryModel::ReadFrame(query.c_str(), &frame));
}

} // namespace

namespace {

struct TrackerRun {
	int exit;
	std::string out;
	std::string err;
};

// Runs Tracker with arguments and changes to the environment (NAME=VALUE
// sets, NAME alone removes), capturing its output.
TrackerRun RunTracker(const std::vector<std::string>& args,
	const std::vector<std::string>& envChanges = {})
{
	static int counter = 0;
	std::string base = testenv::Root() + "/tracker-run-" + std::to_string(counter++);
	std::string program = TrackerPath();
	std::vector<std::string> env;
	for (char** e = environ; *e; e++) {
		std::string entry = *e;
		bool changed = false;
		for (const std::string& change : envChanges) {
			std::string name = change.substr(0, change.find('='));
			if (entry.compare(0, name.size() + 1, name + "=") == 0)
				changed = true;
		}
		if (!changed)
			env.push_back(entry);
	}
	for (const std::string& change : envChanges) {
		if (change.find('=') != std::string::npos)
			env.push_back(change);
	}
	std::vector<char*> envp;
	for (std::string& e : env)
		envp.push_back(e.data());
	envp.push_back(nullptr);
	std::vector<std::string> all{program};
	all.insert(all.end(), args.begin(), args.end());
	std::vector<char*> argv;
	for (std::string& a : all)
		argv.push_back(a.data());
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, (base + ".out").c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0600);
	posix_spawn_file_actions_addopen(&actions, 2, (base + ".err").c_str(),
		O_WRONLY | O_CREAT | O_TRUNC, 0600);
	pid_t pid = -1;
	int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	if (error != 0)
		return {-1, "", "cannot start Tracker"};
	int code = ExitCode(pid);
	return {code, testenv::ReadFile(base + ".out"), testenv::ReadFile(base + ".err")};
}

} // namespace

// Tracker's command line follows the tools: --help, exit codes 0/1/2, what it
// cannot open on standard error, and a plain error without a display.
TEST_F(TrackerProgramTest, CommandLineHelpWrongUseAndFailures)
{
	TrackerRun help = RunTracker({"--help"});
	EXPECT_EQ(help.exit, 0);
	EXPECT_EQ(help.out.rfind("usage: Tracker", 0), 0u) << help.out;

	TrackerRun unknown = RunTracker({"--bogus"});
	EXPECT_EQ(unknown.exit, 2);
	EXPECT_NE(unknown.err.find("unknown option --bogus"), std::string::npos) << unknown.err;
	EXPECT_TRUE(message_bus_running(B_TRACKER_SIGNATURE).empty());

	std::string missing = testenv::Home() + "/no such file";
	TrackerRun failed = RunTracker({missing});
	EXPECT_EQ(failed.exit, 1);
	EXPECT_NE(failed.err.find("cannot open " + missing), std::string::npos) << failed.err;

	// A file whose name starts with "-" is opened after "--".
	std::string dashed = TypedFile("-dashed");
	TrackerRun opened = RunTracker({"--", dashed});
	EXPECT_EQ(opened.exit, 0) << opened.err;
	ASSERT_TRUE(WaitUntil([&]() { return !LogItems(fLog, "ref").empty(); }));
	EXPECT_EQ(LogItems(fLog, "ref"), std::vector<std::string>{dashed});

	TrackerRun headless = RunTracker({dashed}, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
	EXPECT_EQ(headless.exit, 1);
	EXPECT_NE(headless.err.find("Tracker: no display"), std::string::npos) << headless.err;
	EXPECT_EQ(std::count(headless.err.begin(), headless.err.end(), '\n'), 1) << headless.err;
}

// The Tracker program as other programs use it: started with one path, it
// opens a typed file in its preferred application and ends; showing a query
// it stays, and a second "Tracker PATH" goes to it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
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

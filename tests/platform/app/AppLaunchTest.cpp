// The order in which a starting application receives its arguments, its
// launch files and the ready call, seen from a child process.
#include <gtest/gtest.h>

#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "LaunchRefs.h"
#include "TestEnvironment.h"

extern char** environ;

namespace {

struct LaunchCase {
	const char* name;
	std::vector<std::string> args;
	// Paths below the test root ("" for none), written into BE_LAUNCH_REFS.
	std::vector<std::string> refs;
	std::vector<std::string> expected;
};

std::string ChildPath()
{
	// Resolves the link to the running test binary, so the child is looked for beside it whatever
	// the working directory is.
	return (std::filesystem::canonical("/proc/self/exe").parent_path() / "app_launch_child")
		.string();
}

// Runs the child; returns its log lines.
std::vector<std::string> RunChild(const LaunchCase& c, const std::string& log)
{
	std::string program = ChildPath();
	std::vector<std::string> args = {program};
	args.insert(args.end(), c.args.begin(), c.args.end());
	// These pointers lead into the strings of args, so args must not grow or change until the
	// spawn is done. The closing null marks the end of the list.
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);

	std::vector<std::string> env;
	for (char** e = environ; *e; e++) {
		std::string item = *e;
		// Inherited values of both variables are left out, so a case without files really starts
		// without BE_LAUNCH_REFS. Searching backwards from position 0 can only match at the start,
		// which makes this a prefix test.
		if (item.rfind("BE_LAUNCH_REFS=", 0) != 0 && item.rfind("APP_CHILD_LOG=", 0) != 0)
			env.push_back(item);
	}
	env.push_back("APP_CHILD_LOG=" + log);
	if (!c.refs.empty()) {
		std::vector<std::string> paths;
		for (const std::string& ref : c.refs)
			paths.push_back(testenv::Root() + ref);
		env.push_back("BE_LAUNCH_REFS=" + encode_launch_refs(paths));
	}
	std::vector<char*> envp;
	for (std::string& item : env)
		envp.push_back(item.data());
	envp.push_back(nullptr);

	pid_t pid;
	EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
	int status = 0;
	// The log is read only after the child has ended, when all its lines are written.
	EXPECT_EQ(waitpid(pid, &status, 0), pid);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

	std::vector<std::string> lines;
	std::istringstream in(testenv::ReadFile(log));
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

} // namespace

class LaunchOrder : public testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchOrder, ArgumentsThenFilesThenReady)
{
	const LaunchCase& c = GetParam();
	// The child appends, so each case needs a file of its own; two cases with one name would mix
	// their lines.
	std::string log = testenv::Root() + "/child-" + c.name + ".log";
	std::vector<std::string> expected;
	for (const std::string& line : c.expected) {
		// "ref " lines name paths below the test root.
		expected.push_back(line.rfind("ref ", 0) == 0 ? "ref " + testenv::Root() + line.substr(4)
													   : line);
	}
	EXPECT_EQ(RunChild(c, log), expected);
}

// Expected lines are in the order the child must log them. The count after "argv" includes the
// program: "-platform offscreen file.txt" must arrive as 2, the program and file.txt. The path
// with a line break is expected in the escaped form that the child's Log writes.
const LaunchCase kLaunchCases[] = {
	{"Nothing", {}, {},
		{"refs variable cleared", "ready", "run returned"}},
	{"ArgumentsOnly", {"one", "two words"}, {},
		{"refs variable cleared", "argv 3 one|two words", "ready", "run returned"}},
	{"FilesOnly", {}, {"/events/Dentist", "/events/100% sure"},
		{"refs variable cleared", "ref /events/Dentist", "ref /events/100% sure", "ready",
			"run returned"}},
	{"ArgumentsAndFiles", {"--flag"}, {"/a/line\nbreak", "/b"},
		{"refs variable cleared", "argv 2 --flag", "ref /a/line\\nbreak", "ref /b", "ready",
			"run returned"}},
	{"QtOptionsAreTakenOut", {"-platform", "offscreen", "file.txt"}, {},
		{"refs variable cleared", "argv 2 file.txt", "ready", "run returned"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LaunchOrder, testing::ValuesIn(kLaunchCases),
	[](const testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

/*
 * Runs other programs to their end and gives back their exit status and output. Each run writes to
 * a numbered file below the test root, so Setup must have made that root first. HaveProgram builds
 * on RunProgram and thus sees the same PATH.
 */
#include "ToolTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "TestEnvironment.h"

extern char** environ;

int RunProgram(const std::vector<std::string>& argv, std::string* output,
	const std::vector<std::string>& extraEnvironment)
{
	std::vector<char*> args;
	for (const std::string& a : argv)
		args.push_back(const_cast<char*>(a.c_str()));
	args.push_back(nullptr);
	std::vector<std::string> variables(extraEnvironment);
	for (char** e = environ; *e != nullptr; e++) {
		const std::string variable(*e);
		// The name keeps its '=', so an extra "TZ=UTC" replaces TZ but leaves a variable such as
		// TZDIR alone.
		const std::string name = variable.substr(0, variable.find('=') + 1);
		bool replaced = false;
		for (const std::string& extra : extraEnvironment)
			replaced = replaced || extra.compare(0, name.size(), name) == 0;
		if (!replaced)
			variables.push_back(variable);
	}
	// Pointers are taken only once variables is complete, since growing the vector could move the
	// strings.
	std::vector<char*> env;
	for (std::string& v : variables)
		env.push_back(v.data());
	env.push_back(nullptr);
	static int sRuns = 0;
	std::string file = testenv::Root() + "/run-" + std::to_string(++sRuns) + ".out";
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	posix_spawn_file_actions_adddup2(&actions, 1, 2);
	pid_t pid = -1;
	int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
	posix_spawn_file_actions_destroy(&actions);
	if (error != 0)
		return -1;
	int status = 0;
	waitpid(pid, &status, 0);
	if (output)
		*output = testenv::ReadFile(file);
	// A program ended by a signal gives -1, as one that could not be started does.
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Exists(const std::string& path)
{
	struct stat st;
	// lstat does not follow links, so a dangling symbolic link counts as existing.
	return lstat(path.c_str(), &st) == 0;
}

bool HaveProgram(const char* name)
{
	// command is built into the shell, hence the detour through sh.
	return RunProgram({"sh", "-c", std::string("command -v ") + name}) == 0;
}

std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	std::string line;
	while (std::getline(in, line))
		if (!line.empty())
			lines.push_back(line);
	return lines;
}

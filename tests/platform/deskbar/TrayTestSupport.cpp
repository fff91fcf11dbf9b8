#include "TrayTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "BMimeType.h"
#include "TestEnvironment.h"
#include "TestTrayView.h"
#include "entry_ref.h"

const char* const kReplicantProgram = TEST_TRAY_PROGRAM;

void RegisterTestProgram()
{
	BMimeType type(kTestTraySignature);
	if (!type.IsInstalled()) {
		ASSERT_EQ(type.Install(), B_OK);
	}
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(kReplicantProgram, &ref), B_OK);
	ASSERT_EQ(type.SetAppHint(&ref), B_OK);
}

std::vector<pid_t> HostProcesses()
{
	std::vector<pid_t> found;
	char real[4096];
	ssize_t n = readlink(kReplicantProgram, real, sizeof(real) - 1);
	std::string program = kReplicantProgram;
	if (n > 0) {
		real[n] = '\0';
		program = real;
	}
	DIR* proc = opendir("/proc");
	if (proc == nullptr)
		return found;
	while (dirent* entry = readdir(proc)) {
		char* end = nullptr;
		long pid = strtol(entry->d_name, &end, 10);
		if (end == entry->d_name || *end != '\0')
			continue;
		std::string base = std::string("/proc/") + entry->d_name;
		char exe[4096];
		ssize_t length = readlink((base + "/exe").c_str(), exe, sizeof(exe) - 1);
		if (length <= 0)
			continue;
		exe[length] = '\0';
		if (program != exe)
			continue;
		if (testenv::RunsInTestHome(base))
			found.push_back(pid_t(pid));
	}
	closedir(proc);
	return found;
}

std::vector<std::string> Lines(const std::string& path)
{
	std::vector<std::string> lines;
	std::istringstream in(testenv::ReadFile(path));
	std::string line;
	while (std::getline(in, line))
		lines.push_back(line);
	return lines;
}

int CountLines(const std::string& path, const std::string& text)
{
	int count = 0;
	for (const std::string& line : Lines(path))
		count += line == text;
	return count;
}

bool HasLineStarting(const std::string& path, const std::string& prefix, std::string* line)
{
	for (const std::string& l : Lines(path)) {
		if (l.compare(0, prefix.size(), prefix) == 0) {
			if (line)
				*line = l;
			return true;
		}
	}
	return false;
}


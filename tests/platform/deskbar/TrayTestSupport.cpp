/*
 * Ties the tests to the test tray program: registers it under its signature, finds its running
 * processes and searches the record file its views write.
 */
#include "TrayTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

#include "BMimeType.h"
#include "TestEnvironment.h"
#include "TestTrayView.h"
#include "entry_ref.h"

const char* const kReplicantProgram = TEST_TRAY_PROGRAM;

// A failed ASSERT only returns from this function; the calling test goes on.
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
	return testenv::TestProcesses(kReplicantProgram);
}

// Compares whole lines: "down 1" does not count "down 12".
int CountLines(const std::string& path, const std::string& text)
{
	int count = 0;
	for (const std::string& line : testenv::ReadLines(path))
		count += line == text;
	return count;
}

bool HasLineStarting(const std::string& path, const std::string& prefix, std::string* line)
{
	for (const std::string& l : testenv::ReadLines(path)) {
		if (l.compare(0, prefix.size(), prefix) == 0) {
			if (line)
				*line = l;
			return true;
		}
	}
	return false;
}


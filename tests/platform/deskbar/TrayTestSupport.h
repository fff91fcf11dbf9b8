// What the tray tests share: the test replicant program, the processes of
// its hosts, and the record file its views write.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

extern const char* const kReplicantProgram;

// Registers the test replicant program as the application of its signature.
void RegisterTestProgram();
// Processes of the test replicant program that belong to this test (its
// home folder is in their environment).
std::vector<pid_t> HostProcesses();

int CountLines(const std::string& path, const std::string& text);
bool HasLineStarting(const std::string& path, const std::string& prefix,
	std::string* line = nullptr);

// Running programs to their end from the tests of installations and
// packages.
#pragma once

#include <string>
#include <vector>

// Runs a program (searched on PATH) to its end with its output in a file,
// the extra variables added to (or replacing) this process's environment;
// its exit status, or -1.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr,
	const std::vector<std::string>& extraEnvironment = {});

bool Exists(const std::string& path);
bool HaveProgram(const char* name);
// The text's lines, empty ones left out.
std::vector<std::string> Lines(const std::string& text);

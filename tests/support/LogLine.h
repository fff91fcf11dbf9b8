// The last step of the stand-in programs of the tests: one line appended to
// their log file.
#pragma once

#include <string>

// Appends the line and a newline to the file at 'log' (made when missing)
// in one write; the program's exit code: 0 when all of it was written,
// else 1.
int AppendLogLine(const char* log, std::string line);

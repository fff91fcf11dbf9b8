// Helpers of the tracker tests: one application object for the process, a
// loop that runs until a condition holds (or a deadline passes), and polls
// for conditions outside the loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "BApplication.h"

namespace trackertest {

// The application of the test process (made on first use).
BApplication* App();
// Messages the application received (what-codes and copies), in order.
const std::vector<BMessage>& Received();
void ClearReceived();

// Runs the application's loop until condition() holds or timeoutMs passed;
// true when the condition held.
bool RunUntil(const std::function<bool()>& condition, int timeoutMs = 15000);

// Polls without the loop.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 15000);

// The folder of the test programs (beside this test) and the log helpers of
// the roster test program.
std::string TestProgramsFolder();
std::vector<std::string> LogItems(const std::string& log, const std::string& kind);

// Makes the roster's test program the application appSignature, logging to a
// file of the current test (its path goes to *log), and installs docType with
// that application preferred. Fails the test through assertions; callers wrap
// it in ASSERT_NO_FATAL_FAILURE.
void InstallViewer(const char* appSignature, const char* docType, std::string* log);

// Writes a file of the given content and type (through assertions, as above).
void WriteTypedFile(const std::string& path, const char* type, const std::string& content = "");

} // namespace trackertest

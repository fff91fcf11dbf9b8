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

} // namespace trackertest

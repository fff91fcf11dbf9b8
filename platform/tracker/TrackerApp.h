// The Tracker program: opens every path it is given (arguments, or the
// files of its launch) as TrackerOpener decides, shows query files in query
// windows and reports what it cannot open. It is single launch: a second
// "Tracker PATH" hands the path to the running one. It ends when it has
// nothing left on screen.
#pragma once

#include <string>
#include <vector>

#include "BApplication.h"
#include "TrackerOpener.h"

class QueryWindow;

class TrackerApp : public BApplication {
public:
	TrackerApp();

	void ArgvReceived(int32 argc, char** argv) override;
	void RefsReceived(BMessage* message) override;
	void ReadyToRun() override;
	void MessageReceived(BMessage* message) override;

	enum { kReportClosed = 'tRPC' };

	// True when a path given to this process could not be opened.
	bool OpenFailed() const { return fOpenFailed; }

private:
	void Open(const char* path, const char* workingFolder);
	status_t ShowQuery(const char* path);
	void Report(const std::string& text);
	void QuitWhenIdle();

	TrackerOpener fOpener;
	std::vector<QueryWindow*> fWindows;
	int32 fReports = 0;
	bool fReady = false;
	bool fOpenFailed = false;
};

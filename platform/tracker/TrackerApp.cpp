/*
 * Paths from arguments and from refs messages both end in Open(), where fOpener picks the action;
 * a query file comes back through the handler set in the constructor to ShowQuery(). fWindows and
 * fReports hold what is on screen, and closing messages shrink them. The handlers finish with
 * QuitWhenIdle(), which ends the program once both are empty and ReadyToRun() has run.
 */
#include "TrackerApp.h"

#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "BAlert.h"
#include "BInvoker.h"
#include "BMessage.h"
#include "BPath.h"
#include "Diagnostics.h"
#include "MessageBus.h"
#include "QueryWindow.h"
#include "entry_ref.h"

TrackerApp::TrackerApp()
	: BApplication(B_TRACKER_SIGNATURE)
{
	fOpener.SetQueryHandler([this](const char* path) { return ShowQuery(path); });
}

void TrackerApp::ArgvReceived(int32 argc, char** argv)
{
	// Stays null without a "cwd" in the message; TrackerOpener then resolves relative paths
	// against this process's own folder.
	const char* cwd = nullptr;
	BMessage* message = CurrentMessage();
	if (message)
		message->FindString("cwd", &cwd);
	// "--" ends the options; every argument after it is a path.
	bool pathsOnly = false;
	for (int32 i = 1; i < argc; i++) {
		if (!pathsOnly && strcmp(argv[i], "--") == 0) {
			pathsOnly = true;
			continue;
		}
		Open(argv[i], cwd);
	}
	QuitWhenIdle();
}

void TrackerApp::RefsReceived(BMessage* message)
{
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		BPath path(&ref);
		if (path.Path())
			Open(path.Path(), nullptr);
	}
	QuitWhenIdle();
}

void TrackerApp::ReadyToRun()
{
	// Until this is set QuitWhenIdle() does nothing, so a path handled earlier cannot end the
	// program during its start.
	fReady = true;
	QuitWhenIdle();
}

void TrackerApp::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case QueryWindow::kClosed: {
			const char* path = message->GetString("path", "");
			fWindows.erase(std::remove_if(fWindows.begin(), fWindows.end(),
				[path](QueryWindow* window) { return strcmp(window->QueryFile(), path) == 0; }),
				fWindows.end());
			QuitWhenIdle();
			break;
		}
		case kReportClosed:
			fReports--;
			QuitWhenIdle();
			break;
		default:
			BApplication::MessageReceived(message);
	}
}

void TrackerApp::Open(const char* path, const char* workingFolder)
{
	TrackerOpener::Result result = fOpener.Open(path, workingFolder);
	diagnostic("Tracker: %s -> action %d, %s\n", path, int(result.action),
		status_text(result.status));
	if (result.action == TrackerOpener::kNothing) {
		// Stays set for the rest of the run, so one failure among several paths still gives exit
		// status 1.
		fOpenFailed = true;
		fprintf(stderr, "Tracker: cannot open %s (%s)\n", path, result.report.c_str());
		Report(result.report);
	}
}

status_t TrackerApp::ShowQuery(const char* path)
{
	for (QueryWindow* window : fWindows) {
		if (strcmp(window->QueryFile(), path) == 0) {
			window->Activate();
			return B_OK;
		}
	}
	QueryWindow* window = new QueryWindow(path);
	status_t status = window->InitCheck();
	if (status != B_OK) {
		// Quit() needs the window locked and destroys it, which is why the status is read
		// beforehand.
		window->Lock();
		window->Quit();
		return status;
	}
	fWindows.push_back(window);
	window->Show();
	return B_OK;
}

void TrackerApp::Report(const std::string& text)
{
	diagnostic("Tracker: %s\n", text.c_str());
	// Nobody could close a box offscreen; there the error output is all.
	if (QGuiApplication::platformName() == QLatin1String("offscreen"))
		return;
	BAlert* alert = new BAlert("Tracker", text.c_str(), "OK", nullptr, nullptr,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	// Counted before the box is shown, so its kReportClosed message cannot arrive ahead of the
	// count.
	fReports++;
	alert->Go(new BInvoker(new BMessage(kReportClosed), be_app_messenger));
}

void TrackerApp::QuitWhenIdle()
{
	if (fReady && fWindows.empty() && fReports <= 0)
		PostMessage(B_QUIT_REQUESTED);
}

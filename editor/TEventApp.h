// The editor's application: settings, saved queries, the event type and
// its indexes, the missed-alarm check at start, one window per event file,
// and the requests the windows hand on.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "BApplication.h"
#include "BRect.h"

class BFile;
class BWindow;
class TEventWindow;
struct entry_ref;

// Sent to the application when the indexes of a first start are made.
enum { APP_INDEXES_READY = 'Idxd' };

class TEventApp : public BApplication {
public:
	TEventApp();
	~TEventApp() override;

	void ReadyToRun() override;
	void ArgvReceived(int32 argc, char** argv) override;
	void RefsReceived(BMessage* message) override;
	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void AboutRequested() override;

	TEventWindow* NewWindow(entry_ref* ref);
	TEventWindow* FindWindow(const entry_ref& ref);
	void CloseAInfoWindow();

	// For the windows and the tests.
	BFile* SettingsFile() const { return fSettingsFile; }
	BRect NextWindowFrame() const { return fWindowFrame; }
	bool IndexesPending() const { return fIndexesPending; }
	// Waits until the indexes of a first start are made.
	void WaitForIndexes();

private:
	void _StartUpCheck();
	// Opens the files, reporting those that cannot be read.
	void _OpenPaths(const std::vector<std::string>& paths);

	bool fWindowOpened;
	BRect fWindowFrame;
	BFile* fSettingsFile;
	BWindow* fInfoWindow;
	bool fIndexesPending;
	bool fCheckDone;
	std::thread fIndexThread;
	std::string fArgvFolder;
};

// The field of a command-line argument: 0 summary, 1 description, 2 group,
// -1 when it names none; *value is the text after its first blank.
int32 ArgumentField(const char* argument, const char** value);

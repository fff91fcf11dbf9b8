// The watcher program's application: hands the replicant to the tray and
// ends, or shows the watcher's own window when the tray refuses it, and tries
// the installation once more when it ends.
#pragma once

#include "BApplication.h"

class EventXWindow;
class Prefs;

class EventX_App : public BApplication {
public:
	EventX_App(int argc, char** argv);
	~EventX_App() override;

	void MessageReceived(BMessage* message) override;

	// Tray or own window.
	void BuildDeskApp();
	// The first installation; true when the replicant was added.
	bool LoadToDeskbar();

	EventXWindow* OwnWindow() const { return fWindow; }

private:
	EventXWindow* fWindow = nullptr;
	Prefs* fPrefs = nullptr;  // never set here; deleted when set
};

// The installation made when the application ends; true when the replicant
// was added.
bool LoadInDeskbar();

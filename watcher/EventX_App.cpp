#include "EventX_App.h"

#include "BAlert.h"
#include "BDeskbar.h"
#include "BMessage.h"
#include "BMessenger.h"
#include "DeskbarEventView.h"
#include "Diagnostics.h"
#include "Errors.h"
#include "EventXWindow.h"
#include "Prefs.h"

namespace {

// Adds the replicant unless the tray holds it. B_NAME_IN_USE means the tray
// holds it now (another watcher added it in the meantime).
status_t AddReplicant(BRect frame)
{
	BDeskbar deskbar;
	if (deskbar.HasItem(REPLICANT_NAME))
		return B_NAME_IN_USE;
	DeskbarEventView* view = new DeskbarEventView(frame);
	const status_t status = deskbar.AddItem(view);
	delete view;
	return status;
}

} // namespace

EventX_App::EventX_App(int argc, char** argv)
	:
	BApplication(WATCHER_SIGNATURE)
{
	BuildDeskApp();
}

EventX_App::~EventX_App()
{
	LoadInDeskbar();
	delete fPrefs;
}

void EventX_App::BuildDeskApp()
{
	if (LoadToDeskbar()) {
		PostMessage(B_QUIT_REQUESTED);
		return;
	}
	fWindow = new EventXWindow(BRect(55, 50, 400, 130), new BMessenger(this), nullptr);
}

bool EventX_App::LoadToDeskbar()
{
	const status_t status = AddReplicant(BRect(0, 0, 15, 14));
	if (status == B_OK)
		return true;
	if (status != B_NAME_IN_USE) {
		BAlert* alert = new BAlert(nullptr, status_text(status), "OK", nullptr, nullptr,
			B_WIDTH_AS_USUAL, B_INFO_ALERT);
		alert->Go(nullptr);
		return false;
	}
	BAlert* alert = new BAlert("oops", "oops is running", "OK", nullptr, nullptr,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	alert->Go();
	PostMessage(B_QUIT_REQUESTED);
	return false;
}

void EventX_App::MessageReceived(BMessage* message)
{
	diagnostic("EventX_App: message '%c%c%c%c'\n", char(message->what >> 24),
		char(message->what >> 16), char(message->what >> 8), char(message->what));
}

bool LoadInDeskbar()
{
	// At the end of the process an alert could not be seen: what goes wrong
	// here is only reported as a diagnostic.
	const status_t status = AddReplicant(BRect(0, 0, 14, 14));
	if (status == B_NAME_IN_USE) {
		diagnostic(" ERR: hat schon ein 'EventView\n");
		return false;
	}
	if (status != B_OK) {
		diagnostic("LoadInDeskbar: %s\n", status_text(status));
		return false;
	}
	return true;
}

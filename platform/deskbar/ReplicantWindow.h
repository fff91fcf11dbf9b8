// Private: the hidden window of a replicant host. It holds the item's view,
// pulses once per second and has the tray icon follow the view's drawing
// after every message it handles.
#pragma once

#include "BWindow.h"

class ReplicantHost;

class ReplicantWindow : public BWindow {
public:
	ReplicantWindow(BRect frame, const char* title, ReplicantHost* host);
	~ReplicantWindow() override;

	void DispatchMessage(BMessage* message, BHandler* handler) override;

	// Starts the looper while the window stays hidden.
	void StartHidden();

private:
	ReplicantHost* fHost;
};

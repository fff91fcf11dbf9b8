#include "ReplicantWindow.h"

#include "ReplicantHost.h"
#include "WindowBacking.h"

ReplicantWindow::ReplicantWindow(BRect frame, const char* title, ReplicantHost* host)
	:
	BWindow(frame, title, B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
		B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE | B_NOT_RESIZABLE
			| B_AVOID_FOCUS),
	fHost(host)
{
	SetPulseRate(1000000);
}

ReplicantWindow::~ReplicantWindow() {}

void ReplicantWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	BWindow::DispatchMessage(message, handler);
	if (fHost != nullptr)
		fHost->RefreshIcon();
}

void ReplicantWindow::StartHidden()
{
	// The item counts every pulse as one second, all day long: the timer
	// must not drift the way a coarse one may.
	if (Backing() != nullptr && Backing()->PulseTimer() != nullptr)
		Backing()->PulseTimer()->setTimerType(Qt::PreciseTimer);
	if (!IsRunning())
		Run();
	// The pulse timer runs only once the looper does.
	SetPulseRate(1000000);
}

// A private X display for a test: Xvfb on a free display number, optionally
// with trayer as its system tray, and the X tools the tests drive it with.
// While it runs, DISPLAY and QT_QPA_PLATFORM of this process point at it (so
// the programs it starts use it) and DBUS_SESSION_BUS_ADDRESS is unset (so
// the tray icon is an X one). Stop (or the destructor) ends both programs and
// restores the environment.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "Screenshot.h"

class XSession {
public:
	XSession();
	~XSession();

	// Empty when the programs are installed, else which one is missing.
	static std::string MissingPrograms(bool withTray);

	// Starts Xvfb (a screen of the given size, "WIDTHxHEIGHTxDEPTH") and,
	// with withTray, trayer; returns once the tray is ready. error tells
	// what failed.
	bool Start(bool withTray, std::string* error, const char* screen = "320x200x24");
	void Stop();
	// Ends the tray (the display stays); StartTray brings one up again.
	void StopTray();
	bool StartTray(std::string* error);

	// A StatusNotifierItem tray instead of trayer: a session bus of its
	// own (DBUS_SESSION_BUS_ADDRESS points at it while the session runs),
	// status-notifier-watcher and gtk-sni-tray-standalone as the host.
	static std::string MissingSniPrograms();
	bool StartSniTray(std::string* error);
	// Ends the host (the bus and the watcher stay); StartSniHost brings
	// one up again.
	void StopSniHost();
	bool StartSniHost(std::string* error);
	const std::string& BusAddress() const { return fBusAddress; }

	const std::string& Display() const { return fDisplay; }

	// Runs an X tool to its end; its exit status, or -1.
	int Run(const std::vector<std::string>& argv, std::string* output = nullptr);
	bool Capture(Screenshot* shot);
	// Writes the screen into a PNG file (kept as test output).
	bool SavePicture(const std::string& path);

	// Starts a program that keeps running (its output goes to the log of the
	// test root); -1 when it cannot be started.
	pid_t Launch(const std::vector<std::string>& argv);
	// Whether a launched program has ended (its exit status in *status).
	bool Ended(pid_t pid, int* status = nullptr);
	// Ends a launched program (SIGTERM, then SIGKILL after 5 s).
	void EndProgram(pid_t* pid);

private:
	void SaveVariable(const char* name);

	std::string fDisplay;
	pid_t fServer = -1;
	pid_t fTray = -1;
	pid_t fBus = -1;
	pid_t fWatcher = -1;
	std::string fBusAddress;
	std::vector<std::pair<std::string, std::pair<bool, std::string>>> fSaved;
};

// Waits, polling, until the condition holds or the time (in milliseconds)
// runs out; returns the condition's last value.
template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs = 15000);

bool WaitForImpl(bool (*check)(void*), void* data, int timeoutMs);

template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs)
{
	return WaitForImpl([](void* data) { return (*static_cast<Condition*>(data))(); },
		&condition, timeoutMs);
}

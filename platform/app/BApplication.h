// The application: the looper of the main thread, which is the GUI thread.
// The constructor makes the Qt application (from the process's own command
// line, so Qt sees its options) when none exists yet and sets be_app and
// be_app_messenger. Run() then delivers, in this order, ArgvReceived (when
// the program got arguments beyond its name), RefsReceived (when it was
// launched with files) and ReadyToRun, and runs the event loop until Quit().
//
// Files of a launch arrive in the environment variable BE_LAUNCH_REFS (see
// LaunchRefs.h); the constructor reads and removes it, so programs started
// from here do not inherit it.
//
// Windows: the interface kit's BWindow registers itself (BLooper's
// RegisterWindow) and stays in the list of CountWindows()/WindowAt() until
// it is deleted. The default QuitRequested asks every window, quits those
// that agree and answers true when all of them did.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "BLooper.h"
#include "BMessenger.h"
#include "SupportDefs.h"

class BWindow;
class PulseTimer;

class BApplication : public BLooper {
public:
	explicit BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	~BApplication() override;

	status_t InitCheck() const { return fInitStatus; }
	const char* Signature() const { return fSignature.c_str(); }

	// Hooks
	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();
	virtual void AppActivated(bool active);
	virtual void Pulse();
	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	bool QuitRequested() override;

	// Runs until Quit(); returns the thread that ran it.
	thread_id Run() override;
	// Ends Run() (at once when called before it). The application object
	// itself stays; main deletes it.
	void Quit() override;
	bool IsLaunching() const { return !fReadyToRunDone; }

	// Pulse: B_PULSE every rate microseconds (0 stops it).
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const { return fPulseRate; }

	// Windows registered by the interface kit, in the order they were made.
	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;
	int32 CountLoopers() const;
	BLooper* LooperAt(int32 index) const;

	// The arguments of this process (from /proc/self/cmdline, as Qt left
	// them after taking its own options).
	int32 Argc() const { return int32(fArgPointers.size()) - 1; }
	char** Argv() { return fArgPointers.data(); }

	// For the layer: the launch refs read at start (absolute paths).
	const std::vector<std::string>& LaunchPaths() const { return fLaunchPaths; }

private:
	friend class BLooper;
	void Init(const char* signature, status_t* error);
	void DeliverLaunchMessages();
	void QuitWindows();

	std::string fSignature;
	status_t fInitStatus = B_NO_INIT;
	std::vector<std::string> fRawArgs;
	std::vector<char*> fQtArgv;
	std::vector<std::string> fArgs;
	std::vector<char*> fArgPointers;
	std::vector<std::string> fLaunchPaths;
	PulseTimer* fPulseTimer = nullptr;
	bigtime_t fPulseRate = 0;
	void* fOwnedQtApp = nullptr;
	int fQtArgc = 0;
	std::atomic<bool> fQuitCalled{false};
	bool fInRun = false;
	bool fReadyToRunDone = false;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;

// The launch flags of this program (B_SINGLE_LAUNCH, B_MULTIPLE_LAUNCH,
// B_EXCLUSIVE_LAUNCH, optionally | B_BACKGROUND_APP | B_ARGV_ONLY) as its
// resources declare them; B_MULTIPLE_LAUNCH unless declared. A program
// declares them once, at file scope: B_DECLARE_APP_FLAGS(B_SINGLE_LAUNCH);
uint32 app_launch_flags();
bool set_app_launch_flags(uint32 flags);
#define B_DECLARE_APP_FLAGS(flags) \
	[[maybe_unused]] static const bool be_app_flags_declared_ = set_app_launch_flags(flags)

// Layer extension: functions run at the start of the first application's
// constructor, in the order added, before anything else of it. Kits above
// the application kit hook themselves in here (the tray kit makes a
// program started to hold a tray item that item's host; it does not return
// then). Add them from a static initializer.
using app_start_hook = void (*)();
bool add_app_start_hook(app_start_hook hook);

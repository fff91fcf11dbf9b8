#include "BApplication.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "BootScriptAutostart.h"
#include "Diagnostics.h"
#include "LaunchRefs.h"
#include "MessageBus.h"
#include "QtPlatformChoice.h"
#include "entry_ref.h"

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace {

uint32 sLaunchFlags = B_MULTIPLE_LAUNCH;

std::vector<std::string> read_command_line()
{
	std::vector<std::string> args;
	std::ifstream in("/proc/self/cmdline", std::ios::binary);
	std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	size_t start = 0;
	while (start < all.size()) {
		size_t end = all.find('\0', start);
		if (end == std::string::npos)
			end = all.size();
		args.push_back(all.substr(start, end - start));
		start = end + 1;
	}
	if (args.empty())
		args.push_back("agendo");
	return args;
}

bool valid_app_signature(const char* signature)
{
	return signature != nullptr && strncasecmp(signature, "application/", 12) == 0
		&& signature[12] != '\0' && strlen(signature) < B_MIME_TYPE_LENGTH;
}

} // namespace

uint32 app_launch_flags()
{
	return sLaunchFlags;
}

namespace {

// Never destroyed: hooks are added from static initializers of any order.
std::vector<app_start_hook>& start_hooks()
{
	static auto* hooks = new std::vector<app_start_hook>;
	return *hooks;
}

} // namespace

bool add_app_start_hook(app_start_hook hook)
{
	if (hook)
		start_hooks().push_back(hook);
	return hook != nullptr;
}

bool set_app_launch_flags(uint32 flags)
{
	sLaunchFlags = flags;
	return true;
}

// Sends B_PULSE to the application on a timer of the GUI thread.
class PulseTimer : public QTimer {
public:
	explicit PulseTimer(BApplication* app) : fApp(app)
	{
		connect(this, &QTimer::timeout, [this] {
			// A pulse that falls in a dispatch (a modal wait) is skipped,
			// so the application is not re-entered.
			if (fApp->IsRunning() && !fApp->IsDispatching())
				fApp->DispatchNow(BMessage(B_PULSE), 0, nullptr);
		});
	}

private:
	BApplication* fApp;
};

// Construction

BApplication::BApplication(const char* signature) : BLooper(signature)
{
	Init(signature, nullptr);
}

BApplication::BApplication(const char* signature, status_t* error) : BLooper(signature)
{
	Init(signature, error);
}

void BApplication::Init(const char* signature, status_t* error)
{
	auto fail = [&](status_t status) {
		fInitStatus = status;
		if (error)
			*error = status;
		diagnostic("BApplication %s: %s", signature ? signature : "(none)", status_text(status));
	};
	// The hooks of the kits above (a program started to hold a tray item
	// becomes the item's host there and does not return to its own main).
	if (be_app == nullptr)
		for (app_start_hook hook : start_hooks())
			hook();
	if (be_app != nullptr) {
		fail(B_NOT_ALLOWED);
		return;
	}
	if (!valid_app_signature(signature)) {
		fail(B_BAD_VALUE);
		return;
	}
	fSignature = signature;

	// The arguments: Qt takes its own options (-platform, ...) out of the
	// list it is given; the rest are the program's.
	fRawArgs = read_command_line();
	for (std::string& arg : fRawArgs)
		fQtArgv.push_back(arg.data());
	fQtArgv.push_back(nullptr);
	fQtArgc = int(fRawArgs.size());
	if (QCoreApplication::instance() == nullptr) {
		qt_platform::choose();
		fOwnedQtApp = new QApplication(fQtArgc, fQtArgv.data());
	}
	// Only Quit() ends Run(), not the closing of the last window.
	QGuiApplication::setQuitOnLastWindowClosed(false);
	for (int i = 0; i < fQtArgc && fQtArgv[size_t(i)] != nullptr; i++)
		fArgs.emplace_back(fQtArgv[size_t(i)]);
	for (std::string& arg : fArgs)
		fArgPointers.push_back(arg.data());
	fArgPointers.push_back(nullptr);

	// The files of the launch; not handed on to programs started from here.
	if (const char* refs = getenv(B_LAUNCH_REFS_VARIABLE)) {
		fLaunchPaths = decode_launch_refs(refs);
		unsetenv(B_LAUNCH_REFS_VARIABLE);
	}

	be_app = this;
	be_app_messenger = BMessenger(nullptr, this);

	status_t busStatus = message_bus_register(fSignature.c_str(), app_launch_flags());
	if (busStatus != B_OK) {
		fail(busStatus);
		return;
	}
	fInitStatus = B_OK;
	if (error)
		*error = B_OK;
	// The login entry that runs the user boot script (cheap when present).
	install_boot_script_autostart();
}

BApplication::~BApplication()
{
	// (An application object that was refused leaves the real one's windows.)
	if (be_app == this)
		QuitWindows();
	delete fPulseTimer;
	fPulseTimer = nullptr;
	if (be_app == this) {
		message_bus_unregister();
		be_app = nullptr;
		be_app_messenger = BMessenger();
	}
	delete static_cast<QApplication*>(fOwnedQtApp);
	fOwnedQtApp = nullptr;
}

// Running

thread_id BApplication::Run()
{
	if (fInRun || be_app != this)
		return B_NOT_ALLOWED;
	fInRun = true;
	if (!fRunning)
		LoopStarted();
	DeliverLaunchMessages();
	fReadyToRunDone = true;
	FlushHeld();
	if (!fQuitCalled)
		QCoreApplication::exec();
	fQuitCalled = false;
	fInRun = false;
	return Thread();
}

void BApplication::DeliverLaunchMessages()
{
	if (Argc() > 1 && !fQuitCalled) {
		BMessage argv(B_ARGV_RECEIVED);
		argv.AddInt32("argc", Argc());
		for (int32 i = 0; i < Argc(); i++)
			argv.AddString("argv", fArgs[size_t(i)].c_str());
		char cwd[B_PATH_NAME_LENGTH];
		if (getcwd(cwd, sizeof(cwd)) != nullptr)
			argv.AddString("cwd", cwd);
		DispatchNow(argv, 0, nullptr);
	}
	if (!fLaunchPaths.empty() && !fQuitCalled) {
		BMessage refs(B_REFS_RECEIVED);
		for (const std::string& path : fLaunchPaths) {
			entry_ref ref;
			if (get_ref_for_path(path.c_str(), &ref) == B_OK)
				refs.AddRef("refs", &ref);
		}
		if (!refs.IsEmpty())
			DispatchNow(refs, 0, nullptr);
	}
	if (!fQuitCalled)
		DispatchNow(BMessage(B_READY_TO_RUN), 0, nullptr);
}

void BApplication::Quit()
{
	if (!OnGuiThread()) {
		// Finished on the GUI thread, which calls Quit() again; the flag
		// already ends a modal wait there.
		fQuitCalled = true;
		BLooper::Quit();
		return;
	}
	fQuitCalled = true;
	if (fInRun)
		QCoreApplication::exit(0);
}

// Dispatching

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message == nullptr)
		return;
	if (handler != nullptr && handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
		case B_ARGV_RECEIVED: {
			std::vector<char*> argv;
			const char* arg;
			for (int32 i = 0; message->FindString("argv", i, &arg) == B_OK; i++)
				argv.push_back(const_cast<char*>(arg));
			int32 argc = int32(argv.size());
			argv.push_back(nullptr);
			if (argc > 0)
				ArgvReceived(argc, argv.data());
			return;
		}
		case B_REFS_RECEIVED:
			RefsReceived(message);
			return;
		case B_READY_TO_RUN:
			ReadyToRun();
			return;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			return;
		case B_PULSE:
			Pulse();
			return;
		case B_APP_ACTIVATED: {
			bool active = true;
			message->FindBool("active", &active);
			AppActivated(active);
			return;
		}
		default:
			BLooper::DispatchMessage(message, this);
			return;
	}
}

void BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BApplication::ReadyToRun()
{
}

void BApplication::ArgvReceived(int32 argc, char** argv)
{
}

void BApplication::RefsReceived(BMessage* message)
{
}

void BApplication::AboutRequested()
{
}

void BApplication::AppActivated(bool active)
{
}

void BApplication::Pulse()
{
}

bool BApplication::QuitRequested()
{
	// Every window is asked in turn; one that refuses stops the quit.
	std::vector<int32> tokens;
	for (BLooper* looper : Snapshot()) {
		if (looper->AsWindow() != nullptr)
			tokens.push_back(looper->LooperToken());
	}
	for (int32 token : tokens) {
		BLooper* window = nullptr;
		if (LockLooperOfToken(token, B_INFINITE_TIMEOUT, &window) != B_OK)
			continue;
		if (window->QuitRequested()) {
			window->Quit();
			if (FromLooperToken(token) == window)
				window->Unlock();
		} else {
			window->Unlock();
			return false;
		}
	}
	return true;
}

void BApplication::QuitWindows()
{
	for (BLooper* looper : Snapshot()) {
		if (looper->AsWindow() == nullptr)
			continue;
		int32 token = looper->LooperToken();
		BLooper* window = nullptr;
		if (LockLooperOfToken(token, B_INFINITE_TIMEOUT, &window) != B_OK)
			continue;
		window->Quit();
		if (FromLooperToken(token) == window)
			window->Unlock();
	}
}

// Pulse

void BApplication::SetPulseRate(bigtime_t rate)
{
	fPulseRate = rate > 0 ? rate : 0;
	if (fPulseRate == 0) {
		if (fPulseTimer)
			fPulseTimer->stop();
		return;
	}
	if (fPulseTimer == nullptr)
		fPulseTimer = new PulseTimer(this);
	fPulseTimer->start(int(std::max<bigtime_t>(1, (fPulseRate + 999) / 1000)));
}

// Windows and loopers

int32 BApplication::CountWindows() const
{
	int32 count = 0;
	for (BLooper* looper : Snapshot()) {
		if (looper->AsWindow() != nullptr)
			count++;
	}
	return count;
}

BWindow* BApplication::WindowAt(int32 index) const
{
	if (index < 0)
		return nullptr;
	for (BLooper* looper : Snapshot()) {
		if (looper->AsWindow() != nullptr && index-- == 0)
			return looper->AsWindow();
	}
	return nullptr;
}

int32 BApplication::CountLoopers() const
{
	return int32(Snapshot().size());
}

BLooper* BApplication::LooperAt(int32 index) const
{
	std::vector<BLooper*> loopers = Snapshot();
	if (index < 0 || size_t(index) >= loopers.size())
		return nullptr;
	return loopers[size_t(index)];
}

#include "ReplicantHost.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

#include <QCursor>
#include <QImage>
#include <QSocketNotifier>

#include "BArchivable.h"
#include "BMessage.h"
#include "BPopUpMenu.h"
#include "BView.h"
#include "BusSocket.h"
#include "Diagnostics.h"
#include "MessageBus.h"
#include "ReplicantProtocol.h"
#include "ReplicantWindow.h"
#include "SystemTrayProbe.h"
#include "TrayIcon.h"
#include "TrayMenu.h"
#include "ViewBacking.h"

namespace {

ReplicantHost* sCurrent = nullptr;
int sStatusFd = -1;

void report(uint32 tag, int32 value)
{
	if (sStatusFd < 0)
		return;
	replicant::Record record = {tag, value};
	const char* data = reinterpret_cast<const char*>(&record);
	size_t done = 0;
	while (done < sizeof(record)) {
		ssize_t n = write(sStatusFd, data + done, sizeof(record) - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		done += size_t(n);
	}
}

void finish_report(status_t status)
{
	report(replicant::kRecordStatus, status);
	if (sStatusFd >= 0)
		close(sStatusFd);
	sStatusFd = -1;
}

// A termination signal becomes a quit request: the item is removed in
// order and its view's destructor runs.
int sTerminationPipe[2] = {-1, -1};

void on_termination_signal(int)
{
	int saved = errno;
	char byte = 1;
	ssize_t ignored = write(sTerminationPipe[1], &byte, 1);
	(void)ignored;
	errno = saved;
}

[[noreturn]] void fail(status_t status, const char* what)
{
	diagnostic("replicant host: %s: %s", what, status_text(status));
	finish_report(status);
	exit(1);
}

// Without a display Qt cannot start at all; that means no tray either.
bool display_possible()
{
	const char* platform = getenv("QT_QPA_PLATFORM");
	bool x11 = platform == nullptr || platform[0] == '\0' || strncmp(platform, "xcb", 3) == 0;
	if (!x11)
		return true;
	const char* wayland = getenv("WAYLAND_DISPLAY");
	if ((platform == nullptr || platform[0] == '\0') && wayland != nullptr && wayland[0] != '\0')
		return true;
	return system_tray_probe::x11_display_reachable();
}

// Takes the lock file of an item in the bus folder; kept open (and locked)
// until the process ends, never inherited by the programs the host starts.
bool claim_item(const std::string& signature)
{
	std::string folder = bus::BusFolder();
	if (folder.empty())
		return true;
	std::string path = folder + "/" + bus::SocketBaseName(signature.c_str()) + ".item";
	int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (fd < 0)
		return true;  // no claim possible: the bus check still applies
	while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
		if (errno != EINTR) {
			close(fd);
			return false;
		}
	}
	return true;
}

} // namespace

namespace {

// The tray kit hooks itself into the start of every application: a program
// started to hold a tray item becomes its host there.
[[maybe_unused]] const bool kStartHooked = add_app_start_hook([] {
	if (ReplicantHost::Requested())
		ReplicantHost::RunFromEnvironment();
});

} // namespace

bool ReplicantHost::Requested()
{
	const char* path = getenv(replicant::kHostVariable);
	return path != nullptr && path[0] != '\0';
}

void ReplicantHost::RunFromEnvironment()
{
	std::string archivePath = getenv(replicant::kHostVariable);
	const char* fdText = getenv(replicant::kStatusVariable);
	if (fdText != nullptr) {
		char* end = nullptr;
		long fd = strtol(fdText, &end, 10);
		if (end != fdText && *end == '\0' && fd > 2 && fd < 65536 && fcntl(int(fd), F_GETFD) >= 0) {
			sStatusFd = int(fd);
			fcntl(sStatusFd, F_SETFD, FD_CLOEXEC);
		}
	}
	// What this process starts is an ordinary program again.
	unsetenv(replicant::kHostVariable);
	unsetenv(replicant::kStatusVariable);

	// The host lives apart from the process that asked for it.
	pid_t pid = fork();
	if (pid < 0)
		fail(status_from_errno(errno), "cannot fork");
	if (pid > 0)
		_exit(0);
	setsid();
	// Nothing of the caller's terminal or pipes may end or block the host.
	signal(SIGPIPE, SIG_IGN);
	int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
	if (null >= 0) {
		dup2(null, STDIN_FILENO);
		close(null);
	}
	report(replicant::kRecordPid, int32(getpid()));

	// Only the archive file AddItem left in its private folder is read, and
	// only that file is removed, once it proved to be an archive of an item.
	std::string busFolder = bus::BusFolder();
	std::string flat;
	status_t status = replicant::ReadArchiveFile(busFolder, archivePath, &flat);
	if (status != B_OK)
		fail(status, "cannot read the archive");
	BMessage archive;
	std::string itemName;
	status = replicant::CheckArchive(flat, &archive, &itemName);
	if (status != B_OK)
		fail(status, "the archive is not one of a tray item");
	replicant::RemoveArchiveFile(busFolder, archivePath);
	std::string signature = replicant::HostSignature(itemName.c_str());
	// One host per item name: the claim holds for this process's life, so a
	// second host started at the same moment is refused with B_NAME_IN_USE
	// instead of handing over to (or competing with) the first.
	if (!claim_item(signature))
		fail(B_NAME_IN_USE, "the item is being shown by another host");
	if (message_bus_is_running(signature.c_str()))
		fail(B_NAME_IN_USE, "the item is already shown");
	if (!display_possible())
		fail(B_NO_TRAY, "no display");

	// The program's executable stays registered under its own signature.
	message_bus_record_executable(false);
	ReplicantHost* host = new ReplicantHost(signature.c_str(), itemName);
	if (host->InitCheck() != B_OK)
		fail(host->InitCheck(), "cannot start the application");
	// Before the caller hears of the item, so that it can end the host.
	host->WatchTermination();
	status = host->Install(&archive);
	if (status != B_OK) {
		delete host;
		fail(status, "cannot install the item");
	}
	finish_report(B_OK);

	host->Run();
	delete host;
	exit(0);
}

void ReplicantHost::WatchTermination()
{
	if (pipe2(sTerminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
		return;
	fTermination = new QSocketNotifier(sTerminationPipe[0], QSocketNotifier::Read);
	QObject::connect(fTermination, &QSocketNotifier::activated, [this]() {
		char buffer[16];
		while (read(sTerminationPipe[0], buffer, sizeof(buffer)) > 0) {
		}
		PostMessage(B_QUIT_REQUESTED);
	});
	struct sigaction action;
	memset(&action, 0, sizeof(action));
	action.sa_handler = on_termination_signal;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART;
	sigaction(SIGTERM, &action, nullptr);
	sigaction(SIGHUP, &action, nullptr);
	sigaction(SIGINT, &action, nullptr);
}

ReplicantHost* ReplicantHost::Current()
{
	return sCurrent;
}

ReplicantHost::ReplicantHost(const char* signature, const std::string& itemName)
	:
	BApplication(signature),
	fItemName(itemName)
{
	sCurrent = this;
}

ReplicantHost::~ReplicantHost()
{
	delete fTermination;
	RemoveItemNow();
	if (sCurrent == this)
		sCurrent = nullptr;
}

status_t ReplicantHost::Install(BMessage* archive)
{
	if (!TrayIcon::Available())
		return B_NO_TRAY;

	errno = 0;
	BArchivable* object = instantiate_object(archive);
	if (object == nullptr) {
		diagnostic("replicant host: the archive of '%s' was refused", fItemName.c_str());
		return B_MISMATCHED_VALUES;
	}
	BView* view = dynamic_cast<BView*>(object);
	if (view == nullptr) {
		delete object;
		return B_BAD_TYPE;
	}
	if (view->Name() == nullptr || fItemName != view->Name()) {
		delete view;
		return B_BAD_VALUE;
	}

	fView = view;
	BRect bounds = view->Bounds();
	view->MoveTo(0, 0);
	fWindow = new ReplicantWindow(BRect(0, 0, bounds.Width(), bounds.Height()),
		fItemName.c_str(), this);
	fWindow->AddChild(view);
	static_cast<ReplicantWindow*>(fWindow)->StartHidden();

	fIcon = new TrayIcon(this);
	fIcon->SetToolTip(fItemName.c_str());
	RefreshIcon();
	if (fIcon->ExportsMenu())
		CaptureMenu();
	fIcon->Show();
	return B_OK;
}

bool ReplicantHost::Holds(const char* name) const
{
	return name != nullptr && !fRemoving && fView != nullptr && fItemName == name;
}

status_t ReplicantHost::RemoveItemSoon()
{
	if (fRemoving || fView == nullptr)
		return B_NAME_NOT_FOUND;
	fRemoving = true;
	PostMessage(replicant::kRemoveItem);
	return B_OK;
}

void ReplicantHost::RemoveItemNow()
{
	fRemoving = true;
	if (fIcon != nullptr) {
		fIcon->Hide();
		delete fIcon;
		fIcon = nullptr;
	}
	delete fMenu;
	fMenu = nullptr;
	if (fWindow != nullptr) {
		BWindow* window = fWindow;
		fWindow = nullptr;
		if (fView != nullptr) {
			BView* view = fView;
			fView = nullptr;
			window->Lock();
			view->RemoveSelf();
			delete view;
			window->Unlock();
		}
		window->Lock();
		window->Quit();
	} else if (fView != nullptr) {
		delete fView;
		fView = nullptr;
	}
}

void ReplicantHost::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case replicant::kRemoveItem:
			RemoveItemNow();
			Quit();
			break;
		default:
			// What other programs send to the item reaches its view.
			if (fView != nullptr && fWindow != nullptr && !fRemoving) {
				fWindow->PostMessage(message, fView);
				break;
			}
			BApplication::MessageReceived(message);
	}
}

bool ReplicantHost::QuitRequested()
{
	RemoveItemNow();
	return BApplication::QuitRequested();
}

void ReplicantHost::Clicked(uint32 buttons, float screenX, float screenY)
{
	PressView(buttons, screenX, screenY);
	RefreshIcon();
}

void ReplicantHost::PressView(uint32 buttons, float screenX, float screenY)
{
	if (fView == nullptr || fWindow == nullptr || fRemoving)
		return;
	BRect bounds = fView->Bounds();
	// The point of the view under the pointer, from the icon's place.
	float x = 0, y = 0;
	QRect geometry = fIcon != nullptr ? fIcon->Geometry() : QRect();
	if (geometry.width() > 0 && geometry.height() > 0) {
		x = (screenX - geometry.x()) * (bounds.Width() + 1) / geometry.width();
		y = (screenY - geometry.y()) * (bounds.Height() + 1) / geometry.height();
	}
	x = std::min(std::max(x, 0.0f), bounds.Width());
	y = std::min(std::max(y, 0.0f), bounds.Height());
	BPoint where(bounds.left + x, bounds.top + y);

	if (!fWindow->Lock())
		return;
	// The hidden window sits where the view's point meets the pointer, so
	// ConvertToScreen of the view gives the pointer's place.
	BPoint offset = fView->ConvertToScreen(where) - fWindow->Frame().LeftTop();
	fWindow->MoveTo(screenX - offset.x, screenY - offset.y);
	input_events::note_pointer(QPointF(screenX, screenY), buttons);
	fView->MouseDown(where);
	input_events::note_pointer(QPointF(screenX, screenY), 0);
	if (fView != nullptr && fWindow != nullptr)
		fView->MouseUp(where);
	fWindow->Unlock();
}

void ReplicantHost::CaptureMenu()
{
	if (fIcon == nullptr || fView == nullptr)
		return;
	TrayMenu menu;
	set_popup_menu_redirect([&menu](BPopUpMenu* popUp, BPoint) -> BMenuItem* {
		menu.Capture(popUp);
		return nullptr;
	});
	QPoint pointer = QCursor::pos();
	PressView(B_SECONDARY_MOUSE_BUTTON, float(pointer.x()), float(pointer.y()));
	set_popup_menu_redirect(nullptr);
	if (fMenu == nullptr)
		fMenu = new TrayMenu();
	*fMenu = menu;
	fIcon->SetMenu(menu);
}

void ReplicantHost::ChooseMenuItem(int32 id)
{
	if (fMenu == nullptr || fView == nullptr)
		return;
	// The view opens its menu again, and the item the host named is chosen
	// in it, as if the user had chosen it there.
	TrayMenu chosenFrom = *fMenu;
	set_popup_menu_redirect([&chosenFrom, id](BPopUpMenu* popUp, BPoint) {
		return chosenFrom.ItemFor(id, popUp);
	});
	QPoint pointer = QCursor::pos();
	PressView(B_SECONDARY_MOUSE_BUTTON, float(pointer.x()), float(pointer.y()));
	set_popup_menu_redirect(nullptr);
	RefreshIcon();
	CaptureMenu();
}

void ReplicantHost::RefreshIcon()
{
	if (fIcon == nullptr || fView == nullptr || fView->Backing() == nullptr)
		return;
	QImage picture = ViewBacking::Grab(fView->Backing()->Widget());
	if (!picture.isNull())
		fIcon->SetPicture(picture);
	const char* tip = fView->ToolTipText();
	fIcon->SetToolTip(tip != nullptr ? tip : fItemName.c_str());
}

// The replicant host: the application a program becomes when BDeskbar starts
// it to hold a tray item. It makes the view from its archive, keeps it in a
// hidden window that pulses once per second and shows it as a system-tray
// icon that follows the view's drawing. be_app is this application, so the
// windows the view opens are its windows.
#pragma once

#include <string>

#include "BApplication.h"
#include "SupportDefs.h"

class BMessage;
class BView;
class QSocketNotifier;
class BWindow;
class TrayIcon;
class TrayMenu;

class ReplicantHost : public BApplication {
public:
	~ReplicantHost() override;

	// True when this process was started as a host. A start hook of the
	// application (add_app_start_hook) asks and then calls
	// RunFromEnvironment, which never returns to the program's own main.
	static bool Requested();
	[[noreturn]] static void RunFromEnvironment();

	// The host of this process, or null.
	static ReplicantHost* Current();

	const std::string& ItemName() const { return fItemName; }
	// True while the host holds the item of that name.
	bool Holds(const char* name) const;
	// Removes the item once the current message is handled.
	status_t RemoveItemSoon();

	// Messages other programs send to the host go on to the item's view.
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	// For the tray icon.
	BView* View() const { return fView; }
	BWindow* ItemWindow() const { return fWindow; }
	// A click on the icon: buttons as GetMouse reports them, the pointer
	// in screen coordinates.
	void Clicked(uint32 buttons, float screenX, float screenY);
	// Renders the view and hands the picture to the icon when it changed.
	void RefreshIcon();
	// For a tray that shows the menu itself: the view's pop-up menu, taken
	// from a secondary click that opens nothing, goes to the icon; a choice
	// made there reaches the view as from BPopUpMenu::Go.
	void CaptureMenu();
	void ChooseMenuItem(int32 id);

private:
	ReplicantHost(const char* signature, const std::string& itemName);
	status_t Install(BMessage* archive);
	// SIGTERM, SIGHUP and SIGINT end the host in order.
	void WatchTermination();
	void RemoveItemNow();
	// Runs the view's MouseDown and MouseUp for a click at the pointer.
	void PressView(uint32 buttons, float screenX, float screenY);

	std::string fItemName;
	BView* fView = nullptr;
	BWindow* fWindow = nullptr;
	TrayIcon* fIcon = nullptr;
	TrayMenu* fMenu = nullptr;
	QSocketNotifier* fTermination = nullptr;
	bool fRemoving = false;
};

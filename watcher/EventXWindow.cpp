/*
 * Puts the menu view and a Quit button on one background view and forwards quit and language
 * messages to the owner. The constructor first loads the remembered language, then the
 * preferences, and shows the window last. On closing, QuitRequested informs the owner and asks the
 * application to quit; the destructor then stores the frame and frees what the window owns.
 */
#include "EventXWindow.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "BAlert.h"
#include "BApplication.h"
#include "BButton.h"
#include "BMessage.h"
#include "BMessenger.h"
#include "BView.h"
#include "Diagnostics.h"
#include "EventLView.h"
#include "LabelTable.h"
#include "LxLangMenu.h"
#include "Prefs.h"

namespace {

const float kWidth = 345;
const float kHeight = 80;

void InfoAlert(const char* text)
{
	// Go with a null invoker returns at once, so the window's thread is not held up; the alert
	// deletes itself when it is closed.
	BAlert* alert = new BAlert("Info", text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_INFO_ALERT);
	alert->Go(nullptr);
}

} // namespace

EventXWindow::EventXWindow(BRect frame, BMessenger* owner, Prefs* prefs)
	:
	BWindow(frame, "Event-DaemonWin", B_DOCUMENT_WINDOW, B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
	fOwner(owner),
	fPrefs(prefs),
	fBackground(nullptr),
	fQuitButton(nullptr),
	fLanguages(nullptr),
	fMenuView(nullptr)
{
	SetSizeLimits(kWidth, 600, kHeight, 215);

	// Built only to load the remembered dictionary into the label store.
	fLanguages = new LxLangMenu("Language", "Agendo");
	fLanguages->MirrorThisList(eLabel);
	if (strlen(fLanguages->SelectedPath()) > 6)
		fLanguages->LoadLangFile(fLanguages->SelectedPath());

	if (fPrefs == nullptr)
		fPrefs = new Prefs();

	ResizeTo(kWidth, kHeight);
	// Only the position is restored, by default 100, 100; the size starts at 345 by 80 whatever
	// was stored.
	MoveTo(fPrefs->fOwnFrame.LeftTop());

	BRect bounds = Bounds();
	BRect backFrame = bounds;
	backFrame.OffsetBy(1, 1);
	fBackground = new BView(backFrame, "bview", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	fBackground->SetViewColor(216, 216, 216);
	fBackground->SetFontSize(11);
	AddChild(fBackground);

	fMenuView = new EventLView(
		BRect(bounds.left + 10, bounds.top + 4, bounds.left + 30, bounds.top + 24), "inWin");
	fBackground->AddChild(fMenuView);

	fQuitButton = new BButton(
		BRect(bounds.right - 80, bounds.top + 4, bounds.right - 10, bounds.top + 18), "quit",
		"Quit", new BMessage(MSG_OWN_WINDOW_QUIT), B_FOLLOW_TOP | B_FOLLOW_RIGHT);
	fQuitButton->SetFontSize(11);
	fBackground->AddChild(fQuitButton);

	Show();
	// Show has started the window's thread, so from here on the views may be touched only under
	// the lock.
	if (Lock()) {
		UpdateViewData(nullptr);
		Unlock();
	}
}

EventXWindow::~EventXWindow()
{
	if (fPrefs != nullptr) {
		// Must run before the delete, because ~Prefs only closes the file.
		fPrefs->fOwnFrame = Frame();
		fPrefs->PutRect(PREFS_OWN_FRAME, &fPrefs->fOwnFrame);
		delete fPrefs;
		fPrefs = nullptr;
	}
	be_app_messenger.SendMessage(MSG_OWN_WINDOW_GONE);
	delete fLanguages;
	delete fOwner;
}

void EventXWindow::UpdateViewData(BMessage* message)
{
	if (message == nullptr && fBackground != nullptr)
		fBackground->Invalidate();
}

void EventXWindow::FrameResized(float width, float height)
{
	if (fBackground != nullptr)
		fBackground->Invalidate();
}

void EventXWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case MSG_OWN_WINDOW_QUIT:
			// Posted, not called: the close runs after this message is done, so the owner gets the
			// quit message before MSG_OWN_WINDOW_GONE. MSG_REMOVE has the same code and takes this
			// path too.
			PostMessage(B_QUIT_REQUESTED);
			if (fOwner != nullptr)
				fOwner->SendMessage(message);
			break;
		case MSG_ABOUT:
			InfoAlert("Vigilbar\n\nthe event watcher of Agendo");
			break;
		case MSG_INCOMING:
			InfoAlert("RFID\n..incoming Message");
			break;
		case MSG_LANGUAGE:
			if (fOwner != nullptr)
				fOwner->SendMessage(message);
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

bool EventXWindow::QuitRequested()
{
	if (fOwner != nullptr)
		fOwner->SendMessage(MSG_OWN_WINDOW_GONE);
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	return true;
}

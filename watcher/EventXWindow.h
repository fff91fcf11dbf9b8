// The watcher's own window, shown when the tray refuses the replicant: the
// watcher's menu view and a Quit button. Closing it ends the program, whose
// exit tries the installation once more.
#pragma once

#include "BWindow.h"

class BButton;
class BMessenger;
class BView;
class EventLView;
class LxLangMenu;
class Prefs;

enum {
	MSG_OWN_WINDOW_QUIT = 'Evqt',
	MSG_OWN_WINDOW_GONE = 'Ervq'
};

class EventXWindow : public BWindow {
public:
	// owner (owned) receives the forwarded messages; prefs (owned) is made
	// when null.
	EventXWindow(BRect frame, BMessenger* owner, Prefs* prefs = nullptr);
	~EventXWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void FrameResized(float width, float height) override;
	virtual void UpdateViewData(BMessage* message);

	Prefs* Preferences() const { return fPrefs; }
	EventLView* MenuView() const { return fMenuView; }

private:
	BMessenger* fOwner;
	Prefs* fPrefs;
	BView* fBackground;
	BButton* fQuitButton;
	LxLangMenu* fLanguages;
	EventLView* fMenuView;
};

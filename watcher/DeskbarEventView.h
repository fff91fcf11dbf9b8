// The tray replicant: shows how many alarms are still due today (red when
// alarms were missed), opens each event when its alarm second comes, rescans
// the events every 150 pulses, at midnight and on request, and offers the
// watcher's menu. The instance made from its archive lives in the tray host.
#pragma once

#include "BList.h"
#include "EventLView.h"
#include "PulseClock.h"

class BBitmap;
class BWindow;
class Datum;
class Prefs;

#define WATCHER_SIGNATURE "application/x-vnd.Vigilo"

class DeskbarEventView : public EventLView {
public:
	// The view handed to the tray (no menus, no pulse).
	explicit DeskbarEventView(BRect frame);
	// The replicant, with its menus and a first alarm scan.
	explicit DeskbarEventView(BMessage* archive);
	~DeskbarEventView() override;

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* into, bool deep = true) const override;

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void Pulse() override;

	void AddIcon();
	// Closes the next-events window (remembering its frame) and the about
	// window, as the flags say, when this view opened them.
	void CloseToolWindows(bool closeNext, bool closeAbout);
	void LanguageChanged();
	void WorkspaceSett(int32 workspace);
	void StartViaBootscript(BMessage* message);
	void Remove();

	// For the tests and the benchmark.
	const BList* AlarmList() const { return &fAlarms; }
	int32 MissedCount() const { return fMissed; }
	const PulseClock& Clock() const { return fClock; }
	Prefs* Preferences() const { return fPrefs; }
	BWindow* NextWindow() const { return fNextWindow; }
	BWindow* AboutWindow() const { return fAboutWindow; }
	// The character the icon shows: the digit of today's count, "X" for ten
	// or more.
	char CountCharacter() const;
	// Refills the alarm list and the missed count.
	void Rescan();

private:
	void InitReplicant();

	BWindow* fNextWindow = nullptr;
	BWindow* fAboutWindow = nullptr;
	Prefs* fPrefs = nullptr;
	Datum* fStart = nullptr;
	PulseClock fClock;
	BList fAlarms;
	BBitmap* fIcon = nullptr;
	int32 fMissed = 0;
};

// The icon's colours: the box behind the count and the count itself.
extern const rgb_color kCountBoxColor;   // 224, 224, 224
extern const rgb_color kCountColor;      // 10, 10, 10
extern const rgb_color kMissedColor;     // 230, 10, 10

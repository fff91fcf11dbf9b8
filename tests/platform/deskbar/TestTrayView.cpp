/*
 * Implements a tray view that reports what happens to it through a text file, so that a test in
 * another process can follow it. The view is archived with its record path and made again from
 * that archive; only the copy made that way writes lines. Clicks arrive in MouseDown, which
 * redraws, opens the menu or removes the item, and menu choices come back through MessageReceived.
 */
#include "TestTrayView.h"

#include <cstdio>

#include "BDeskbar.h"
#include "BMenuItem.h"
#include "BMessage.h"
#include "BPopUpMenu.h"
#include "InterfaceDefs.h"
#include "View.h"

const char* const kTestTraySignature = "application/x-vnd.agendo-test-tray";
const char* const kTestTrayClass = "TestTray";
const rgb_color kTestTrayFirstColor = {20, 200, 60, 255};
const rgb_color kTestTraySecondColor = {200, 30, 170, 255};

B_REGISTER_ARCHIVABLE(TestTrayView);

TestTrayView::TestTrayView(BRect frame, const char* name, const std::string& recordPath,
	const char* trayClass, const char* addOn)
	:
	BView(frame, name, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED),
	fRecordPath(recordPath),
	fTrayClass(trayClass),
	fAddOn(addOn)
{
}

TestTrayView::TestTrayView(BMessage* archive)
	:
	BView(archive)
{
	const char* record = nullptr;
	if (archive->FindString("test:record", &record) == B_OK)
		fRecordPath = record;
	const char* trayClass = nullptr;
	// Index 0 holds the C++ class name; the item's own class entry follows at 1.
	if (archive->FindString("class", 1, &trayClass) == B_OK)
		fTrayClass = trayClass;
	const char* addOn = nullptr;
	if (archive->FindString("add_on", &addOn) == B_OK)
		fAddOn = addOn;
	// Has to be set before the first Note, which otherwise returns without writing.
	fTakesNotes = true;
	Note("constructed");
}

TestTrayView::~TestTrayView()
{
	delete fMenu;
	Note("destroyed");
}

BArchivable* TestTrayView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, kTestTrayClass))
		return nullptr;
	return new TestTrayView(archive);
}

status_t TestTrayView::Archive(BMessage* into, bool deep) const
{
	// The base class goes first: it adds the class name, which puts fTrayClass at index 1, where
	// the archive constructor looks for it.
	BView::Archive(into, deep);
	if (!fAddOn.empty())
		into->AddString("add_on", fAddOn.c_str());
	into->AddString("class", fTrayClass.c_str());
	into->AddString("test:record", fRecordPath.c_str());
	return B_OK;
}

void TestTrayView::AttachedToWindow()
{
	SetToolTip("Test tray item");
	Note("attached");
}

void TestTrayView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case 'tst1':
			Note("chose first");
			break;
		case 'tst2':
			Note("chose second");
			break;
		default:
			BView::MessageReceived(message);
	}
}

void TestTrayView::Draw(BRect)
{
	SetHighColor(fSecondColor ? kTestTraySecondColor : kTestTrayFirstColor);
	FillRect(Bounds());
}

void TestTrayView::MouseDown(BPoint where)
{
	BPoint point;
	uint32 buttons = 0;
	// Only the buttons are used from this call; the menu's place comes from where.
	GetMouse(&point, &buttons);
	Note("down " + std::to_string(buttons));
	if (buttons & B_TERTIARY_MOUSE_BUTTON) {
		// Removes itself, as a tray item's own menu does.
		BDeskbar deskbar;
		status_t status = deskbar.RemoveItem(Name());
		Note("removed " + std::to_string(status) + " has "
			+ std::to_string(deskbar.HasItem(Name())));
	} else if (buttons & B_PRIMARY_MOUSE_BUTTON) {
		fSecondColor = !fSecondColor;
		Invalidate();
	} else if (buttons & B_SECONDARY_MOUSE_BUTTON) {
		// The menu is built on the first secondary click and kept until the destructor, because
		// the asynchronous Go below returns while it is still open.
		if (fMenu == nullptr) {
			fMenu = new BPopUpMenu("test menu", false, false);
			fMenu->AddItem(new BMenuItem("First item of the menu", new BMessage('tst1')));
			fMenu->AddItem(new BMenuItem("Second item of the menu", new BMessage('tst2')));
			fMenu->SetTargetForItems(this);
		}
		BPoint screen = ConvertToScreen(where);
		char line[64];
		snprintf(line, sizeof(line), "menu %.0f %.0f", screen.x, screen.y);
		Note(line);
		fMenu->Go(screen, true, false, true);
	}
}

void TestTrayView::Pulse()
{
	Note("pulse");
}

void TestTrayView::Note(const std::string& line) const
{
	if (!fTakesNotes || fRecordPath.empty())
		return;
	// Opened and closed for each line, so a waiting test can read the line at once.
	FILE* file = fopen(fRecordPath.c_str(), "a");
	if (file == nullptr)
		return;
	fprintf(file, "%s\n", line.c_str());
	fclose(file);
}

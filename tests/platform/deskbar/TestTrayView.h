// The view of the test replicant: fills itself with a known colour, changes
// it on a primary click, opens a menu on a secondary click, removes its own
// item on a middle click, notes the messages of its menu's items, and what
// happens to it (one line per event) in a file named in its archive. Only
// an instance made from an archive (the one in the host) takes notes.
#pragma once

#include <string>

#include "BView.h"

class BPopUpMenu;

// The signature of the test replicant program and the class entry its
// archives carry beside the class name.
extern const char* const kTestTraySignature;
extern const char* const kTestTrayClass;

// The colours the view shows before and after a primary click.
extern const rgb_color kTestTrayFirstColor;
extern const rgb_color kTestTraySecondColor;

class TestTrayView : public BView {
public:
	// trayClass is the class entry the archive adds (kTestTrayClass for a
	// real replicant); addOn the signature of the program that holds it.
	TestTrayView(BRect frame, const char* name, const std::string& recordPath,
		const char* trayClass = kTestTrayClass, const char* addOn = kTestTraySignature);
	explicit TestTrayView(BMessage* archive);
	~TestTrayView() override;

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* into, bool deep = true) const override;

	void AttachedToWindow() override;
	void MessageReceived(BMessage* message) override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void Pulse() override;

private:
	void Note(const std::string& line) const;

	std::string fRecordPath;
	std::string fTrayClass;
	std::string fAddOn;
	bool fTakesNotes = false;
	bool fSecondColor = false;
	BPopUpMenu* fMenu = nullptr;
};

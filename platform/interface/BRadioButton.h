// A radio button. Radio buttons that share a parent form a group: turning
// one on turns the others off.
#pragma once

#include "BControl.h"

class BRadioButton : public BControl {
public:
	BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	explicit BRadioButton(BMessage* archive);
	~BRadioButton() override;

	static BArchivable* Instantiate(BMessage* archive);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void GetPreferredSize(float* width, float* height) override;
	// Turning the button on turns its siblings off.
	void SetValue(int32 value) override;

private:
	bool fPressedInside = false;
};

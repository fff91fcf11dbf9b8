// A radio button. Radio buttons that share a parent form a group: turning
// one on turns the others off. A click turns it on and invokes it.
#pragma once

#include "MarkControl.h"

class BRadioButton : public MarkControl {
public:
	BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	explicit BRadioButton(BMessage* archive);
	~BRadioButton() override;

	static BArchivable* Instantiate(BMessage* archive);

	// Turning the button on turns its siblings off.
	void SetValue(int32 value) override;

protected:
	int32 ClickedValue() const override;
};

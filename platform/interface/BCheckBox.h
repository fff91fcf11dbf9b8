// A check box: a click toggles its value and invokes it.
#pragma once

#include "BControl.h"

class BCheckBox : public BControl {
public:
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	explicit BCheckBox(BMessage* archive);
	~BCheckBox() override;

	static BArchivable* Instantiate(BMessage* archive);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void GetPreferredSize(float* width, float* height) override;

private:
	bool fPressedInside = false;
};

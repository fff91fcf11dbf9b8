// A check box: a click toggles its value and invokes it.
#pragma once

#include "MarkControl.h"

class BCheckBox : public MarkControl {
public:
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	explicit BCheckBox(BMessage* archive);
	~BCheckBox() override;

	static BArchivable* Instantiate(BMessage* archive);

protected:
	int32 ClickedValue() const override;
};

// The common part of the controls drawn as a mark box with a label (check
// box, radio button). A press is followed while the button is held; a
// release inside, or space or enter, gives the control the value of a click
// and invokes it.
#pragma once

#include "BControl.h"

class MarkControl : public BControl {
public:
	enum class Mark { kCheck, kRadio };

	~MarkControl() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void GetPreferredSize(float* width, float* height) override;

protected:
	MarkControl(Mark mark, BRect frame, const char* name, const char* label,
		BMessage* message, uint32 resizingMode, uint32 flags);
	MarkControl(Mark mark, BMessage* archive);

	// The value a click gives the control.
	virtual int32 ClickedValue() const = 0;

private:
	void Click();

	Mark fMark;
	bool fPressedInside = false;
};

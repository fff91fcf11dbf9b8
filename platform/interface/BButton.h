// A push button. It draws itself with the Qt style; a click inside
// (press and release) invokes it. The default button of a window is drawn
// as such and is invoked by Enter.
#pragma once

#include "BControl.h"

class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	explicit BButton(BMessage* archive);
	~BButton() override;

	static BArchivable* Instantiate(BMessage* archive);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void AttachedToWindow() override;
	void GetPreferredSize(float* width, float* height) override;

	virtual void MakeDefault(bool isDefault);
	bool IsDefault() const { return fIsDefault; }
	status_t Invoke(BMessage* message = nullptr) override;

	// For the window: the default button's response to Enter.
	void _ActivateByKey();

private:
	bool fIsDefault = false;
};

// A labelled line of editable text. The label is drawn left of the divider;
// the text is a BTextView (TextView()) right of it. The control sends its
// modification message on every change the user makes and its message
// when the text is confirmed (Enter, or leaving a changed field). Clicks in
// the text reach the control's MouseDown first.
#pragma once

#include "BControl.h"

class BTextView;

class BTextControl : public BControl {
public:
	BTextControl(BRect frame, const char* name, const char* label, const char* text,
		BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BTextControl() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MakeFocus(bool focus = true) override;
	void FrameResized(float width, float height) override;
	void GetPreferredSize(float* width, float* height) override;
	void SetEnabled(bool enabled) override;
	void SetLabel(const char* label) override;

	virtual void SetText(const char* text);
	const char* Text() const;
	int32 TextLength() const;
	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const { return fModificationMessage; }
	void SetAlignment(alignment forLabel, alignment forText);
	void GetAlignment(alignment* forLabel, alignment* forText) const;
	void SetDivider(float position);
	float Divider() const { return fDivider; }
	BTextView* TextView() const;

	// For the layer: the text view's notices.
	void _TextChanged();
	void _TextConfirmed();
	void _TextFocusChanged(bool focus);

private:
	void _Layout();

	class TextInput* fText;
	BMessage* fModificationMessage = nullptr;
	float fDivider;
	alignment fLabelAlignment = B_ALIGN_LEFT;
	bool fChangedSinceFocus = false;
	bool fSettingText = false;
};

#include "BRadioButton.h"

#include "BMessage.h"
#include "StyleSupport.h"

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

BRadioButton::BRadioButton(BMessage* archive) : BControl(archive) {}

BRadioButton::~BRadioButton() = default;

BArchivable* BRadioButton::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BRadioButton"))
		return nullptr;
	return new BRadioButton(archive);
}

void BRadioButton::Draw(BRect)
{
	style_support::draw_control(this, style_support::kRadioButton, Label(),
		Value() == B_CONTROL_ON, fPressedInside, IsEnabled(), IsFocus(), false);
}

void BRadioButton::SetValue(int32 value)
{
	if (value != B_CONTROL_OFF)
		value = B_CONTROL_ON;
	if (value == Value())
		return;
	BControl::SetValue(value);
	if (value != B_CONTROL_ON || Parent() == nullptr)
		return;
	for (int32 i = 0; i < Parent()->CountChildren(); i++) {
		BRadioButton* other = dynamic_cast<BRadioButton*>(Parent()->ChildAt(i));
		if (other != nullptr && other != this && other->Value() == B_CONTROL_ON)
			other->BControl::SetValue(B_CONTROL_OFF);
	}
}

void BRadioButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	fPressedInside = true;
	Invalidate();
}

void BRadioButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!IsTracking())
		return;
	bool inside = Bounds().Contains(where);
	if (inside != fPressedInside) {
		fPressedInside = inside;
		Invalidate();
	}
}

void BRadioButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	fPressedInside = false;
	Invalidate();
	if (Bounds().Contains(where) && IsEnabled()) {
		SetValue(B_CONTROL_ON);
		Invoke();
	}
}

void BRadioButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
		SetValue(B_CONTROL_ON);
		Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BRadioButton::GetPreferredSize(float* width, float* height)
{
	style_support::preferred_size(this, style_support::kRadioButton, Label(), width, height);
}

B_REGISTER_ARCHIVABLE(BRadioButton);

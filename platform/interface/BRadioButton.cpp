/*
 * Gives a two-state control the behaviour of a group: when a button turns on, it walks its
 * parent's direct children and turns off the other radio buttons. A click can turn a button on but
 * not off, since ClickedValue reports on.
 */
#include "BRadioButton.h"

#include "BMessage.h"

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: MarkControl(Mark::kRadio, frame, name, label, message, resizingMode, flags)
{
}

BRadioButton::BRadioButton(BMessage* archive) : MarkControl(Mark::kRadio, archive) {}

BRadioButton::~BRadioButton() = default;

BArchivable* BRadioButton::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BRadioButton"))
		return nullptr;
	return new BRadioButton(archive);
}

void BRadioButton::SetValue(int32 value)
{
	// Any nonzero value counts as on, so 5 is stored as B_CONTROL_ON.
	if (value != B_CONTROL_OFF)
		value = B_CONTROL_ON;
	if (value == Value())
		return;
	BControl::SetValue(value);
	if (value != B_CONTROL_ON || Parent() == nullptr)
		return;
	for (int32 i = 0; i < Parent()->CountChildren(); i++) {
		BRadioButton* other = dynamic_cast<BRadioButton*>(Parent()->ChildAt(i));
		// The base version is called so that a sibling changes its own value without running the
		// group logic again.
		if (other != nullptr && other != this && other->Value() == B_CONTROL_ON)
			other->BControl::SetValue(B_CONTROL_OFF);
	}
}

int32 BRadioButton::ClickedValue() const
{
	return B_CONTROL_ON;
}

B_REGISTER_ARCHIVABLE(BRadioButton);

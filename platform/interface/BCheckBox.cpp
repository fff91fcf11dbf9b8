#include "BCheckBox.h"

#include "BMessage.h"
#include "StyleSupport.h"

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::BCheckBox(BMessage* archive) : BControl(archive) {}

BCheckBox::~BCheckBox() = default;

BArchivable* BCheckBox::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BCheckBox"))
		return nullptr;
	return new BCheckBox(archive);
}

void BCheckBox::Draw(BRect)
{
	style_support::draw_control(this, style_support::kCheckBox, Label(), Value() == B_CONTROL_ON,
		fPressedInside, IsEnabled(), IsFocus(), false);
}

void BCheckBox::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	fPressedInside = true;
	Invalidate();
}

void BCheckBox::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!IsTracking())
		return;
	bool inside = Bounds().Contains(where);
	if (inside != fPressedInside) {
		fPressedInside = inside;
		Invalidate();
	}
}

void BCheckBox::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	fPressedInside = false;
	Invalidate();
	if (Bounds().Contains(where) && IsEnabled()) {
		SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
		Invoke();
	}
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
	style_support::preferred_size(this, style_support::kCheckBox, Label(), width, height);
}

B_REGISTER_ARCHIVABLE(BCheckBox);

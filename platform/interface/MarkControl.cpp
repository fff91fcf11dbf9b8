/*
 * Turns mouse and keyboard input into clicks on a labelled mark. MouseDown() starts tracking,
 * MouseMoved() keeps fPressedInside in step with the pointer for Draw(), and MouseUp() ends
 * tracking and decides whether it was a click. Both kinds of input end in Click(), where the
 * subclass's ClickedValue() supplies the new value.
 */
#include "MarkControl.h"

#include "StyleSupport.h"

namespace {

style_support::ControlKind kind_of(MarkControl::Mark mark)
{
	return mark == MarkControl::Mark::kRadio ? style_support::kRadioButton
		: style_support::kCheckBox;
}

} // namespace

MarkControl::MarkControl(Mark mark, BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags), fMark(mark)
{
}

MarkControl::MarkControl(Mark mark, BMessage* archive) : BControl(archive), fMark(mark) {}

MarkControl::~MarkControl() = default;

void MarkControl::Draw(BRect)
{
	style_support::draw_control(this, kind_of(fMark), Label(),
		Value() == B_CONTROL_ON, fPressedInside, IsEnabled(), IsFocus(), false);
}

void MarkControl::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	fPressedInside = true;
	Invalidate();
}

void MarkControl::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!IsTracking())
		return;
	bool inside = Bounds().Contains(where);
	// Redraws only when the pointer crosses the edge, not on every move.
	if (inside != fPressedInside) {
		fPressedInside = inside;
		Invalidate();
	}
}

void MarkControl::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	fPressedInside = false;
	Invalidate();
	// Enabled is checked again, as the control may have been disabled during the press.
	if (Bounds().Contains(where) && IsEnabled())
		Click();
}

void MarkControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
		Click();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void MarkControl::GetPreferredSize(float* width, float* height)
{
	style_support::preferred_size(this, kind_of(fMark), Label(), width, height);
}

void MarkControl::Click()
{
	// The value is set before Invoke(), so that whatever the invocation triggers comes after the
	// change.
	SetValue(ClickedValue());
	Invoke();
}

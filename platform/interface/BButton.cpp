/*
 * Turns mouse and key input into invocations of a push button. A press starts tracking, movement
 * switches the value as the pointer leaves and returns, and a release inside invokes; the value
 * serves as the pressed look. The default state lives in fIsDefault and is passed to the window
 * when the button is attached, changed or destroyed.
 */
#include "BButton.h"

#include "BMessage.h"
#include "BWindow.h"
#include "StyleSupport.h"

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::BButton(BMessage* archive) : BControl(archive) {}

BButton::~BButton()
{
	// The window must not keep a pointer to a deleted button, but another button's default state
	// has to stay.
	if (fIsDefault && Window() != nullptr && Window()->DefaultButton() == this)
		Window()->SetDefaultButton(nullptr);
}

BArchivable* BButton::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BButton"))
		return nullptr;
	return new BButton(archive);
}

void BButton::Draw(BRect)
{
	style_support::draw_control(this, style_support::kPushButton, Label(), false,
		Value() == B_CONTROL_ON, IsEnabled(), IsFocus(), fIsDefault);
}

void BButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	SetValue(B_CONTROL_ON);
}

void BButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (IsTracking())
		SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	bool inside = Bounds().Contains(where);
	// The value is reset before Invoke(), so the message carries B_CONTROL_OFF in "be:value".
	SetValue(B_CONTROL_OFF);
	if (inside && IsEnabled())
		Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	// Handled here because BControl's version would also toggle the value. A disabled button still
	// consumes these keys.
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		_ActivateByKey();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BButton::_ActivateByKey()
{
	if (!IsEnabled())
		return;
	Invoke();
}

void BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	// MakeDefault() may have been called before there was a window to tell.
	if (fIsDefault && Window() != nullptr)
		Window()->SetDefaultButton(this);
}

void BButton::GetPreferredSize(float* width, float* height)
{
	style_support::preferred_size(this, style_support::kPushButton, Label(), width, height);
}

void BButton::MakeDefault(bool isDefault)
{
	bool changed = fIsDefault != isDefault;
	fIsDefault = isDefault;
	if (BWindow* window = Window()) {
		if (isDefault && window->DefaultButton() != this)
			window->SetDefaultButton(this);
		else if (!isDefault && window->DefaultButton() == this)
			window->SetDefaultButton(nullptr);
	}
	if (changed)
		Invalidate();
}

status_t BButton::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}

B_REGISTER_ARCHIVABLE(BButton);

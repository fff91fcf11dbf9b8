/*
 * Keeps the label, value and enabled state that controls share, and sends their message. The
 * setters change the state and ask for a redraw, while Invoke() adds the sender and current value
 * to a copy of the message before sending it. Archive() and the archive constructor use the same
 * field names and must be changed together.
 */
#include "BControl.h"

#include "BMessage.h"
#include "BWindow.h"
#include "Clock.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW)
{
	SetMessage(message);
	SetLabel(label);
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
	SetHighColor(ui_color(B_CONTROL_TEXT_COLOR));
}

BControl::BControl(BMessage* archive) : BView(archive)
{
	const char* label = nullptr;
	if (archive != nullptr && archive->FindString("_label", &label) == B_OK)
		SetLabel(label);
	int32 value = 0;
	if (archive != nullptr && archive->FindInt32("_val", &value) == B_OK)
		fValue = value;
	bool disabled = false;
	if (archive != nullptr && archive->FindBool("_disable", &disabled) == B_OK)
		fEnabled = !disabled;
	BMessage message;
	// The local message ends with this constructor, so the invoker gets a copy on the heap.
	if (archive != nullptr && archive->FindMessage("_msg", &message) == B_OK)
		SetMessage(new BMessage(message));
}

BControl::~BControl() = default;

status_t BControl::Archive(BMessage* into, bool deep) const
{
	status_t status = BView::Archive(into, deep);
	if (status != B_OK)
		return status;
	if (fHasLabel)
		into->AddString("_label", fLabel.c_str());
	into->AddInt32("_val", fValue);
	// Only the disabled state is written; the constructor takes a missing field as enabled.
	if (!fEnabled)
		into->AddBool("_disable", true);
	if (Message() != nullptr)
		into->AddMessage("_msg", Message());
	return B_OK;
}

void BControl::AttachedToWindow()
{
	if (Parent() != nullptr) {
		rgb_color color = Parent()->ViewColor();
		// A transparent parent has no colour to take over, so the control keeps its own.
		if (color != B_TRANSPARENT_COLOR) {
			SetViewColor(color);
			SetLowColor(color);
		}
	}
}

void BControl::MakeFocus(bool focus)
{
	if (focus == IsFocus())
		return;
	BView::MakeFocus(focus);
	Invalidate();
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
		// The value changes before Invoke(), so the receiver sees the new one in "be:value".
		SetValue(Value() == B_CONTROL_ON ? B_CONTROL_OFF : B_CONTROL_ON);
		Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BControl::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

void BControl::SetLabel(const char* label)
{
	fHasLabel = label != nullptr;
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

void BControl::SetValue(int32 value)
{
	// An unchanged value causes no redraw, which matters when mouse tracking sets it on every
	// move.
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	Invalidate();
}

status_t BControl::Invoke(BMessage* message)
{
	BMessage copy;
	if (!StampInvokeMessage(message, &copy))
		return B_BAD_VALUE;
	// A control has two base classes whose addresses can differ, so the pointer is stored as a
	// BView* and must be read back as one.
	copy.AddPointer("source", static_cast<BView*>(this));
	copy.AddInt32("be:value", fValue);
	return SendInvokeMessage(&copy);
}

BLooper* BControl::DefaultTargetLooper() const
{
	return Window();
}

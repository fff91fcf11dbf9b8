/*
 * Combines a drawn label with a single-line text view and turns edits into messages. TextInput
 * reports clicks, edits, Enter and focus changes to the control, which decides what to send. An
 * edit by the user sets fChangedSinceFocus and sends the modification message; Enter, or losing
 * the focus with that flag set, sends the main message. fSettingText marks text set by the
 * program, which sends neither.
 */
#include "BTextControl.h"

#include <cmath>
#include <cstring>

#include "BMessage.h"
#include "BTextView.h"
#include "BWindow.h"
#include "Clock.h"
#include "StyleSupport.h"

// The text view of a text control: passes clicks, changes and Enter to the
// control.
class TextInput : public BTextView {
public:
	// The frame is in the control's coordinates, the text rectangle in the view's own, so the
	// frame is moved to the origin before it is inset.
	TextInput(BRect frame, BTextControl* control)
		: BTextView(frame, "_input_", frame.OffsetToCopy(0, 0).InsetByCopy(3, 2),
			B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
		  fControl(control)
	{
		_SetSingleLine(true);
		SetWordWrap(false);
	}

	void MouseDown(BPoint where) override
	{
		// The control decides; its base MouseDown lets the text take it.
		_SetInputHandled(false);
		fControl->MouseDown(ConvertToParent(where));
	}

	void MakeFocus(bool focus) override
	{
		// Compares the focus before and after, so the control hears only of real changes and not
		// of repeated calls.
		bool was = IsFocus();
		BTextView::MakeFocus(focus);
		if (was != IsFocus())
			fControl->_TextFocusChanged(IsFocus());
	}

protected:
	void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs) override
	{
		BTextView::InsertText(text, length, offset, runs);
		fControl->_TextChanged();
	}
	void DeleteText(int32 from, int32 to) override
	{
		BTextView::DeleteText(from, to);
		fControl->_TextChanged();
	}
	void _EnterPressed() override { fControl->_TextConfirmed(); }

private:
	BTextControl* fControl;
};

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
	BMessage* message, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags & ~B_NAVIGABLE)
{
	// A label 41.3 wide puts the divider at 42 + 8 = 50; without a label it is at 0.
	fDivider = label != nullptr && label[0] != '\0' ? std::ceil(StringWidth(label)) + 8 : 0;
	BRect bounds = Bounds();
	fText = new TextInput(BRect(fDivider + 2, 2, std::max(fDivider + 2, bounds.right - 2),
		std::max(2.0f, bounds.bottom - 2)), this);
	// Setting the text runs TextInput's insert hook, which calls back into this control; the flag
	// keeps the initial text from counting as a user's edit.
	fSettingText = true;
	fText->SetText(text);
	fSettingText = false;
	AddChild(fText);
}

BTextControl::~BTextControl()
{
	delete fModificationMessage;
}

void BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	_Layout();
}

void BTextControl::_Layout()
{
	BRect bounds = Bounds();
	fText->MoveTo(fDivider + 2, 2);
	// Leaves 2 pixels on each side for the frame: with a width of 200 and a divider at 50, the
	// text starts at 52 and is 146 wide, ending at 198.
	fText->ResizeTo(std::max(0.0f, bounds.Width() - fDivider - 4), std::max(0.0f, bounds.Height() - 4));
	// The text view works out its margins from its current bounds, so this must follow the resize.
	fText->SetTextRect(fText->Bounds().InsetByCopy(2, 0));
}

void BTextControl::Draw(BRect)
{
	const char* label = Label();
	// Grows back over the 2 pixels that _Layout left free around the text.
	BRect frame = fText->Frame().InsetByCopy(-2, -2);
	// A sunken frame around the text; blue while the text has the focus.
	PushState();
	if (fText->IsFocus()) {
		SetHighColor(ui_color(B_KEYBOARD_NAVIGATION_COLOR));
		StrokeRect(frame);
		StrokeRect(frame.InsetByCopy(1, 1));
	} else {
		style_support::draw_sunken_frame(this, frame, B_DARKEN_2_TINT, B_LIGHTEN_2_TINT,
			B_DARKEN_1_TINT);
	}
	PopState();
	style_support::draw_divider_label(this, label, fDivider, fLabelAlignment, IsEnabled());
}

void BTextControl::MouseDown(BPoint)
{
	// Clicks on the text belong to the text; clicks on the label focus it.
	fText->_SetInputHandled(true);
	if (!fText->IsFocus() && IsEnabled())
		fText->MakeFocus(true);
}

void BTextControl::MakeFocus(bool focus)
{
	fText->MakeFocus(focus);
}

void BTextControl::FrameResized(float, float)
{
	_Layout();
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	if (width != nullptr)
		*width = std::max(Bounds().Width(), fDivider + 40);
	if (height != nullptr)
		*height = std::ceil(fh.ascent + fh.descent + fh.leading) + 7;
}

void BTextControl::SetEnabled(bool enabled)
{
	BControl::SetEnabled(enabled);
	fText->MakeEditable(enabled);
	fText->SetViewColorOfText(enabled ? make_color(255, 255, 255)
		: tint_color(ViewColor(), B_LIGHTEN_1_TINT));
}

void BTextControl::SetLabel(const char* label)
{
	BControl::SetLabel(label);
}

void BTextControl::SetText(const char* text)
{
	fSettingText = true;
	fText->SetText(text);
	fSettingText = false;
	// Text set by the program needs no confirmation, so earlier unconfirmed edits are forgotten
	// too.
	fChangedSinceFocus = false;
}

const char* BTextControl::Text() const
{
	return fText->Text();
}

int32 BTextControl::TextLength() const
{
	return fText->TextLength();
}

void BTextControl::SetModificationMessage(BMessage* message)
{
	// The control owns the message. Without this test, setting the same pointer again would delete
	// it and then keep it.
	if (message == fModificationMessage)
		return;
	delete fModificationMessage;
	fModificationMessage = message;
}

void BTextControl::SetAlignment(alignment forLabel, alignment forText)
{
	fLabelAlignment = forLabel;
	fText->SetAlignment(forText);
	Invalidate();
}

void BTextControl::GetAlignment(alignment* forLabel, alignment* forText) const
{
	if (forLabel != nullptr)
		*forLabel = fLabelAlignment;
	if (forText != nullptr)
		*forText = fText->Alignment();
}

void BTextControl::SetDivider(float position)
{
	fDivider = std::floor(std::max(0.0f, position));
	_Layout();
	Invalidate();
}

BTextView* BTextControl::TextView() const
{
	return fText;
}

void BTextControl::_TextChanged()
{
	if (fSettingText)
		return;
	fChangedSinceFocus = true;
	if (fModificationMessage != nullptr)
		Invoke(fModificationMessage);
}

void BTextControl::_TextConfirmed()
{
	// Cleared so that leaving the field after Enter does not send the message a second time.
	fChangedSinceFocus = false;
	Invoke();
}

void BTextControl::_TextFocusChanged(bool focus)
{
	Invalidate();
	// Leaving an edited field confirms it like Enter; an unchanged field sends nothing.
	if (!focus && fChangedSinceFocus)
		_TextConfirmed();
	if (focus)
		fChangedSinceFocus = false;
}

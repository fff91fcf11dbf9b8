/*
 * Keeps a saved copy beside the edited text and, in date fields, toggles a picker window on a
 * primary click. Changed, Revert and Update compare or copy between the two texts. The picker runs
 * in its own window, so the field holds a pointer to identify it and a messenger to reach it. Both
 * are cleared together when the field dismisses the picker or receives TD_PICKER_GONE.
 */
#include "TTextControl.h"

#include <cmath>

#include "BMessage.h"
#include "BTextView.h"
#include "BWindow.h"
#include "InterfaceDefs.h"
#include "TDWindow.h"

TTextControl::TTextControl(BRect frame, const char* label, int32 longest, const char* text,
	uint32 modificationWhat, uint32 invocationWhat, bool dateField, bool timeOnly)
	: BTextControl(frame, nullptr, label, text, new BMessage(invocationWhat),
		  B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
	  fLabelCopy(label != nullptr ? label : ""),
	  fSavedText(text != nullptr ? text : ""),
	  fLongest(longest),
	  fDateField(dateField),
	  fTimeOnly(timeOnly)
{
	SetModificationMessage(new BMessage(modificationWhat));
	if (fDateField) {
		BFont font;
		GetFont(&font);
		font.SetFace(B_BOLD_FACE | B_OUTLINED_FACE);
		font.SetSize(11);
		SetFont(&font);
		SetHighColor(60, 60, 220);
		const rgb_color blue = make_color(60, 60, 220);
		TextView()->SetFontAndColor(&font, B_FONT_ALL, &blue);
	}
}

TTextControl::~TTextControl()
{
	// An open picker goes with its field.
	if (OpenPicker() != nullptr)
		fPickerMessenger.SendMessage(B_QUIT_REQUESTED);
}

void TTextControl::AttachedToWindow()
{
	BTextControl::AttachedToWindow();
	SetDivider(std::ceil(StringWidth(fLabelCopy.String())) + 4);
	// fLongest is one more than the bytes allowed: 64 admits 63.
	TextView()->SetMaxBytes(fLongest - 1);
	TextView()->SetViewColor(240, 240, 235);
	TextView()->SetViewColorOfText(make_color(240, 240, 235));
}

bool TTextControl::Changed()
{
	return fSavedText != Text();
}

void TTextControl::Revert()
{
	if (Changed())
		SetText(fSavedText.String());
}

void TTextControl::Update()
{
	fSavedText = Text();
}

void TTextControl::SetTextAndSaved(const char* text)
{
	SetText(text);
	fSavedText = text != nullptr ? text : "";
}

TDWindow* TTextControl::OpenPicker() const
{
	// The pointer alone may be stale; IsValid tells whether the picker's looper still exists.
	return fPicker != nullptr && fPickerMessenger.IsValid() ? fPicker : nullptr;
}

void TTextControl::PickerClosed(const TDWindow* picker)
{
	// A late notice from an earlier picker must not clear the entry of a newer one.
	if (picker == fPicker) {
		fPicker = nullptr;
		fPickerMessenger = BMessenger();
	}
}

void TTextControl::MouseDown(BPoint where)
{
	MakeFocus(true);
	uint32 buttons = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("buttons", reinterpret_cast<int32*>(&buttons));
	// Without a "buttons" field the value stays 0 and the click goes to ordinary text editing.
	if (!fDateField || buttons != B_PRIMARY_MOUSE_BUTTON) {
		BTextControl::MouseDown(where);
		return;
	}
	if (OpenPicker() != nullptr) {
		fPickerMessenger.SendMessage(B_QUIT_REQUESTED);
		// Forgetting the picker now lets the next click open a new one; the quit is sent first
		// because this resets the messenger.
		PickerClosed(fPicker);
		return;
	}
	BPoint screen = ConvertToScreen(where);
	if (fTimeOnly)
		screen -= BPoint(120, 60);
	fPicker = new TDWindow(BRect(screen.x, screen.y, screen.x + 1, screen.y + 1),
		fLabelCopy.String(), this, true, fTimeOnly, nullptr);
	// Taken before Show, after which the picker's own thread runs and could delete it.
	fPickerMessenger = BMessenger(fPicker);
	fPicker->Show();
}

void TTextControl::MessageReceived(BMessage* message)
{
	if (message->what == TD_PICKER_GONE) {
		const void* picker = nullptr;
		if (message->FindPointer("picker", const_cast<void**>(&picker)) == B_OK)
			PickerClosed(static_cast<const TDWindow*>(picker));
		return;
	}
	BTextControl::MessageReceived(message);
}

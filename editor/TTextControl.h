// The text field of the event form and the rule editor: it remembers the
// text as last loaded or saved, and as a date field opens the date picker.
#pragma once

#include "BMessenger.h"
#include "BString.h"
#include "BTextControl.h"

class TDWindow;

class TTextControl : public BTextControl {
public:
	// longest is the longest text in bytes plus one; modificationWhat and
	// invocationWhat are the what-codes of the messages it sends.
	TTextControl(BRect frame, const char* label, int32 longest, const char* text,
		uint32 modificationWhat, uint32 invocationWhat, bool dateField = false,
		bool timeOnly = false);
	~TTextControl() override;

	void AttachedToWindow() override;
	void MouseDown(BPoint where) override;
	void MessageReceived(BMessage* message) override;

	// Whether the text differs from the saved text.
	virtual bool Changed();
	// Puts the saved text back when the text was changed.
	virtual void Revert();
	// The current text becomes the saved text.
	virtual void Update();

	const char* SavedText() const { return fSavedText.String(); }
	// For the picker: sets the text and the saved text at once.
	void SetTextAndSaved(const char* text);
	bool IsDateField() const { return fDateField; }
	bool IsTimeOnly() const { return fTimeOnly; }
	// The picker this field has open, or null.
	TDWindow* OpenPicker() const;
	// The picker tells its field that it goes away.
	void PickerClosed(const TDWindow* picker);

private:
	BString fLabelCopy;
	BString fSavedText;
	int32 fLongest;
	bool fDateField;
	bool fTimeOnly;
	TDWindow* fPicker = nullptr;
	BMessenger fPickerMessenger;
};

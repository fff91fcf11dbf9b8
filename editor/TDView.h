// The date picker's single view: the number fields in the user's date
// order, the separators, the two buttons and the title band.
#pragma once

#include "BString.h"
#include "BView.h"

class TDStringView;

class TDView : public BView {
public:
	TDView(BRect frame, const char* startText, const char* title, int32 order, bool dateFlag,
		bool timeOnly);
	~TDView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MessageReceived(BMessage* message) override;

	TDStringView* Field(int32 number) const;
	int32 FieldValue(int32 number) const;
	// The focused field number.
	int32 FocusNumber() const { return fFocusNumber; }

private:
	void _MoveFocus(int32 number);

	BString fStartText;
	BString fTitle;
	int32 fOrder;
	bool fDateFlag;
	bool fTimeOnly;
	int32 fFocusNumber = 0;
	TDStringView* fFields[6] = {};
};

// One spinning number field of the date picker (year, month, day, hour or
// minute), or a separator piece that takes no input.
#pragma once

#include "BStringView.h"

class BBitmap;

enum {
	TD_YEAR = 1,
	TD_MONTH = 2,
	TD_DAY = 3,
	TD_HOUR = 4,
	TD_MINUTE = 5,
	// Separators and end pieces are numbered from here on.
	TD_PIECE = 40
};

class TDStringView : public BStringView {
public:
	TDStringView(BRect frame, const char* name, const char* text, int32 number);
	~TDStringView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void KeyUp(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;

	// The bounds in either order.
	virtual void SetRange(int32 a, int32 b);
	// Takes the focus when number is this field's, drops it otherwise.
	virtual void SetOnFocus(int32 number);
	// Shows a value (wrapped into the range).
	virtual void FormatValue(int32 value);

	int32 Number() const { return fNumber; }
	int32 Value() const { return fValue; }
	int32 Lower() const { return fLower; }
	int32 Upper() const { return fUpper; }
	bool HasFocus() const { return fFocus; }
	// Adds delta and wraps at the bounds.
	void Step(int32 delta);

private:
	void _AskFocus(int32 number);
	int32 _NextShown(int32 direction) const;
	void _Quit(int32 mode);

	int32 fNumber;
	int32 fValue = 0;
	int32 fLower = 0;
	int32 fUpper = 0;
	bool fFocus = false;
	BBitmap* fUp;
	BBitmap* fDown;
};

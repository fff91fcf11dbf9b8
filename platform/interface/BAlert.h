// An alert: a small modal window with a text, an icon by type and up to
// three buttons. Go() waits and returns the index of the button chosen;
// Go(invoker) returns at once and later sends the invoker's message with
// "which" set to that index and deletes the invoker. Either way the alert
// deletes itself.
#pragma once

#include <functional>
#include <string>

#include "BWindow.h"

class BInvoker;
class BTextView;

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT,
};

enum button_width {
	B_WIDTH_AS_USUAL,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL,
};

enum button_spacing {
	B_EVEN_SPACING = 0,
	B_OFFSET_SPACING,
};

class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1 = nullptr, const char* button2 = nullptr,
		button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	BAlert(const char* title, const char* text, const char* button0, const char* button1,
		const char* button2, button_width width, button_spacing spacing,
		alert_type type = B_INFO_ALERT);
	~BAlert() override;

	int32 Go();
	status_t Go(BInvoker* invoker);

	// A key that chooses button index as well as a click does.
	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;
	const char* Text() const { return fText.c_str(); }
	void SetText(const char* text);
	alert_type Type() const { return fType; }
	int32 CountButtons() const;
	const char* ButtonLabel(int32 index) const;

private:
	int32 _Ask(bool* answered);
	void _Init(const char* text, const char* b0, const char* b1, const char* b2, alert_type type);

	// Alerts that do not wait may be quit with their application before or
	// while they ask; the serial tells whether this one still exists.
	uint64 fSerial = 0;
	std::string fText;
	std::string fButtons[3];
	bool fHasButton[3] = {false, false, false};
	char fShortcuts[3] = {0, 0, 0};
	alert_type fType;
};

// Tests answer alerts without showing them: the hook gets the title, the
// text and the three button labels (null where there is none) and returns
// the index of the button to choose. An empty function removes the hook.
typedef std::function<int32(const char* title, const char* text, const char* buttons[3])>
	alert_test_hook;
void set_alert_test_hook(alert_test_hook hook);

// A control: a view with a label, a value and a message it sends when
// invoked. Simple controls draw themselves with the Qt style in Draw, so a
// subclass may override Draw and MouseDown.
#pragma once

#include <string>

#include "BInvoker.h"
#include "BView.h"

enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1,
};

class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	explicit BControl(BMessage* archive);
	~BControl() override;

	status_t Archive(BMessage* into, bool deep = true) const override;

	void AttachedToWindow() override;
	void MakeFocus(bool focus = true) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fHasLabel ? fLabel.c_str() : nullptr; }
	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }
	void SetValueNoUpdate(int32 value) { fValue = value; }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	// Adds "when", "source" (this control) and "be:value".
	status_t Invoke(BMessage* message = nullptr) override;

protected:
	BLooper* DefaultTargetLooper() const override;
	bool IsTracking() const { return fTracking; }
	void SetTracking(bool tracking) { fTracking = tracking; }

private:
	std::string fLabel;
	bool fHasLabel = false;
	int32 fValue = 0;
	bool fEnabled = true;
	bool fTracking = false;
};

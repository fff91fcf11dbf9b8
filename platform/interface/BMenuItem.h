// An item of a menu: a label, a message sent when chosen, a keyboard
// shortcut (Command plus a key), a mark and an enabled state; or a submenu.
#pragma once

#include <string>

#include "BInvoker.h"
#include "BRect.h"
#include "SupportDefs.h"

class BMenu;
class BMessage;
class QAction;

class BMenuItem : public BInvoker {
public:
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
	~BMenuItem() override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	virtual void SetMarked(bool marked);
	bool IsMarked() const { return fMarked; }
	virtual void SetShortcut(char shortcut, uint32 modifiers);
	char Shortcut(uint32* modifiers = nullptr) const;
	BMenu* Submenu() const { return fSubmenu; }
	BMenu* Menu() const { return fMenu; }
	BRect Frame() const { return BRect(); }
	bool IsSelected() const { return false; }

	// Adds "when", "source" (this item) and "index" (its place in the menu).
	status_t Invoke(BMessage* message = nullptr) override;

	// For the layer.
	QAction* _Action() const { return fAction; }
	void _SetMenu(BMenu* menu);
	void _Triggered();
	// A menu field shows this item's label on its button.
	void _SetLabelListener(class BMenuField* field) { fField = field; }
	class BMenuField* _Field() const { return fField; }

protected:
	BLooper* DefaultTargetLooper() const override;

private:
	void _Init(const char* label);
	void _UpdateAction();

	std::string fLabel;
	BMenu* fSubmenu = nullptr;
	BMenu* fMenu = nullptr;
	QAction* fAction = nullptr;
	class BMenuField* fField = nullptr;
	char fShortcut = 0;
	uint32 fModifiers = 0;
	bool fMarked = false;
	bool fEnabled = true;
};
